#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An RGB picture drawn pixel by pixel and written as a PNG file (libpng).
class PngImage {
  public:
    PngImage(int width, int height, uint32_t background = 0x000000);

    int width() const { return width_; }
    int height() const { return height_; }
    void set(int x, int y, uint32_t rgb);
    void fillRect(int x, int y, int w, int h, uint32_t rgb);
    void line(int x0, int y0, int x1, int y1, uint32_t rgb);
    // False when the file cannot be written.
    bool save(const std::string& path) const;

  private:
    int width_;
    int height_;
    std::vector<uint8_t> pixels_;  // RGB, rows top down
};
