#pragma once

#include <cstdint>

// One packet waiting in the USB transport's write queue. The tag is the caller's own number,
// handed back when the write completes. With `ownsData` the request frees the bytes with the C
// allocator's `free` when it is destroyed (written, failed or dropped), so they must come from
// `malloc`; otherwise the caller keeps them alive until then.
struct WriteRequest {
    WriteRequest(const uint8_t* data, int32_t length, int32_t tag, bool ownsData)
        : data(data), length(length), tag(tag), ownsData(ownsData) {}
    ~WriteRequest();

    WriteRequest(const WriteRequest&) = delete;
    WriteRequest& operator=(const WriteRequest&) = delete;

    const uint8_t* data;
    int32_t length;
    int32_t tag;
    bool ownsData;
};
