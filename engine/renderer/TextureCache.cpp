/*
 * Resolves image names to full paths and holds one reference to the texture under each key.
 * Loading goes from name to path to decoded image to texture, and a failure at any step leaves the
 * map as it was. Returned pointers are borrowed: a caller that needs one beyond its removal from
 * the cache must retain it.
 */
#include "renderer/TextureCache.h"

#include <cstdio>

#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "renderer/Texture2D.h"

namespace cocos2d {

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() {
    removeAllTextures();
}

Texture2D* TextureCache::addImage(const std::string& filename) {
    if (Texture2D* cached = getTextureForKey(filename)) {
        return cached;
    }
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(filename);
    if (fullPath.empty()) {
        std::fprintf(stderr, "engine: image not found: %s\n", filename.c_str());
        return nullptr;
    }
    // Textures loaded here are stored by full path, so a relative name usually misses the first
    // lookup and is found here, before any decoding.
    if (Texture2D* cached = getTextureForKey(fullPath)) {
        return cached;
    }
    Image image;
    if (!image.initWithImageFile(fullPath)) {
        std::fprintf(stderr, "engine: image not readable: %s\n", fullPath.c_str());
        return nullptr;
    }
    auto* texture = new Texture2D();
    if (!texture->initWithImage(image)) {
        std::fprintf(stderr, "engine: no texture for image: %s\n", fullPath.c_str());
        texture->release();
        return nullptr;
    }
    texture->setPath(fullPath);
    addTexture(texture, fullPath);
    texture->release();  // the cache's reference remains
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = _textures.find(key);
    return it == _textures.end() ? nullptr : it->second;
}

void TextureCache::addTexture(Texture2D* texture, const std::string& key) {
    if (!texture) {
        return;
    }
    // Retaining before releasing the old entry keeps the texture alive when it is added again
    // under its own key.
    texture->retain();
    auto it = _textures.find(key);
    if (it != _textures.end()) {
        it->second->release();
        it->second = texture;
    } else {
        _textures.emplace(key, texture);
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = _textures.find(key);
    // A relative name that is no key itself is tried again as its resolved path, the form addImage
    // stores.
    if (it == _textures.end() && !FileUtils::isAbsolutePath(key)) {
        it = _textures.find(FileUtils::getInstance()->fullPathForFilename(key));
    }
    if (it != _textures.end()) {
        // The pointer is copied out because erase invalidates the iterator.
        Texture2D* texture = it->second;
        _textures.erase(it);
        texture->release();
    }
}

void TextureCache::removeAllTextures() {
    // The map is emptied by the swap before any release, so a destructor that runs during the loop
    // finds no half-released entries in the cache.
    std::unordered_map<std::string, Texture2D*> textures;
    textures.swap(_textures);
    for (auto& entry : textures) {
        entry.second->release();
    }
}

}  // namespace cocos2d
