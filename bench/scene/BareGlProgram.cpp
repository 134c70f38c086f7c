// The reference beside the running demo's processor use: a bare GL program with a visible
// 960 x 640 window that draws one blended textured quad over the whole window 60 times a
// second (colour clear, quad, swap), paced as the program's own loop paces its frames,
// until the window is closed or the given seconds have passed. With --no-present it draws
// the same frames and finishes them but never swaps: the frame without what presenting it to
// the X server costs (the copy to the window and the server's own work). bench/scene/demo_cpu.py
// starts both, each on a display of its own, and samples their processor time beside the
// program's.
//   bench_BareGlProgram [--no-present] [seconds]
#include <epoxy/gl.h>
// After epoxy, which stands in for the system's GL header.
#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "support/BareReferenceFrame.h"

int main(int argc, char** argv) {
    bool present = true;
    double seconds = 0.0;  // 0: until closed
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-present") == 0)
            present = false;
        else
            seconds = std::atof(argv[i]);
    }
    if (!glfwInit()) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(960, 640, "Bare GL", nullptr, nullptr);
    if (window == nullptr) {
        std::fprintf(stderr, "no window\n");
        glfwTerminate();
        return 1;
    }
    glfwMakeContextCurrent(window);
    glfwSwapInterval(0);  // paced below, as the program is: a virtual display has no vertical sync
    int status = 0;
    {
        BareReferenceFrame frame(960, 640);
        if (!frame.ok()) {
            std::fprintf(stderr, "the shaders did not link\n");
            status = 1;
        }
        using clock = std::chrono::steady_clock;
        const auto start = clock::now();
        auto next = start;
        while (status == 0 && !glfwWindowShouldClose(window)) {
            if (seconds > 0.0 && std::chrono::duration<double>(clock::now() - start).count() >= seconds)
                break;
            frame.draw(BareReferenceFrame::Clear::ColourOnly);
            if (present)
                glfwSwapBuffers(window);
            glfwPollEvents();
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
    }
    glfwDestroyWindow(window);
    glfwTerminate();
    return status;
}
