#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

// A stored settings image applies only when it is present and at least as long
// as the record's layout; longer images are accepted and their surplus ignored.
// A missing or short image leaves every field of the record as it was.
template <typename Record>
bool applySettingsImage(Record& record, const uint8_t* data, std::size_t size) {
    if (data == nullptr || size < Record::kImageSize)
        return false;
    typename Record::Image image;
    std::copy(data, data + Record::kImageSize, image.begin());
    record.setImage(image);
    return true;
}
