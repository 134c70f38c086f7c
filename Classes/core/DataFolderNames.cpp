/*
 * Checks a typed file name, returning at the first fault, so name[0] is read only once the name is
 * known not to be empty.
 */
#include "core/DataFolderNames.h"

DataFileNameFault dataFileNameFault(const std::string& name) {
    if (name.empty()) {
        return DataFileNameFault::Empty;
    }
    if (name.size() > kLongestDataFileNameBytes) {
        return DataFileNameFault::TooLong;
    }
    if (name[0] == '.') {
        return DataFileNameFault::NotAllowed;
    }
    for (char c : name) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative without the cast and be
        // refused as below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) {
            return DataFileNameFault::NotAllowed;
        }
    }
    return DataFileNameFault::None;
}

bool isPlainDataFileName(const std::string& name) {
    return dataFileNameFault(name) == DataFileNameFault::None;
}
