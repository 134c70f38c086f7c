// Textures by key (the full path of the image they were loaded from), so that every sprite of
// one image shares one texture.
#pragma once

#include <string>
#include <unordered_map>

#include "base/Ref.h"

namespace cocos2d {

class Texture2D;

class TextureCache : public Ref {
  public:
    TextureCache();
    ~TextureCache() override;

    // The texture of an image file, loaded on first use and shared after; the name is looked
    // up through the search paths. Null (and a message) when it cannot be found or decoded.
    Texture2D* addImage(const std::string& filename);
    // The cached texture of the key, or null.
    Texture2D* getTextureForKey(const std::string& key) const;
    // Retains the texture under the key (replacing what was there).
    void addTexture(Texture2D* texture, const std::string& key);
    // The key as given or as the search paths resolve it.
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    std::size_t getTextureCount() const { return _textures.size(); }

  private:
    std::unordered_map<std::string, Texture2D*> _textures;
};

}  // namespace cocos2d
