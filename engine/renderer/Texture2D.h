// A texture for sprites and program states: pixels on the GPU plus the size in points that a
// sprite showing all of it takes. Rows are given top first: row 0 is t = 0, the top edge of an
// unflipped sprite. Alpha is straight (not premultiplied).
#pragma once

#include <cstddef>
#include <string>

#include "base/Ref.h"
#include "math/Size.h"
#include "renderer/backend/Types.h"

namespace cocos2d {

class Image;

namespace backend {
class TextureBackend;
}

class Texture2D : public Ref {
  public:
    Texture2D();
    ~Texture2D() override;

    // Tightly packed pixels, dataLen bytes at least width x height x bytes per pixel. False
    // (texture unchanged) for a short buffer, a size of 0 or one above the driver's maximum.
    bool initWithData(const void* data, std::size_t dataLen, backend::PixelFormat pixelFormat, int pixelsWide,
                      int pixelsHigh, const Size& contentSize);
    // The image's RGBA pixels, its pixel size as the content size.
    bool initWithImage(const Image& image);
    // A tightly packed region at (x, y) from the top-left texel; false when it does not fit.
    bool updateWithData(const void* data, int offsetX, int offsetY, int width, int height);

    // Linear (the default) or nearest sampling.
    void setAntiAliasTexParameters();
    void setAliasTexParameters();

    const Size& getContentSize() const { return _contentSize; }
    Size getContentSizeInPixels() const {
        return Size(static_cast<float>(_pixelsWide), static_cast<float>(_pixelsHigh));
    }
    int getPixelsWide() const { return _pixelsWide; }
    int getPixelsHigh() const { return _pixelsHigh; }
    backend::PixelFormat getPixelFormat() const { return _pixelFormat; }
    bool hasPremultipliedAlpha() const { return false; }

    // Stored for the caller (the used fraction of the texture); drawing ignores them.
    float getMaxS() const { return _maxS; }
    void setMaxS(float maxS) { _maxS = maxS; }
    float getMaxT() const { return _maxT; }
    void setMaxT(float maxT) { _maxT = maxT; }

    backend::TextureBackend* getBackendTexture() const { return _backend; }

    // The cache key it was loaded under, empty for textures made from data.
    const std::string& getPath() const { return _path; }
    void setPath(const std::string& path) { _path = path; }

  private:
    backend::TextureBackend* _backend = nullptr;
    backend::PixelFormat _pixelFormat = backend::PixelFormat::RGBA8888;
    int _pixelsWide = 0;
    int _pixelsHigh = 0;
    Size _contentSize;
    float _maxS = 0.0f;
    float _maxT = 0.0f;
    std::string _path;
};

}  // namespace cocos2d
