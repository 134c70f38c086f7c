// Font atlases by font file and size, kept for the process, so labels of one font share glyphs.
#pragma once

#include <string>

namespace cocos2d {

class FontAtlas;

class FontAtlasCache {
  public:
    // fontFile is looked up through the search paths; null when missing or unreadable. The
    // cache keeps a reference; callers retain what they keep.
    static FontAtlas* getFontAtlasTTF(const std::string& fontFile, float pixelSize);
};

}  // namespace cocos2d
