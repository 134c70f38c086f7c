#pragma once

#include <string>

namespace cocos2d {

// Facts about the machine the program runs on.
class Device {
  public:
    // Dots per inch of the primary monitor, from its reported physical width
    // and current mode. 96 when there is no display, no monitor or the
    // monitor reports no physical size (virtual displays); never 0. Works
    // before any window exists. Call it from the main thread: it may have to
    // initialise GLFW, which must happen there.
    static int getDPI();

    // The hardware model name, from /sys/class/dmi/id/product_name; "PC"
    // when the firmware gives none.
    static std::string getDeviceModel();

    // The DPI for a monitor of the given width in pixels and millimetres;
    // the fallback 96 when either is not positive.
    static int dpiFromPhysicalWidth(int widthPixels, int widthMillimetres);
    // The model name read from the given file: its first line without
    // surrounding white space, "PC" when the file is missing or blank.
    static std::string deviceModelFromFile(const std::string& path);

    static constexpr int kFallbackDpi = 96;
};

}  // namespace cocos2d
