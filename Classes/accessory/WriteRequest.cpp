/*
 * Releases the bytes of a write request that owns them.
 */
#include "accessory/WriteRequest.h"

#include <cstdlib>

WriteRequest::~WriteRequest() {
    if (ownsData) {
        std::free(const_cast<uint8_t*>(data));
    }
}
