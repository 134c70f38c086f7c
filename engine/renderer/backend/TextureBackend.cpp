/*
 * Uploads pixels into one GL 2D texture, remembers its size, format and filters, and tracks
 * whether its texels are known to be opaque. init creates the storage and has to come before
 * updateRegion, which checks its region against the stored size. The calls that alter the GL
 * texture report a change through FrameContent and leave the texture bound on the active unit.
 */
#include "renderer/backend/TextureBackend.h"

#include <epoxy/gl.h>

#include <cstddef>
#include <vector>

#include "renderer/FrameContent.h"

namespace cocos2d {
namespace backend {

namespace {

// Pairs the storage format with the layout of the uploaded pixels. Core GL has no alpha-only
// format, so A8 is kept in the red channel and init maps it to alpha with a swizzle.
void formatToGL(PixelFormat format, GLint* internalFormat, GLenum* pixelFormat) {
    switch (format) {
        case PixelFormat::RGBA8888:
            *internalFormat = GL_RGBA8;
            *pixelFormat = GL_RGBA;
            break;
        case PixelFormat::RGB888:
            *internalFormat = GL_RGB8;
            *pixelFormat = GL_RGB;
            break;
        case PixelFormat::A8:
            *internalFormat = GL_R8;
            *pixelFormat = GL_RED;
            break;
    }
}

// Neither filter uses mipmaps. Only level 0 is uploaded, and a mipmap filter would make the
// texture incomplete.
GLint filterToGL(SamplerFilter filter) {
    return filter == SamplerFilter::NEAREST ? GL_NEAREST : GL_LINEAR;
}

}  // namespace

TextureBackend::TextureBackend() = default;

TextureBackend::~TextureBackend() {
    if (_texture != 0) {
        glDeleteTextures(1, &_texture);
    }
}

int TextureBackend::bytesPerPixel(PixelFormat format) {
    switch (format) {
        case PixelFormat::RGBA8888:
            return 4;
        case PixelFormat::RGB888:
            return 3;
        case PixelFormat::A8:
            return 1;
    }
    return 4;
}

namespace {

// Whether texels of the format all have an alpha of one.
bool allOpaque(PixelFormat format, const void* data, std::size_t texels) {
    // RGB888 stores no alpha and samples as one, so its data need not be read.
    switch (format) {
        case PixelFormat::RGB888:
            return true;
        case PixelFormat::A8:
            return false;  // coverage: read as the alpha
        case PixelFormat::RGBA8888:
            break;
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    unsigned char all = 0xFF;
    for (std::size_t i = 0; i < texels; ++i) {
        // Alpha is the fourth byte of each texel. The AND stays 0xFF only if every alpha is 0xFF:
        // 0xFF followed by 0xFE gives 0xFE, not opaque.
        all &= bytes[i * 4 + 3];
    }
    return all == 0xFF;
}

}  // namespace

bool TextureBackend::init(int width, int height, PixelFormat format, const void* data) {
    if (width <= 0 || height <= 0) {
        return false;
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width > maxSize || height > maxSize) {
        return false;
    }
    while (glGetError() != GL_NO_ERROR) {
        // errors of earlier calls are not this texture's
    }
    // A second init keeps the texture name and only redefines its storage, so a handle obtained
    // earlier stays valid.
    if (_texture == 0) {
        glGenTextures(1, &_texture);
    }
    _width = width;
    _height = height;
    _format = format;
    GLint internalFormat = GL_RGBA8;
    GLenum pixelFormat = GL_RGBA;
    formatToGL(format, &internalFormat, &pixelFormat);
    const std::size_t texels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Must be worked out before null data is replaced by the zero buffer below, since null is what
    // marks the texture as not opaque.
    _opaque = data && allOpaque(format, data, texels);
    std::vector<unsigned char> zeros;
    // Given a null pointer, glTexImage2D would leave the texels undefined, so a zeroed buffer of
    // the full size is uploaded instead.
    if (!data) {
        zeros.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                         static_cast<std::size_t>(bytesPerPixel(format)),
                     0);
        data = zeros.data();
    }
    FrameContent::changed();
    glBindTexture(GL_TEXTURE_2D, _texture);
    // By default GL expects each row to start on a 4-byte boundary. An RGB888 row 5 pixels wide is
    // 15 bytes, and GL would step 16 and skew the image.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, pixelFormat, GL_UNSIGNED_BYTE, data);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filterToGL(_minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filterToGL(_magFilter));
    if (format == PixelFormat::A8) {
        // Coverage textures read as white with alpha, so the sprite program draws them tinted.
        GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    }
    // The flags were cleared above, so an error here comes from the calls in between, such as
    // running out of memory for the storage.
    return glGetError() == GL_NO_ERROR;
}

bool TextureBackend::updateRegion(int x, int y, int width, int height, const void* data) {
    // A region may touch the far edge: in a texture 64 wide, x = 60 with width 4 passes and width
    // 5 is refused.
    if (_texture == 0 || !data || x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > _width ||
        y + height > _height) {
        return false;
    }
    GLint internalFormat = GL_RGBA8;
    GLenum pixelFormat = GL_RGBA;
    formatToGL(_format, &internalFormat, &pixelFormat);
    // Once the texture is not known to be opaque the scan is skipped, because a region proves
    // nothing about the texels outside it.
    if (_opaque) {
        _opaque =
            allOpaque(_format, data, static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    }
    FrameContent::changed();
    glBindTexture(GL_TEXTURE_2D, _texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, pixelFormat, GL_UNSIGNED_BYTE, data);
    return true;
}

void TextureBackend::setFilter(SamplerFilter minFilter, SamplerFilter magFilter) {
    _minFilter = minFilter;
    _magFilter = magFilter;
    // Before init there is nothing to change in GL; init applies the stored filters when it
    // creates the texture.
    if (_texture != 0) {
        FrameContent::changed();
        glBindTexture(GL_TEXTURE_2D, _texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filterToGL(minFilter));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filterToGL(magFilter));
    }
}

}  // namespace backend
}  // namespace cocos2d
