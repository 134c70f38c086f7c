/*
 * Draws into a pixel buffer in memory, three bytes for each pixel in red, green, blue order and
 * row after row from the top, then writes it as a PNG file through libpng. Rectangles and lines go
 * through set, which drops points outside the image, so shapes may overlap the edges.
 */
#include "demo/PngImage.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

// Owns the write structures libpng hands out.
class PngWriter {
  public:
    PngWriter() {
        png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        if (png_ != nullptr) {
            info_ = png_create_info_struct(png_);
        }
    }
    ~PngWriter() {
        if (png_ != nullptr) {
            png_destroy_write_struct(&png_, info_ != nullptr ? &info_ : nullptr);
        }
    }
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

  private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

}  // namespace

PngImage::PngImage(int width, int height, uint32_t background)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height * 3) {
    fillRect(0, 0, width, height, background);
}

void PngImage::set(int x, int y, uint32_t rgb) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 3];
    p[0] = static_cast<uint8_t>(rgb >> 16);
    p[1] = static_cast<uint8_t>(rgb >> 8);
    p[2] = static_cast<uint8_t>(rgb);
}

void PngImage::fillRect(int x, int y, int w, int h, uint32_t rgb) {
    for (int yy = y; yy < y + h; ++yy) {
        for (int xx = x; xx < x + w; ++xx) {
            set(xx, yy, rgb);
        }
    }
}

// Bresenham's algorithm with integers, for any direction and with both ends drawn. From (0,0) to
// (3,1) err starts at 2 and the points are (0,0), (1,0), (2,1) and (3,1).
void PngImage::line(int x0, int y0, int x1, int y1, uint32_t rgb) {
    int dx = std::abs(x1 - x0);
    int dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1;
    int sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    while (true) {
        set(x0, y0, rgb);
        if (x0 == x1 && y0 == y1) {
            return;
        }
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

bool PngImage::save(const std::string& path) const {
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        return false;
    }
    // Declared after the file, so it is destroyed first and the file closes last on every return.
    PngWriter writer;
    if (writer.png() == nullptr || writer.info() == nullptr) {
        return false;
    }
    // libpng reports an error by jumping back here. The file and writer exist before this point,
    // so the return releases both; do not create objects with destructors below it, as the jump
    // would skip them.
    if (setjmp(png_jmpbuf(writer.png()))) {
        return false;
    }
    png_init_io(writer.png(), file.get());
    png_set_IHDR(writer.png(), writer.info(), static_cast<png_uint_32>(width_),
                 static_cast<png_uint_32>(height_), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(writer.png(), writer.info());
    for (int y = 0; y < height_; ++y) {
        png_write_row(writer.png(), const_cast<png_bytep>(&pixels_[static_cast<size_t>(y) * width_ * 3]));
    }
    png_write_end(writer.png(), nullptr);
    // Flushed here because the closer ignores the result of fclose, and a full disk may show only
    // now.
    return std::fflush(file.get()) == 0;
}
