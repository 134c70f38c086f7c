/*
 * Shows the zoom state of two axes around a magnifying glass: time below it and amplitude to its
 * left, each as a row of step boxes or a continuous bar, with text labels and a background sized
 * to fit. The setters only store values and mark the layout as stale, so several changes cost one
 * layout pass at the next visit(). applyLayout() then gathers the node sizes, has layout() compute
 * positions without touching nodes, and applies the result. visit() also moves the opacity one
 * step per frame towards shown or hidden.
 */
#include "display/ScalingPopoverLayer.h"

#include <algorithm>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "base/Director.h"
#include "base/RefPtr.h"
#include "core/AppState.h"
#include "core/PerSize.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "ui/ImageView.h"

using namespace cocos2d;

namespace {

constexpr const char* kGlassImage = "magnifying-glass.png";
constexpr const char* kBackgroundImage = "ScalingPopoverBackground.png";
constexpr const char* kBoxImage = "ScalingPopoverBox.png";
// Glass, labels and bars lie above the step boxes, which stepBox() adds at 0, and the background
// lies below them all.
constexpr int kPartZOrder = 10;
constexpr int kBackgroundZOrder = -1;
// Labels are measured before their first text; a blank keeps them one line high.
constexpr const char* kPlaceholderText = " ";
// The gap between step boxes (on the smallest screens they touch), and the labels' font size.
constexpr PerSize<float> kBoxSpacings = {.byClass = {0.0f, 2.0f, 2.0f, 2.0f}, .other = 2.0f};
constexpr PerSize<float> kScalingLabelFontSizes = {.byClass = {14.0f, 14.0f, 17.0f, 17.0f}, .other = 17.0f};

// Returns the filled length, kept between 0 and length. Step 3 of 4 on a length of 120 gives 90,
// while step 6 of 4 would give 180 and is cut to 120. A count of 0 returns early to avoid the
// division.
float barFill(uint32_t step, uint32_t count, float length) {
    if (count == 0)
        return 0.0f;
    const float share = static_cast<float>(step) / static_cast<float>(count) * length;
    return std::min(std::max(share, 0.0f), length);
}

}  // namespace

ScalingPopoverLayer::ScalingPopoverLayer() = default;

ScalingPopoverLayer::~ScalingPopoverLayer() = default;

ScalingPopoverLayer* ScalingPopoverLayer::create() {
    return cocos2d::create<ScalingPopoverLayer>();
}

