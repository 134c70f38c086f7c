/*
 * Copies bytes into storage the object owns; null or zero-length input empties it.
 */
#include "base/Data.h"

namespace cocos2d {

Data::Data(const unsigned char* bytes, std::size_t size) {
    copy(bytes, size);
}

void Data::copy(const unsigned char* bytes, std::size_t size) {
    if (bytes == nullptr || size == 0) {
        bytes_.clear();
        return;
    }
    bytes_.assign(bytes, bytes + size);
}

}  // namespace cocos2d
