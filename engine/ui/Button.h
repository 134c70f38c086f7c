// A push button: a normal, a pressed and a disabled image (each optional) and a title label
// over them. The pressed image shows while the button is held or highlighted (or its bright
// style is HIGHLIGHT), the disabled image while bright is off; a missing image falls back to
// the normal one. A button without images is its title alone and is as large as the title.
//
// The title sits at the centre of the button after every size or image change; callers may
// move and scale the title renderer afterwards.
#pragma once

#include <string>

#include "base/TextAlignment.h"
#include "ui/Widget.h"

namespace cocos2d {

class Label;

namespace ui {

class Scale9Sprite;

class Button : public Widget {
  public:
    static Button* create();
    static Button* create(const std::string& normalImage, const std::string& selectedImage = "",
                          const std::string& disableImage = "",
                          TextureResType texType = TextureResType::LOCAL);

    bool init() override;
    virtual bool init(const std::string& normalImage, const std::string& selectedImage,
                      const std::string& disableImage, TextureResType texType);

    void loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                      TextureResType texType = TextureResType::LOCAL);
    // An empty name removes that image.
    void loadTextureNormal(const std::string& normal, TextureResType texType = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& selected, TextureResType texType = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& disabled, TextureResType texType = TextureResType::LOCAL);
    // The normal image's own size (zero without one).
    Size getNormalTextureSize() const;

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsets; }

    // While pressed, the images and the title grow by the zoom scale (0.1: by a tenth).
    void setPressedActionEnabled(bool enabled);
    bool isPressedActionEnabled() const { return _pressedActionEnabled; }
    void setZoomScale(float scale);
    float getZoomScale() const { return _zoomScale; }

    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleColor(const Color3B& color);
    Color3B getTitleColor() const { return _titleColor; }
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return _titleFontSize; }
    void setTitleFontName(const std::string& fontName);
    const std::string& getTitleFontName() const { return _titleFontName; }
    // The title label, made on first use.
    Label* getTitleRenderer();
    Label* getTitleLabel() { return getTitleRenderer(); }

    Scale9Sprite* getRendererNormal() const { return _normalRenderer; }
    Scale9Sprite* getRendererClicked() const { return _pressedRenderer; }
    Scale9Sprite* getRendererDisabled() const { return _disabledRenderer; }

    void ignoreContentAdaptWithSize(bool ignore) override;
    Size getVirtualRendererSize() const override;
    Node* getVirtualRenderer() override;

  protected:
    friend class cocos2d::CreateAccess;
    Button();
    ~Button() override;

    void onSizeChanged() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

  private:
    enum class Shown { NORMAL, PRESSED, DISABLED };
    bool loadInto(Scale9Sprite* renderer, const std::string& file, TextureResType texType);
    void updateRenderers();
    void updateTitleLocation();
    void texturesChanged();
    void show(Shown state);

    Scale9Sprite* _normalRenderer = nullptr;  // protected children
    Scale9Sprite* _pressedRenderer = nullptr;
    Scale9Sprite* _disabledRenderer = nullptr;
    Label* _titleRenderer = nullptr;
    std::string _normalFile;
    std::string _pressedFile;
    std::string _disabledFile;
    bool _normalLoaded = false;
    bool _pressedLoaded = false;
    bool _disabledLoaded = false;
    bool _scale9Enabled = false;
    bool _prevIgnoreSize = true;
    Rect _capInsets;
    bool _pressedActionEnabled = false;
    float _zoomScale = 0.1f;
    Shown _shown = Shown::NORMAL;
    Color3B _titleColor = Color3B::WHITE;
    float _titleFontSize = 14.0f;
    std::string _titleFontName;
};

}  // namespace ui
}  // namespace cocos2d