bool ScalingPopoverLayer::init() {
    if (!Layer::init())
        return false;
    // Needed for the fade: visit() changes only the layer's own opacity, and cascading multiplies
    // it into the children, which are themselves set to 0 or 255.
    setCascadeOpacityEnabled(true);

    const int deviceClass = AppState::getInstance()->deviceClass;
    // This is the size of the whole image; one box look is a quarter of it, which is why the size
    // is halved wherever boxes are measured.
    if (Texture2D* boxes = Director::getInstance()->getTextureCache()->addImage(kBoxImage))
        boxImageSize_ = boxes->getContentSize();
    boxSpacing_ = kBoxSpacings.at(deviceClass);
    margin_ = Size(10.0f, 10.0f);
    const float fontSize = kScalingLabelFontSizes.at(deviceClass);

    const Size size = getContentSize();
    const Vec2 centre(size.width / 2.0f, size.height / 2.0f);
    glass_ = ui::ImageView::create(kGlassImage);
    if (glass_ != nullptr) {
        // The glass is positioned only here. applyLayout() reads its bounding box and arranges the
        // boxes and bars around it.
        glass_->setAnchorPoint(Vec2(0.5f, 0.5f));
        glass_->setPosition(centre);
        addChild(glass_.get(), kPartZOrder);
    }
    // Without the glass image a zero-sized rectangle at the centre stands in, so the other parts
    // still have a place.
    const Rect g = glass_ != nullptr ? glass_->getBoundingBox() : Rect(centre, Size::ZERO);
    const Size glassSize = glass_ != nullptr ? glass_->getContentSize() : Size::ZERO;

    background_ = ui::ImageView::create(kBackgroundImage);
    if (background_ != nullptr) {
        background_->setScale9Enabled(true);
        background_->setAnchorPoint(Vec2(0.5f, 0.5f));
        // A provisional size, like the position below; applyLayout() replaces both. Scale-9 mode
        // lets it stretch without distorting the corners.
        background_->setContentSize(glassSize * 1.5f);
        background_->setPosition(centre);
        addChild(background_.get(), kBackgroundZOrder);
    }

    timeLabel_ = Label::createWithTTF(kPlaceholderText, AppState::kRegularFontPath, fontSize);
    amplitudeLabel_ = Label::createWithTTF(kPlaceholderText, AppState::kRegularFontPath, fontSize);
    const std::pair<Label*, Vec2> labels[] = {{timeLabel_.get(), Vec2(g.getMaxX(), g.getMaxY())},
                                              {amplitudeLabel_.get(), Vec2(g.getMinX(), g.getMaxY())}};
    for (const auto& [label, corner] : labels) {
        if (label == nullptr)
            continue;
        // The bottom-centre anchor makes each label stand on its upper corner of the glass, time
        // on the right and amplitude on the left. Position and anchor are not touched again; later
        // layouts change only text and opacity.
        label->setAnchorPoint(Vec2(0.5f, 0.0f));
        label->setPosition(corner);
        addChild(label, kPartZOrder);
    }

    const float bw = boxImageSize_.width / 2.0f, bh = boxImageSize_.height / 2.0f;
    const Rect trackQuadrant = boxQuadrant(BoxLook::Start, boxImageSize_);
    const Rect fillQuadrant = boxQuadrant(BoxLook::Filled, boxImageSize_);
    // The anchors are fixed here and the positions from layout() depend on them. The amplitude
    // fill is held at its bottom right and grows upwards; the time fill is held at its top right
    // and grows to the left. Changing an anchor needs a matching change in layout().
    amplitudeTrack_ = makeBarImage(trackQuadrant, Vec2(1.0f, 0.5f));
    amplitudeFill_ = makeBarImage(fillQuadrant, Vec2(1.0f, 0.0f));
    timeTrack_ = makeBarImage(trackQuadrant, Vec2(0.5f, 1.0f));
    timeFill_ = makeBarImage(fillQuadrant, Vec2(1.0f, 1.0f));
    // Provisional places; the first layout replaces them.
    if (amplitudeTrack_ != nullptr) {
        amplitudeTrack_->setPosition(Vec2(g.getMinX(), g.getMidY()));
        amplitudeTrack_->setContentSize(Size(bw, g.size.height));
    }
    if (timeTrack_ != nullptr) {
        timeTrack_->setPosition(Vec2(g.getMidX(), g.getMinY()));
        timeTrack_->setContentSize(Size(g.size.width, bh));
    }
    if (amplitudeFill_ != nullptr) {
        amplitudeFill_->setPosition(Vec2(g.getMinX(), g.getMinY()));
        amplitudeFill_->setContentSize(Size(bw, g.size.height / 2.0f));
    }
    if (timeFill_ != nullptr) {
        timeFill_->setPosition(Vec2(g.getMaxX(), g.getMinY()));
        timeFill_->setContentSize(Size(g.size.width / 2.0f, bh));
    }

    // Makes the first visit() run applyLayout(), so the provisional places above are replaced
    // before anything is drawn.
    needsLayout_ = true;
    shown_ = false;
    timeStepped_ = amplitudeStepped_ = true;
    return true;
}

// Makes one stretchable bar part from a quarter of the box image and adds it to the layer. Returns
// null, with nothing added, if the image cannot be created, so users of the bar members test them
// first.
ui::ImageView* ScalingPopoverLayer::makeBarImage(const Rect& quadrant, const Vec2& anchor) {
    ui::ImageView* image = ui::ImageView::create(kBoxImage);
    if (image == nullptr)
        return nullptr;
    image->setScale9Enabled(true);
    image->setTextureRect(quadrant);
    image->setAnchorPoint(anchor);
    addChild(image, kPartZOrder);
    return image;
}

