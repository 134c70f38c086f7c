// A horizontal slider: a bar, the progress part of it up to the ball, and the ball, which
// shows its pressed image while held and its disabled image while bright is off. The value
// is a whole percent from 0 to 100 across the widget's width.
//
// A touch on the bar or the ball puts the ball under the finger and follows it. Events:
// ON_SLIDEBALL_DOWN when the touch begins, ON_PERCENTAGE_CHANGED whenever the percent changes
// (also when code sets a different one), ON_SLIDEBALL_UP when the touch ends,
// ON_SLIDEBALL_CANCEL when it is cancelled.
#pragma once

#include <functional>
#include <string>

#include "ui/Widget.h"

namespace cocos2d {
namespace ui {

class Scale9Sprite;

class Slider : public Widget {
  public:
    enum class EventType {
        ON_PERCENTAGE_CHANGED = 0,
        ON_SLIDEBALL_DOWN,
        ON_SLIDEBALL_UP,
        ON_SLIDEBALL_CANCEL
    };
    typedef std::function<void(Ref*, EventType)> ccSliderCallback;

    static Slider* create();
    static Slider* create(const std::string& barTextureName, const std::string& normalBallTextureName,
                          TextureResType resType = TextureResType::LOCAL);

    bool init() override;

    void loadBarTexture(const std::string& fileName, TextureResType resType = TextureResType::LOCAL);
    void loadProgressBarTexture(const std::string& fileName, TextureResType resType = TextureResType::LOCAL);
    void loadSlidBallTextures(const std::string& normal, const std::string& pressed = "",
                              const std::string& disabled = "",
                              TextureResType resType = TextureResType::LOCAL);
    void loadSlidBallTextureNormal(const std::string& normal, TextureResType resType = TextureResType::LOCAL);
    void loadSlidBallTexturePressed(const std::string& pressed,
                                    TextureResType resType = TextureResType::LOCAL);
    void loadSlidBallTextureDisabled(const std::string& disabled,
                                     TextureResType resType = TextureResType::LOCAL);

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    void setCapInsets(const Rect& capInsets);

    // Clamped to 0..100.
    void setPercent(int percent);
    int getPercent() const { return _percent; }

    void addEventListener(const ccSliderCallback& callback) { _eventCallback = callback; }

    // The bar, and the ball where it stands.
    bool hitTest(const Vec2& worldPoint) const override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    void ignoreContentAdaptWithSize(bool ignore) override;
    Size getVirtualRendererSize() const override;
    Node* getVirtualRenderer() override;

  protected:
    friend class cocos2d::CreateAccess;
    Slider();
    ~Slider() override;

    void onSizeChanged() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void onTouchTakenOver() override { sendEvent(EventType::ON_SLIDEBALL_CANCEL); }
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

  private:
    int percentAt(const Vec2& worldPoint) const;
    void layoutRenderers();
    void showBall(int state);  // 0 normal, 1 pressed, 2 disabled
    void sendEvent(EventType type);

    Scale9Sprite* _barRenderer = nullptr;  // protected children
    Scale9Sprite* _progressRenderer = nullptr;
    Scale9Sprite* _ballNormal = nullptr;
    Scale9Sprite* _ballPressed = nullptr;
    Scale9Sprite* _ballDisabled = nullptr;
    std::string _barFile;
    std::string _progressFile;
    std::string _ballNormalFile;
    std::string _ballPressedFile;
    std::string _ballDisabledFile;
    bool _ballPressedLoaded = false;
    bool _ballDisabledLoaded = false;
    bool _scale9Enabled = false;
    bool _prevIgnoreSize = true;
    Rect _capInsets;
    int _percent = 0;
    int _ballState = 0;
    ccSliderCallback _eventCallback;
};

}  // namespace ui
}  // namespace cocos2d
