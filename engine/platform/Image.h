#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace cocos2d {

// A decoded bitmap held as tightly packed RGBA8888, row 0 at the top.
// Whatever the source stores (palette, grey, grey + alpha, 16 bits per
// channel, transparency chunks) is expanded to 8-bit RGBA on load, so every
// consumer sees one format. An Image that failed to load holds nothing.
class Image {
  public:
    Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    Image(Image&&) = default;
    Image& operator=(Image&&) = default;

    // Decodes a PNG file. A relative name is resolved through the file
    // utilities' search paths. False (and an empty image) for a missing,
    // unreadable, truncated or corrupt file.
    bool initWithImageFile(const std::string& path);
    // Decodes PNG bytes held in memory.
    bool initWithImageData(const unsigned char* data, std::size_t dataLen);
    // Takes raw RGBA8888 pixels, row 0 at the top. Only 8 bits per component
    // are supported; dataLen must cover width * height * 4 bytes.
    bool initWithRawData(const unsigned char* data, std::size_t dataLen, int width, int height,
                         int bitsPerComponent = 8, bool preMultiplied = false);

    // Writes the image as PNG. With isToRGB the alpha channel is dropped (what a
    // screenshot wants); otherwise the file keeps RGBA. False on any I/O error,
    // in which case no partial file is left behind.
    bool saveToFile(const std::string& path, bool isToRGB = true) const;

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    const unsigned char* getData() const { return pixels_.empty() ? nullptr : pixels_.data(); }
    unsigned char* getData() { return pixels_.empty() ? nullptr : pixels_.data(); }
    std::size_t getDataLen() const { return pixels_.size(); }
    int getBitPerPixel() const { return 32; }
    bool isPremultipliedAlpha() const { return premultiplied_; }
    // Whether the source carried transparency (an alpha channel or a
    // transparency chunk). The pixels are RGBA either way.
    bool hasAlpha() const { return hasAlpha_; }
    // The path the image was loaded from, empty for raw or in-memory data.
    const std::string& getFilePath() const { return filePath_; }

    // Larger images are refused: no texture of ours needs them, and a corrupt
    // header must not make us allocate gigabytes.
    static constexpr int kMaxDimension = 16384;

  private:
    void clear();

    std::vector<unsigned char> pixels_;
    int width_ = 0;
    int height_ = 0;
    bool premultiplied_ = false;
    bool hasAlpha_ = false;
    std::string filePath_;
};

}  // namespace cocos2d