// Marks the layout stale even if the value is unchanged, unlike the text setters, which compare
// first.
void ScalingPopoverLayer::setLayoutValue(uint32_t& field, uint32_t value) {
    field = value;
    needsLayout_ = true;
}

void ScalingPopoverLayer::setTimeStepped(bool stepped) {
    timeStepped_ = stepped;
    needsLayout_ = true;
}

void ScalingPopoverLayer::setAmplitudeStepped(bool stepped) {
    amplitudeStepped_ = stepped;
    needsLayout_ = true;
}

void ScalingPopoverLayer::setAmplitudeStepCount(uint32_t count) {
    setLayoutValue(amplitudeStepCount_, count);
}
void ScalingPopoverLayer::setAmplitudeStep(uint32_t step) {
    setLayoutValue(amplitudeStep_, step);
}
void ScalingPopoverLayer::setAmplitudeStartStep(uint32_t step) {
    setLayoutValue(amplitudeStartStep_, step);
}
void ScalingPopoverLayer::setTimeStepCount(uint32_t count) {
    setLayoutValue(timeStepCount_, count);
}
void ScalingPopoverLayer::setTimeStep(uint32_t step) {
    setLayoutValue(timeStep_, step);
}
void ScalingPopoverLayer::setTimeStartStep(uint32_t step) {
    setLayoutValue(timeStartStep_, step);
}

void ScalingPopoverLayer::setTimeText(const std::string& text) {
    // Setting the same text again costs nothing, so a caller can pass it every frame without
    // forcing a new layout.
    if (text != timeText_) {
        timeText_ = text;
        needsLayout_ = true;
    }
}

void ScalingPopoverLayer::setAmplitudeText(const std::string& text) {
    if (text != amplitudeText_) {
        amplitudeText_ = text;
        needsLayout_ = true;
    }
}

// Start 2 and current 5 give Start for box 2, Filled for 3 to 5 and Empty for the rest; the span
// is also filled when current lies below start. Current is tested first, so a box that is both
// appears as Filled.
ScalingPopoverLayer::BoxLook ScalingPopoverLayer::boxLook(uint32_t i, uint32_t current, uint32_t start) {
    if (i == current)
        return BoxLook::Filled;
    if (i == start)
        return BoxLook::Start;
    if (std::min(current, start) < i && i < std::max(current, start))
        return BoxLook::Filled;
    return BoxLook::Empty;
}

// The image holds the looks in a 2 x 2 grid, with texture y counted from the top. For an image of
// 40 x 20, Empty is the upper left 20 x 10, Start begins at (20, 0) and Filled at (0, 10).
Rect ScalingPopoverLayer::boxQuadrant(BoxLook look, const Size& boxImageSize) {
    const float w = boxImageSize.width / 2.0f, h = boxImageSize.height / 2.0f;
    switch (look) {
        case BoxLook::Filled:
            return Rect(0.0f, h, w, h);
        case BoxLook::Start:
            return Rect(w, 0.0f, w, h);
        default:
            return Rect(0.0f, 0.0f, w, h);
    }
}

