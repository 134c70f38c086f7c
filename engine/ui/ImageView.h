// A widget showing one image, whole or a rectangle of it, stretched to the widget's size or
// nine-sliced. With nine-slice scaling on, the size no longer follows the image.
#pragma once

#include <string>

#include "ui/Widget.h"

namespace cocos2d {
namespace ui {

class Scale9Sprite;

class ImageView : public Widget {
  public:
    static ImageView* create();
    static ImageView* create(const std::string& imageFileName,
                             TextureResType texType = TextureResType::LOCAL);

    bool init() override;
    virtual bool init(const std::string& imageFileName, TextureResType texType);

    // An empty name, a sprite-sheet name or a file that cannot be read leaves no image.
    void loadTexture(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
    // Texture points, top-left origin; the image's natural size becomes the rectangle's.
    void setTextureRect(const Rect& rect);

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsets; }

    // Nine-slice scaling keeps adaptation off.
    void ignoreContentAdaptWithSize(bool ignore) override;
    Size getVirtualRendererSize() const override;
    Node* getVirtualRenderer() override;
    const std::string& getFileName() const { return _textureFile; }

  protected:
    friend class cocos2d::CreateAccess;
    ImageView();
    ~ImageView() override;

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

  private:
    Scale9Sprite* _imageRenderer = nullptr;  // protected child
    std::string _textureFile;
    bool _textureLoaded = false;
    bool _scale9Enabled = false;
    bool _prevIgnoreSize = true;
    Rect _capInsets;
    Rect _textureRect;
    bool _customTextureRect = false;
};

}  // namespace ui
}  // namespace cocos2d
