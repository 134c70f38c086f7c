#include "2d/FontAtlasCache.h"

#include <cmath>
#include <unordered_map>

#include "2d/FontAtlas.h"
#include "platform/FileUtils.h"

namespace cocos2d {

namespace {
// Never destroyed: atlases hold GL textures, which must not be freed during static destruction.
std::unordered_map<std::string, FontAtlas*>& atlases() {
    static auto* cache = new std::unordered_map<std::string, FontAtlas*>();
    return *cache;
}
}  // namespace

FontAtlas* FontAtlasCache::getFontAtlasTTF(const std::string& fontFile, float pixelSize) {
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(fontFile);
    if (fullPath.empty()) {
        return nullptr;
    }
    // Sizes are told apart to 1/64 pixel, FreeType's own step.
    std::string key = fullPath + "#" + std::to_string(std::lround(pixelSize * 64.0f));
    auto& cache = atlases();
    auto it = cache.find(key);
    if (it != cache.end()) {
        return it->second;
    }
    FontAtlas* atlas = FontAtlas::create(fullPath, pixelSize);
    if (!atlas) {
        return nullptr;
    }
    atlas->retain();
    cache.emplace(key, atlas);
    return atlas;
}

}  // namespace cocos2d