// Computes everything from its input and touches no nodes. An axis with a count of 0 gets neither
// boxes nor a visible bar, and adds no length to the background.
ScalingPopoverLayer::Layout ScalingPopoverLayer::layout(const LayoutInput& in) {
    Layout out;
    const Rect& g = in.glass;
    const float bw = in.boxImageSize.width / 2.0f, bh = in.boxImageSize.height / 2.0f;
    const float sp = in.boxSpacing;
    out.timeTextShown = in.time.count != 0;
    out.amplitudeTextShown = in.amplitude.count != 0;

    float lenT = 0.0f;
    if (in.time.count != 0) {
        const uint32_t n = in.time.count;
        if (in.time.stepped) {
            // There are n boxes but only n - 1 gaps, hence the subtraction. Five boxes 10 wide
            // with a spacing of 2 take 12 * 5 - 2 = 58, so the row starts 29 left of the glass's
            // middle. The top-left anchors make the boxes hang below the glass.
            lenT = (bw + sp) * static_cast<float>(n) - sp;
            const float x0 = g.getMidX() - lenT / 2.0f;
            for (uint32_t i = 0; i < n; ++i)
                out.boxes.push_back({Vec2(x0 + static_cast<float>(i) * (bw + sp), g.getMinY()),
                                     Vec2(0.0f, 1.0f), boxLook(i, in.time.step, in.time.start)});
        } else {
            lenT = 0.75f * g.size.width;
            out.timeBar.visible = true;
            out.timeBar.trackPosition = Vec2(g.getMidX(), g.getMinY());
            out.timeBar.trackSize = Size(lenT, bh);
            // The right end of the track, matching the fill's right anchor. For a glass 80 wide
            // the track is 60 long, and step 1 of 4 fills its rightmost 15.
            out.timeBar.fillPosition = Vec2(g.getMidX() + lenT / 2.0f, g.getMinY());
            out.timeBar.fillSize = Size(barFill(in.time.step, n, lenT), bh);
        }
    }

    float lenA = 0.0f;
    if (in.amplitude.count != 0) {
        const uint32_t n = in.amplitude.count;
        if (in.amplitude.stepped) {
            lenA = (bh + sp) * static_cast<float>(n) - sp;
            // The stack is centred a sixth of the glass height above its middle, 15 for a glass 90
            // high. Box 0 is the lowest, and the bottom-right anchors put the boxes left of the
            // glass.
            const float y0 = g.getMidY() + g.size.height / 6.0f - lenA / 2.0f;
            for (uint32_t i = 0; i < n; ++i)
                out.boxes.push_back({Vec2(g.getMinX(), y0 + static_cast<float>(i) * (bh + sp)),
                                     Vec2(1.0f, 0.0f), boxLook(i, in.amplitude.step, in.amplitude.start)});
        } else {
            lenA = 0.75f * g.size.height;
            out.amplitudeBar.visible = true;
            out.amplitudeBar.trackPosition = Vec2(g.getMinX(), g.getMidY());
            out.amplitudeBar.trackSize = Size(bw, lenA);
            // The lower end of the track, from which the fill grows upwards. Unlike the boxes, the
            // bar is centred on the middle of the glass.
            out.amplitudeBar.fillPosition = Vec2(g.getMinX(), g.getMidY() - lenA / 2.0f);
            out.amplitudeBar.fillSize = Size(bw, barFill(in.amplitude.step, n, lenA));
        }
    }

    // Each label is centred on a corner, so only half its width sticks out. Widths of 40 and 30
    // add 20 + 15 = 35 in all, which the larger width, 40, covers.
    const float labelWidth = std::max(in.timeLabelSize.width, in.amplitudeLabelSize.width);
    const float labelHeight = std::max(in.timeLabelSize.height, in.amplitudeLabelSize.height);
    Size background = in.glassSize + Size(labelWidth, labelHeight);
    if (in.time.count != 0)
        background.height += bh;
    // A row or stack longer than the glass with its labels widens the background to its own
    // length.
    background.width = std::max(background.width, lenT);
    background.height = std::max(background.height, lenA);
    out.backgroundSize = background + in.margin * 2.0f;
    // Labels add height above the glass and the time row adds height below, so the centre moves by
    // half the difference. A label height of 20 and a box height of 10 move it up by 5.
    out.backgroundPosition =
        in.centre + Vec2(0.0f, labelHeight / 2.0f - (in.time.count != 0 ? bh / 2.0f : 0.0f));
    return out;
}

// Extends the list until index exists, so boxes from earlier layouts are reused. Returns null if a
// box cannot be created; those already in the list stay.
Sprite* ScalingPopoverLayer::stepBox(std::size_t index) {
    while (stepBoxes_.size() <= index) {
        Sprite* box = Sprite::create(kBoxImage);
        if (box == nullptr)
            return nullptr;
        box->setTextureRect(boxQuadrant(BoxLook::Empty, boxImageSize_));
        addChild(box, 0);
        stepBoxes_.pushBack(box);
    }
    return stepBoxes_.at(index);
}

