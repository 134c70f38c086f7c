// One GL texture object and what it was created with. Rows are uploaded as given: row 0 of the
// data is t = 0, the top edge of an unflipped sprite.
#pragma once

#include "base/Ref.h"
#include "renderer/backend/Types.h"

namespace cocos2d {
namespace backend {

class TextureBackend : public Ref {
  public:
    TextureBackend();
    ~TextureBackend() override;

    // Tightly packed pixels of the format; null data leaves the texels zero.
    bool init(int width, int height, PixelFormat format, const void* data);
    // A tightly packed region; false (nothing uploaded) when it does not lie inside the texture.
    bool updateRegion(int x, int y, int width, int height, const void* data);
    void setFilter(SamplerFilter minFilter, SamplerFilter magFilter);

    unsigned int getHandle() const { return _texture; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    PixelFormat getPixelFormat() const { return _format; }
    SamplerFilter getMinFilter() const { return _minFilter; }
    SamplerFilter getMagFilter() const { return _magFilter; }
    // Every texel has an alpha of one, as far as the uploads show: drawn with a source-alpha
    // blend the texture writes what it samples, so a renderer may draw it without the blend.
    // A region with a translucent texel clears it for good; texels of zero (no data) count as
    // translucent.
    bool isOpaque() const { return _opaque; }

    static int bytesPerPixel(PixelFormat format);

  private:
    unsigned int _texture = 0;
    int _width = 0;
    int _height = 0;
    PixelFormat _format = PixelFormat::RGBA8888;
    SamplerFilter _minFilter = SamplerFilter::LINEAR;
    SamplerFilter _magFilter = SamplerFilter::LINEAR;
    bool _opaque = false;
};

}  // namespace backend
}  // namespace cocos2d
