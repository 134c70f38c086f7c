/*
 * Checks what Device reports about the machine. The DPI arithmetic and the model-file parsing take
 * their input as arguments, so tables of cases pin down exact results. The getters without
 * arguments depend on the hardware running the tests, so they are held only to a usable answer,
 * except in a forked child that has lost its display variables.
 */
#include "platform/Device.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using cocos2d::Device;

namespace {

// The result is pixels * 25.4 / millimetres rounded to nearest: 2560 * 25.4 / 597 = 108.9 gives
// 109, and 3840 * 25.4 / 344 = 283.5 gives 284.
TEST(DeviceTest, DpiFromPhysicalWidth_FallsBackWithoutASize) {
    struct Case {
        int pixels;
        int millimetres;
        int expected;
    };
    const std::vector<Case> cases = {
        {1920, 508, 96},   // 20 inches
        {2560, 597, 109},  // a 27-inch panel
        {3840, 344, 284},  // a 4K laptop panel
        {1280, 0, 96},     // virtual displays report no size
        {1280, -5, 96},   {0, 300, 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pixels) + " px / " + std::to_string(c.millimetres) + " mm");
        EXPECT_EQ(Device::dpiFromPhysicalWidth(c.pixels, c.millimetres), c.expected);
    }
}

TEST(DeviceTest, GetDpi_IsNeverZero) {
    // Unsetting the variables in a child leaves the parent's environment as it was for later
    // tests.
    EXPECT_GT(Device::getDPI(), 0);
    // Without any display GLFW cannot start; the fallback answers.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        // _exit skips the exit handlers and stdio buffers copied from the parent; the exit code
        // carries the verdict back.
        _exit(Device::getDPI() == Device::kFallbackDpi ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(DeviceTest, DeviceModel_ReadsTheFirmwareNameOrSaysPC) {
    char pattern[] = "/tmp/tavik-device-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    struct Case {
        const char* name;
        const char* content;  // nullptr: no file
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"plain", "ThinkPad X1 Carbon\n", "ThinkPad X1 Carbon"},
        {"padded", "  OptiPlex 7090 \t\n", "OptiPlex 7090"},
        {"two-lines", "Model A\nignored\n", "Model A"},
        {"blank", " \n", "PC"},
        {"empty", "", "PC"},
        {"missing", nullptr, "PC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name;
        if (c.content != nullptr) {
            // The temporary stream closes at the end of this statement, so the content is on disk
            // before it is read.
            std::ofstream(path) << c.content;
        }
        EXPECT_EQ(Device::deviceModelFromFile(path), c.expected);
    }
    EXPECT_FALSE(Device::getDeviceModel().empty());
    std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
