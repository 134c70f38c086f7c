// A progress bar: its image filled to a percentage of the widget's width, from the left edge
// (Direction::LEFT) or the right one. Nine-sliced, the filled part keeps its rounded ends;
// otherwise it is the matching part of the image.
#pragma once

#include <string>

#include "ui/Widget.h"

namespace cocos2d {
namespace ui {

class Scale9Sprite;

class LoadingBar : public Widget {
  public:
    enum class Direction { LEFT, RIGHT };

    static LoadingBar* create();
    static LoadingBar* create(const std::string& textureName, float percentage = 0.0f);
    static LoadingBar* create(const std::string& textureName, TextureResType texType,
                              float percentage = 0.0f);

    bool init() override;

    void loadTexture(const std::string& texture, TextureResType texType = TextureResType::LOCAL);
    void setDirection(Direction direction);
    Direction getDirection() const { return _direction; }
    // Clamped to 0..100.
    void setPercent(float percent);
    float getPercent() const { return _percent; }

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    void setCapInsets(const Rect& capInsets);

    void ignoreContentAdaptWithSize(bool ignore) override;
    Size getVirtualRendererSize() const override;
    Node* getVirtualRenderer() override;

  protected:
    friend class cocos2d::CreateAccess;
    LoadingBar();
    ~LoadingBar() override;

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

  private:
    void layoutBar();

    Scale9Sprite* _barRenderer = nullptr;  // protected child
    std::string _textureFile;
    Direction _direction = Direction::LEFT;
    float _percent = 100.0f;
    bool _scale9Enabled = false;
    bool _prevIgnoreSize = true;
    Rect _capInsets;
};

}  // namespace ui
}  // namespace cocos2d
