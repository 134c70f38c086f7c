/*
 * Keeps a whole percent and lays out one bar, one progress image and three ball images from it and
 * from the widget's size. A touch is turned into a percent by percentAt and passed to setPercent,
 * which stores it, has layoutRenderers move the ball and cut the progress, and then tells the
 * listener. Press state changes go another way, to showBall, which picks the visible ball without
 * touching the percent. init has to run before images are loaded or touches arrive, because the
 * renderers are made there.
 */
#include "ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "base/RefPtr.h"
#include "base/Touch.h"
#include "renderer/Texture2D.h"
#include "ui/Scale9Sprite.h"

namespace cocos2d {
namespace ui {

Slider::Slider() = default;
Slider::~Slider() = default;

Slider* Slider::create() {
    return cocos2d::create<Slider>();
}

// Pressed and disabled images are passed as empty names, so their loads fail and the normal ball
// stands in for those states until images are loaded.
Slider* Slider::create(const std::string& barTextureName, const std::string& normalBallTextureName,
                       TextureResType resType) {
    Slider* slider = create();
    if (slider) {
        slider->loadBarTexture(barTextureName, resType);
        slider->loadSlidBallTextures(normalBallTextureName, "", "", resType);
    }
    return slider;
}

bool Slider::init() {
    if (!Widget::init()) {
        return false;
    }
    _barRenderer = Scale9Sprite::create();
    _progressRenderer = Scale9Sprite::create();
    _ballNormal = Scale9Sprite::create();
    _ballPressed = Scale9Sprite::create();
    _ballDisabled = Scale9Sprite::create();
    _barRenderer->setScale9Enabled(false);
    _progressRenderer->setScale9Enabled(false);
    // Anchored at the left edge so that a change of width moves only the right end, the one under
    // the ball.
    _progressRenderer->setAnchorPoint(Vec2::ANCHOR_MIDDLE_LEFT);
    addProtectedChild(_barRenderer, -3, -1);
    addProtectedChild(_progressRenderer, -2, -1);
    // The three balls lie on top of each other above the bar and progress; showBall leaves one of
    // them visible.
    for (Scale9Sprite* ball : {_ballNormal, _ballPressed, _ballDisabled}) {
        ball->setScale9Enabled(false);
        addProtectedChild(ball, 1, -1);
    }
    setTouchEnabled(true);
    ignoreContentAdaptWithSize(true);
    showBall(0);
    return true;
}

namespace {

// True only when a texture was set. An empty name, a type other than LOCAL or a failed load clears
// the renderer, so an earlier image does not linger. The cast picks the texture overload of
// setTexture, as a bare null pointer would be ambiguous.
bool load(Scale9Sprite* renderer, const std::string& file, Widget::TextureResType type) {
    bool loaded = !file.empty() && type == Widget::TextureResType::LOCAL && renderer->setTexture(file);
    if (!loaded) {
        renderer->setTexture(static_cast<Texture2D*>(nullptr));
    }
    return loaded;
}

}  // namespace

void Slider::loadBarTexture(const std::string& fileName, TextureResType resType) {
    _barFile = fileName;
    load(_barRenderer, fileName, resType);
    _barRenderer->setCapInsets(_capInsets);
    updateContentSizeWithTextureSize(_barRenderer->getOriginalSize());
}

void Slider::loadProgressBarTexture(const std::string& fileName, TextureResType resType) {
    _progressFile = fileName;
    load(_progressRenderer, fileName, resType);
    _progressRenderer->setCapInsets(_capInsets);
    // The visible part of the progress depends on the new image's size, so it is computed again
    // here.
    layoutRenderers();
}

void Slider::loadSlidBallTextures(const std::string& normal, const std::string& pressed,
                                  const std::string& disabled, TextureResType resType) {
    loadSlidBallTextureNormal(normal, resType);
    loadSlidBallTexturePressed(pressed, resType);
    loadSlidBallTextureDisabled(disabled, resType);
}

// Has no loaded flag, unlike the other two: the normal ball is the fallback even when its own
// image is absent.
void Slider::loadSlidBallTextureNormal(const std::string& normal, TextureResType resType) {
    _ballNormalFile = normal;
    load(_ballNormal, normal, resType);
    showBall(_ballState);
}

void Slider::loadSlidBallTexturePressed(const std::string& pressed, TextureResType resType) {
    _ballPressedFile = pressed;
    _ballPressedLoaded = load(_ballPressed, pressed, resType);
    // Choosing again lets an image loaded during a press appear at once, or brings back the normal
    // ball if the load failed.
    showBall(_ballState);
}

void Slider::loadSlidBallTextureDisabled(const std::string& disabled, TextureResType resType) {
    _ballDisabledFile = disabled;
    _ballDisabledLoaded = load(_ballDisabled, disabled, resType);
    showBall(_ballState);
}

void Slider::setScale9Enabled(bool enabled) {
    if (_scale9Enabled == enabled) {
        return;
    }
    _scale9Enabled = enabled;
    _barRenderer->setScale9Enabled(enabled);
    _progressRenderer->setScale9Enabled(enabled);
    if (enabled) {
        bool before = _ignoreSize;
        // Calls the base version directly: the override would store false in _prevIgnoreSize, and
        // the earlier setting is needed when scale9 is turned off again.
        Widget::ignoreContentAdaptWithSize(false);
        _prevIgnoreSize = before;
    } else {
        Widget::ignoreContentAdaptWithSize(_prevIgnoreSize);
    }
    layoutRenderers();
}

void Slider::setCapInsets(const Rect& capInsets) {
    _capInsets = capInsets;
    _barRenderer->setCapInsets(capInsets);
    _progressRenderer->setCapInsets(capInsets);
}

// While scale9 is on, a request for true is dropped, since the size is then set freely and not
// taken from the image. A request for false also becomes the setting kept after scale9 is turned
// off.
void Slider::ignoreContentAdaptWithSize(bool ignore) {
    if (!_scale9Enabled || !ignore) {
        Widget::ignoreContentAdaptWithSize(ignore);
        _prevIgnoreSize = ignore;
    }
}

Size Slider::getVirtualRendererSize() const {
    return _barRenderer ? _barRenderer->getOriginalSize() : Size::ZERO;
}

Node* Slider::getVirtualRenderer() {
    return _barRenderer;
}

// An unchanged percent, after clamping, sends no event. The layout comes first, so a listener sees
// the ball already in its new place.
void Slider::setPercent(int percent) {
    percent = std::max(0, std::min(100, percent));
    if (percent == _percent) {
        return;
    }
    _percent = percent;
    layoutRenderers();
    sendEvent(EventType::ON_PERCENTAGE_CHANGED);
}

void Slider::sendEvent(EventType type) {
    if (_eventCallback) {
        // The listener may drop the last outside reference to the slider or replace the callback
        // while it runs; the extra reference and the local copy keep both alive until it returns.
        retain();
        ccSliderCallback callback = _eventCallback;
        callback(this, type);
        release();
    }
}

void Slider::onSizeChanged() {
    layoutRenderers();
}

void Slider::layoutRenderers() {
    // The size can change before init has made the renderers.
    if (!_barRenderer) {
        return;
    }
    const float w = _contentSize.width;
    const float h = _contentSize.height;
    const Size bar = _barRenderer->getOriginalSize();
    _barRenderer->setPosition(w / 2, h / 2);
    if (_scale9Enabled) {
        _barRenderer->setContentSize(_contentSize);
        _barRenderer->setScale(1.0f);
    } else {
        _barRenderer->setContentSize(bar);
        _barRenderer->setScale(bar.width > 0 ? w / bar.width : 1.0f, bar.height > 0 ? h / bar.height : 1.0f);
    }

    const float fraction = _percent / 100.0f;
    // Measured on the texture itself, because the renderer's rect is narrowed below.
    const Size progress =
        _progressRenderer->getTexture() ? _progressRenderer->getTexture()->getContentSize() : Size::ZERO;
    _progressRenderer->setPosition(0, h / 2);
    if (_scale9Enabled) {
        _progressRenderer->setTextureRect(Rect(0, 0, progress.width, progress.height));
        _progressRenderer->setContentSize(Size(w * fraction, h));
        _progressRenderer->setScale(1.0f);
    } else if (progress.width > 0 && progress.height > 0) {
        // The left part of the image, stretched like the bar.
        _progressRenderer->setTextureRect(Rect(0, 0, progress.width * fraction, progress.height));
        // The cut part gets the full image's scale. With a width of 200, an image 100 wide and 25
        // percent, the rect is 25 wide and scaled by 2, so it ends at 50, where the ball stands.
        _progressRenderer->setScale(w / progress.width, h / progress.height);
    }
    _progressRenderer->setVisible(fraction > 0.0f);

    for (Scale9Sprite* ball : {_ballNormal, _ballPressed, _ballDisabled}) {
        ball->setPosition(w * fraction, h / 2);
    }
}

// The state is remembered even when its image is missing and the normal ball is shown, so that a
// later load can apply it.
void Slider::showBall(int state) {
    _ballState = state;
    Scale9Sprite* shown = _ballNormal;
    if (state == 1 && _ballPressedLoaded) {
        shown = _ballPressed;
    } else if (state == 2 && _ballDisabledLoaded) {
        shown = _ballDisabled;
    }
    for (Scale9Sprite* ball : {_ballNormal, _ballPressed, _ballDisabled}) {
        ball->setVisible(ball == shown);
    }
}

void Slider::onPressStateChangedToNormal() {
    if (_ballNormal) {
        showBall(0);
    }
}

void Slider::onPressStateChangedToPressed() {
    if (_ballNormal) {
        showBall(1);
    }
}

void Slider::onPressStateChangedToDisabled() {
    if (_ballNormal) {
        showBall(2);
    }
}

bool Slider::hitTest(const Vec2& worldPoint) const {
    if (Widget::hitTest(worldPoint)) {
        return true;
    }
    // The ball may stand out of the bar (it is usually taller).
    Vec2 p = _ballNormal->convertToNodeSpace(worldPoint);
    const Size ball = _ballNormal->getContentSize();
    return Rect(0, 0, ball.width, ball.height).containsPoint(p);
}

// Points beyond the ends count as the ends, and a widget without width gives 0 instead of dividing
// by zero. With a width of 300, x = 200 gives 66.7, rounded to 67, and x = -10 gives 0.
int Slider::percentAt(const Vec2& worldPoint) const {
    const float w = _contentSize.width;
    if (w <= 0.0f) {
        return 0;
    }
    const float x = convertToNodeSpace(worldPoint).x;
    return static_cast<int>(std::lround(std::max(0.0f, std::min(1.0f, x / w)) * 100.0f));
}

bool Slider::onTouchBegan(Touch* touch, Event* event) {
    if (!Widget::onTouchBegan(touch, event)) {
        return false;
    }
    // Sent before the percent moves, so a listener gets the down event ahead of the first change.
    // A touch that lands on the current percent brings no change event.
    sendEvent(EventType::ON_SLIDEBALL_DOWN);
    setPercent(percentAt(touch->getLocation()));
    return true;
}

void Slider::onTouchMoved(Touch* touch, Event* event) {
    Widget::onTouchMoved(touch, event);
    if (_hitted && !_touchCancelledByAncestor) {
        setPercent(percentAt(touch->getLocation()));
    }
}

void Slider::onTouchEnded(Touch* touch, Event* event) {
    // Read before the base call, which may reset these flags. The slider is retained because
    // listeners run by the base could release it before the last event is sent.
    const bool own = _hitted && !_touchCancelledByAncestor;
    retain();
    Widget::onTouchEnded(touch, event);
    if (own) {
        sendEvent(EventType::ON_SLIDEBALL_UP);
    }
    release();
}

void Slider::onTouchCancelled(Touch* touch, Event* event) {
    const bool own = _hitted && !_touchCancelledByAncestor;
    retain();
    Widget::onTouchCancelled(touch, event);
    if (own) {
        sendEvent(EventType::ON_SLIDEBALL_CANCEL);
    }
    release();
}

Widget* Slider::createCloneInstance() {
    return Slider::create();
}

void Slider::copySpecialProperties(Widget* model) {
    auto* slider = dynamic_cast<Slider*>(model);
    if (!slider) {
        return;
    }
    _prevIgnoreSize = slider->_prevIgnoreSize;
    setScale9Enabled(slider->_scale9Enabled);
    // Set before the images, since the bar and progress loads apply the stored insets.
    setCapInsets(slider->_capInsets);
    loadBarTexture(slider->_barFile);
    loadProgressBarTexture(slider->_progressFile);
    loadSlidBallTextures(slider->_ballNormalFile, slider->_ballPressedFile, slider->_ballDisabledFile);
    // Assigned directly and not through setPercent, so that copying sends no change event; the
    // layout below then places the ball.
    _percent = slider->_percent;
    _eventCallback = slider->_eventCallback;
    layoutRenderers();
}

}  // namespace ui
}  // namespace cocos2d