void ScalingPopoverLayer::applyLayout() {
    if (timeLabel_ != nullptr) {
        // The text must be set before the sizes are read below, because the background is measured
        // from the labels' current content.
        timeLabel_->setString(timeText_);
        timeLabel_->setOpacity(timeStepCount_ != 0 ? 255 : 0);
    }
    if (amplitudeLabel_ != nullptr) {
        amplitudeLabel_->setString(amplitudeText_);
        amplitudeLabel_->setOpacity(amplitudeStepCount_ != 0 ? 255 : 0);
    }

    LayoutInput in;
    const Size size = getContentSize();
    in.centre = Vec2(size.width / 2.0f, size.height / 2.0f);
    in.glass = glass_ != nullptr ? glass_->getBoundingBox() : Rect(in.centre, Size::ZERO);
    in.glassSize = glass_ != nullptr ? glass_->getContentSize() : Size::ZERO;
    in.boxImageSize = boxImageSize_;
    in.boxSpacing = boxSpacing_;
    in.margin = margin_;
    in.timeLabelSize = timeLabel_ != nullptr ? timeLabel_->getContentSize() : Size::ZERO;
    in.amplitudeLabelSize = amplitudeLabel_ != nullptr ? amplitudeLabel_->getContentSize() : Size::ZERO;
    in.time = {timeStepped_, timeStepCount_, timeStep_, timeStartStep_};
    in.amplitude = {amplitudeStepped_, amplitudeStepCount_, amplitudeStep_, amplitudeStartStep_};
    const Layout out = layout(in);

    std::size_t used = 0;
    for (const Box& spec : out.boxes) {
        // used counts the boxes placed so far and is also the index of the next one, so boxes are
        // taken from the front of the list.
        Sprite* box = stepBox(used);
        if (box == nullptr)
            break;  // no box image: the indicator shows no boxes
        box->setAnchorPoint(spec.anchor);
        box->setPosition(spec.position);
        box->setTextureRect(boxQuadrant(spec.look, boxImageSize_));
        ++used;
    }

    if (background_ != nullptr) {
        background_->setContentSize(out.backgroundSize);
        background_->setPosition(out.backgroundPosition);
    }

    // Boxes left from a longer layout, or from an axis that now shows a bar, are removed. Each is
    // detached while the list still holds a reference to it.
    while (stepBoxes_.size() > used) {
        stepBoxes_.back()->removeFromParentAndCleanup(true);
        stepBoxes_.popBack();
    }

    const std::pair<const Bar*, std::pair<ui::ImageView*, ui::ImageView*>> bars[] = {
        {&out.timeBar, {timeTrack_.get(), timeFill_.get()}},
        {&out.amplitudeBar, {amplitudeTrack_.get(), amplitudeFill_.get()}}};
    for (const auto& [bar, images] : bars) {
        const auto& [track, fill] = images;
        if (track != nullptr) {
            // Hidden bars are made transparent rather than removed, and keep their last place
            // until they are visible again.
            track->setOpacity(bar->visible ? 255 : 0);
            if (bar->visible) {
                track->setPosition(bar->trackPosition);
                track->setContentSize(bar->trackSize);
            }
        }
        if (fill != nullptr) {
            fill->setOpacity(bar->visible ? 255 : 0);
            if (bar->visible) {
                fill->setPosition(bar->fillPosition);
                fill->setContentSize(bar->fillSize);
            }
        }
    }
    needsLayout_ = false;
}

void ScalingPopoverLayer::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // The layout runs before the traversal, so changed values show in this frame, and it does so
    // even while the layer is fully transparent.
    if (needsLayout_)
        applyLayout();
    const int opacity = getOpacity();
    // The sum is formed as int and limited before the cast; in eight bits, adding to an opacity
    // near 255 would wrap round to a small value. The fade advances per visit, not by elapsed
    // time, so its duration depends on the frame rate.
    setOpacity(static_cast<uint8_t>(shown_ ? std::min(opacity + kFadeInStep, 255)
                                           : std::max(opacity - kFadeOutStep, 0)));
    Layer::visit(renderer, parentTransform, parentFlags);
}
