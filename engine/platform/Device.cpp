#include "platform/Device.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cmath>
#include <fstream>
#include <mutex>

namespace cocos2d {

namespace {

constexpr double kMillimetresPerInch = 25.4;

int queryDpi() {
    // GLFW may not be initialised yet (no window so far). Initialising it here
    // is harmless: a later glfwInit by the application is a no-op, and we
    // never terminate it behind the application's back.
    if (glfwInit() != GLFW_TRUE) {
        return Device::kFallbackDpi;
    }
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    if (monitor == nullptr) {
        return Device::kFallbackDpi;
    }
    const GLFWvidmode* mode = glfwGetVideoMode(monitor);
    int widthMm = 0;
    int heightMm = 0;
    glfwGetMonitorPhysicalSize(monitor, &widthMm, &heightMm);
    return Device::dpiFromPhysicalWidth(mode != nullptr ? mode->width : 0, widthMm);
}

}  // namespace

int Device::dpiFromPhysicalWidth(int widthPixels, int widthMillimetres) {
    if (widthPixels <= 0 || widthMillimetres <= 0) {
        return kFallbackDpi;
    }
    const long dpi = std::lround(widthPixels * kMillimetresPerInch / widthMillimetres);
    return dpi > 0 ? static_cast<int>(dpi) : kFallbackDpi;
}

int Device::getDPI() {
    // The monitor does not change its size while we run; ask once.
    static std::once_flag once;
    static int dpi = kFallbackDpi;
    std::call_once(once, [] { dpi = queryDpi(); });
    return dpi;
}

std::string Device::deviceModelFromFile(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) {
        return "PC";
    }
    const char* space = " \t\r\n\v\f";
    const std::size_t first = line.find_first_not_of(space);
    if (first == std::string::npos) {
        return "PC";
    }
    const std::size_t last = line.find_last_not_of(space);
    return line.substr(first, last - first + 1);
}

std::string Device::getDeviceModel() {
    return deviceModelFromFile("/sys/class/dmi/id/product_name");
}

}  // namespace cocos2d
