/*
 * Keeps one backend texture and the sizes that describe it. Both init paths end in initWithData,
 * which checks the size, fills the backend and only then records the new format and dimensions.
 * Until that has succeeded once there is no backend, so updates return false and filter changes do
 * nothing.
 */
#include "renderer/Texture2D.h"

#include "platform/Image.h"
#include "renderer/backend/TextureBackend.h"

namespace cocos2d {

Texture2D::Texture2D() = default;

Texture2D::~Texture2D() {
    if (_backend) {
        _backend->release();
    }
}

bool Texture2D::initWithData(const void* data, std::size_t dataLen, backend::PixelFormat pixelFormat,
                             int pixelsWide, int pixelsHigh, const Size& contentSize) {
    if (pixelsWide <= 0 || pixelsHigh <= 0) {
        return false;
    }
    // Each factor is widened before multiplying, so the product is not computed in int. A 100 x 50
    // RGBA8888 texture needs 100 * 50 * 4 = 20000 bytes.
    std::size_t needed = static_cast<std::size_t>(pixelsWide) * static_cast<std::size_t>(pixelsHigh) *
                         static_cast<std::size_t>(backend::TextureBackend::bytesPerPixel(pixelFormat));
    // Null data skips the length check and reaches the backend as null.
    if (data && dataLen < needed) {
        return false;
    }
    // A second init reuses the backend object, so pointers from getBackendTexture() stay valid. A
    // new one is stored only after success, hence the release on failure.
    backend::TextureBackend* texture = _backend ? _backend : new backend::TextureBackend();
    if (!texture->init(pixelsWide, pixelsHigh, pixelFormat, data)) {
        if (!_backend) {
            texture->release();
        }
        return false;
    }
    _backend = texture;
    _pixelFormat = pixelFormat;
    _pixelsWide = pixelsWide;
    _pixelsHigh = pixelsHigh;
    _contentSize = contentSize;
    // Content 96 wide in 128 texels gives 0.75.
    _maxS = contentSize.width / static_cast<float>(pixelsWide);
    _maxT = contentSize.height / static_cast<float>(pixelsHigh);
    return true;
}

bool Texture2D::initWithImage(const Image& image) {
    if (!image.getData()) {
        return false;
    }
    return initWithData(image.getData(), image.getDataLen(), backend::PixelFormat::RGBA8888, image.getWidth(),
                        image.getHeight(),
                        Size(static_cast<float>(image.getWidth()), static_cast<float>(image.getHeight())));
}

bool Texture2D::updateWithData(const void* data, int offsetX, int offsetY, int width, int height) {
    return _backend && _backend->updateRegion(offsetX, offsetY, width, height, data);
}

void Texture2D::setAntiAliasTexParameters() {
    if (_backend) {
        _backend->setFilter(backend::SamplerFilter::LINEAR, backend::SamplerFilter::LINEAR);
    }
}

void Texture2D::setAliasTexParameters() {
    if (_backend) {
        _backend->setFilter(backend::SamplerFilter::NEAREST, backend::SamplerFilter::NEAREST);
    }
}

}  // namespace cocos2d
