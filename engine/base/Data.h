// A heap buffer of bytes owned by value: what the file utilities hand out for a
// whole file. Empty means "no data" (a missing file reads as an empty buffer).
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace cocos2d {

class Data {
  public:
    Data() = default;
    Data(const unsigned char* bytes, std::size_t size);

    const unsigned char* getBytes() const { return bytes_.empty() ? nullptr : bytes_.data(); }
    unsigned char* getBytes() { return bytes_.empty() ? nullptr : bytes_.data(); }
    std::size_t getSize() const { return bytes_.size(); }
    bool isNull() const { return bytes_.empty(); }

    // Replaces the contents with a copy of size bytes (none when bytes is null).
    void copy(const unsigned char* bytes, std::size_t size);
    // Takes the vector's contents without copying.
    void assign(std::vector<unsigned char>&& bytes) { bytes_ = std::move(bytes); }

  private:
    std::vector<unsigned char> bytes_;
};

}  // namespace cocos2d
