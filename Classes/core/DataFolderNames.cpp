#include "core/DataFolderNames.h"

bool isPlainDataFileName(const std::string& name) {
    if (name.empty() || name.size() > kLongestDataFileNameBytes || name[0] == '.') {
        return false;
    }
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) {
            return false;
        }
    }
    return true;
}
