/*
 * Holds an image as tightly packed 8-bit RGBA pixels, filled from PNG data or raw bytes and
 * written back out as PNG. Loading from a file resolves the path, reads the bytes and hands them
 * to the in-memory decoder, so both routes share one set of checks. Each load first empties the
 * object and sets the fields only once it has succeeded, so a failed load leaves an empty image
 * rather than the previous one. Saving leaves the object untouched and goes through a temporary
 * file that is renamed into place.
 */
#include "platform/Image.h"

#include <png.h>

#include "base/OwnedHandle.h"
#include "platform/FileUtils.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace cocos2d {

namespace {

// libpng's simplified API keeps its own state in png_image; png_image_free
// must run on every path once a read has begun.
struct PngImageReader {
    png_image image;
    PngImageReader() {
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
    }
    ~PngImageReader() { png_image_free(&image); }
    PngImageReader(const PngImageReader&) = delete;
    PngImageReader& operator=(const PngImageReader&) = delete;
};

}  // namespace

void Image::clear() {
    pixels_.clear();
    pixels_.shrink_to_fit();
    width_ = 0;
    height_ = 0;
    premultiplied_ = false;
    hasAlpha_ = false;
    filePath_.clear();
}

bool Image::initWithImageFile(const std::string& path) {
    clear();
    // An empty path skips the lookup and fails just as an unresolved one does.
    const std::string fullPath =
        path.empty() ? std::string() : FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty()) {
        return false;
    }
    const Data bytes = FileUtils::getInstance()->getDataFromFile(fullPath);
    if (!initWithImageData(bytes.getBytes(), bytes.getSize())) {
        return false;
    }
    // Set last because the decoder calls clear() too, which would wipe a path stored earlier.
    filePath_ = fullPath;
    return true;
}

// The pixels are decoded into a local buffer and moved in at the end. premultiplied_ keeps the
// false that clear() gave it, since PNG stores straight alpha.
bool Image::initWithImageData(const unsigned char* data, std::size_t dataLen) {
    clear();
    if (data == nullptr || dataLen == 0) {
        return false;
    }
    PngImageReader reader;
    if (png_image_begin_read_from_memory(&reader.image, data, dataLen) == 0) {
        return false;
    }
    // Only the header has been read by now, so oversized images are refused before any pixel
    // memory is allocated.
    if (reader.image.width == 0 || reader.image.height == 0 || reader.image.width > kMaxDimension ||
        reader.image.height > kMaxDimension) {
        return false;
    }
    // libpng sets the alpha flag for an alpha channel and for a tRNS chunk alike.
    const bool sourceHasAlpha = (reader.image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // Sixteen-bit files without colour-space chunks are almost always plain
    // sRGB values; without this flag libpng would treat them as linear and
    // apply a gamma curve while narrowing them to 8 bits.
    reader.image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    // Must come before PNG_IMAGE_SIZE, which works from the format: a 2x2 image needs 16 bytes as
    // RGBA. Sources without alpha come out fully opaque.
    reader.image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(reader.image));
    if (png_image_finish_read(&reader.image, nullptr, pixels.data(), 0, nullptr) == 0) {
        return false;
    }
    width_ = static_cast<int>(reader.image.width);
    height_ = static_cast<int>(reader.image.height);
    pixels_ = std::move(pixels);
    hasAlpha_ = sourceHasAlpha;
    return true;
}

bool Image::initWithRawData(const unsigned char* data, std::size_t dataLen, int width, int height,
                            int bitsPerComponent, bool preMultiplied) {
    clear();
    if (data == nullptr || width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension ||
        bitsPerComponent != 8) {
        return false;
    }
    // Widened before multiplying so the product isn't computed in int. A 2x3 image needs 24 bytes;
    // a shorter buffer is refused, and bytes beyond the 24 are ignored.
    const std::size_t needed = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    if (dataLen < needed) {
        return false;
    }
    pixels_.assign(data, data + needed);
    width_ = width;
    height_ = height;
    premultiplied_ = preMultiplied;
    // Raw input isn't scanned, so it counts as having alpha even when every pixel is opaque.
    hasAlpha_ = true;
    return true;
}

bool Image::saveToFile(const std::string& path, bool isToRGB) const {
    if (pixels_.empty() || path.empty()) {
        return false;
    }
    std::vector<unsigned char> rgb;
    const unsigned char* source = pixels_.data();
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width_);
    image.height = static_cast<png_uint_32>(height_);
    image.format = PNG_FORMAT_RGBA;
    if (isToRGB) {
        const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
        rgb.resize(count * 3);
        // Drops every fourth byte: pixel 1 goes from bytes 4-6 of the source to bytes 3-5 of the
        // result.
        for (std::size_t i = 0; i < count; ++i) {
            rgb[i * 3] = pixels_[i * 4];
            rgb[i * 3 + 1] = pixels_[i * 4 + 1];
            rgb[i * 3 + 2] = pixels_[i * 4 + 2];
        }
        source = rgb.data();
        image.format = PNG_FORMAT_RGB;
    }

    // Encode into memory first so that a failure never leaves a truncated
    // file under the caller's name.
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the size needed; the second call does the writing.
    if (png_image_write_to_memory(&image, nullptr, &size, 0, source, 0, nullptr) == 0 || size == 0) {
        png_image_free(&image);
        return false;
    }
    std::vector<unsigned char> encoded(size);
    if (png_image_write_to_memory(&image, encoded.data(), &size, 0, source, 0, nullptr) == 0) {
        png_image_free(&image);
        return false;
    }
    png_image_free(&image);

    const std::string partial = path + ".part";
    {
        FileHandle file(std::fopen(partial.c_str(), "wb"));
        if (!file) {
            return false;
        }
        bool ok = std::fwrite(encoded.data(), 1, size, file.get()) == size;
        // The call stands before "&& ok" here and in the next step, so flushing and closing still
        // happen after a failed write, and one failure keeps ok false.
        ok = std::fflush(file.get()) == 0 && ok;
        ok = closeFile(file) && ok;
        if (!ok) {
            std::remove(partial.c_str());
            return false;
        }
    }
    // Reached only after the file is closed and its data fully written, so the final name never
    // refers to a half-written image.
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

}  // namespace cocos2d
