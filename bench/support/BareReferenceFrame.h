#pragma once

// The bare reference frame that the frame benchmarks time beside their own frames, under
// the same load.
#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Clear, then one blended textured quad over the whole window, with nothing of the
// engine in between: what any frame of this size costs the rasterizer at least.
class BareReferenceFrame {
  public:
    BareReferenceFrame(int width, int height) : width_(width), height_(height) {
        const char* vs =
            "#version 330 core\n"
            "layout(location = 0) in vec2 a_position;\n"
            "out vec2 v_texCoord;\n"
            "void main() { v_texCoord = a_position * 0.5 + 0.5; gl_Position = vec4(a_position, 0.0, 1.0); "
            "}\n";
        const char* fs =
            "#version 330 core\n"
            "in vec2 v_texCoord;\n"
            "uniform sampler2D u_texture;\n"
            "out vec4 fragColor;\n"
            "void main() { fragColor = texture(u_texture, v_texCoord); }\n";
        program_ = glCreateProgram();
        for (auto [type, source] :
             {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vs}, {GL_FRAGMENT_SHADER, fs}}) {
            const GLuint shader = glCreateShader(type);
            glShaderSource(shader, 1, &source, nullptr);
            glCompileShader(shader);
            glAttachShader(program_, shader);
            glDeleteShader(shader);
        }
        glLinkProgram(program_);
        GLint linked = 0;
        glGetProgramiv(program_, GL_LINK_STATUS, &linked);
        ok_ = linked != 0;

        const float corners[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &buffer_);
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, buffer_);
        glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);

        std::vector<uint8_t> pixels(static_cast<std::size_t>(width * height) * 4);
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = static_cast<uint8_t>(i / 4 % 251);
            pixels[i + 1] = static_cast<uint8_t>(i / 4 / static_cast<std::size_t>(width) % 253);
            pixels[i + 2] = 96;
            pixels[i + 3] = 200;  // translucent: the quad is blended over the clear
        }
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    ~BareReferenceFrame() {
        glDeleteTextures(1, &texture_);
        glDeleteBuffers(1, &buffer_);
        glDeleteVertexArrays(1, &vao_);
        glDeleteProgram(program_);
    }
    bool ok() const { return ok_; }

    // What the clear clears: the window's every buffer, as a plain GL frame does, or the colour
    // alone, as the engine's renderer does (it draws with no depth or stencil test). The second
    // compares a frame of the engine with one that does no more than it needs to.
    enum class Clear { AllBuffers, ColourOnly };

    // Draws into the window's back buffer and puts back what the engine's renderer does not
    // set again itself at the start of its next frame (viewport and scissor).
    void draw(Clear clear = Clear::AllBuffers) {
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, width_, height_);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(clear == Clear::ColourOnly
                    ? GL_COLOR_BUFFER_BIT
                    : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glUseProgram(program_);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(vao_);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glBindVertexArray(0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glUseProgram(0);
        glFinish();
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        if (scissor) {
            glEnable(GL_SCISSOR_TEST);
        }
    }

  private:
    int width_;
    int height_;
    bool ok_ = false;
    GLuint program_ = 0;
    GLuint vao_ = 0;
    GLuint buffer_ = 0;
    GLuint texture_ = 0;
};
