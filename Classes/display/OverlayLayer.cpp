/*
 * Keeps a plot's legend labels and their boxes in step with the application state, frame by frame.
 * The edge pairs are made once in init, while scale pairs are added and dropped in draw to match
 * the plan that AxisLegends returns. The update step records the frame time, and draw uses it to
 * advance the fade, then sets texts, positions and opacities. Labels and boxes sit in parallel
 * lists, so an index means the same pair in both.
 */
#include "display/OverlayLayer.h"

#include <algorithm>

#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "core/AppState.h"

using namespace cocos2d;

namespace {

const Color4B kLabelGrey(166, 166, 166, 255);
const Color4B kBoxColour(26, 26, 26, 255);
// The legends fade over a quarter of a second.
constexpr float kFadePerSecond = 4.0f;
// A box is always this share of its label's opacity.
constexpr float kBoxOpacityShare = 0.55f;
// The text a new scale label is measured with until its first value.
const char* const kScalePlaceholder = "00001dbm";

uint8_t opacityOf(float share) {
    // Clamped first, because converting a float outside the range of uint8_t is undefined. The
    // fraction is cut off: 0.55 x 255 = 140.25 gives 140.
    return static_cast<uint8_t>(std::clamp(share, 0.0f, 1.0f) * 255.0f);
}

}  // namespace

OverlayLayer* OverlayLayer::create() {
    return cocos2d::create<OverlayLayer>();
}

OverlayLayer::OverlayLayer() = default;

OverlayLayer::~OverlayLayer() = default;

bool OverlayLayer::init() {
    if (!Layer::init())
        return false;
    // Must come before the first makeLabel, which takes its font size from the metrics.
    metrics_ = AxisLegends::metricsForClass(AppState::getInstance()->deviceClass);
    // Low edge in front of high where the two meet on a narrow plot.
    const int labelZ[2] = {-1, -3};
    const int boxZ[2] = {-2, -4};
    const char* placeholders[2] = {"2.4 GHz", "2.5 GHz"};
    for (int i = 0; i < 2; ++i) {
        edgeLabels_[i] = makeLabel(placeholders[i]);
        edgeBoxes_[i] = makeBox();
        if (!edgeLabels_[i] || !edgeBoxes_[i])
            return false;
        addChild(edgeBoxes_[i].get(), boxZ[i]);
        addChild(edgeLabels_[i].get(), labelZ[i]);
    }
    return true;
}

Label* OverlayLayer::makeLabel(const std::string& placeholder) {
    Label* label = Label::createWithTTF(placeholder, AppState::kRegularFontPath, metrics_.fontSize);
    if (label) {
        label->setTextColor(kLabelGrey);
        // Starts invisible; draw raises the opacity once text and place are set.
        label->setOpacity(0);
    }
    return label;
}

LayerColor* OverlayLayer::makeBox() {
    LayerColor* box = LayerColor::create(kBoxColour, 0.0f, 0.0f);
    if (box) {
        // A layer ignores its anchor point by default, and placePair relies on the anchor to align
        // the box.
        box->setIgnoreAnchorPointForPosition(false);
        box->setOpacity(0);
    }
    return box;
}

void OverlayLayer::onEnter() {
    Layer::onEnter();
    scheduleUpdate();
}

void OverlayLayer::onExit() {
    unscheduleUpdate();
    Layer::onExit();
}

void OverlayLayer::update(float dt) {
    Layer::update(dt);
    // draw is given no time step, so the fade takes it from here.
    frameTime_ = dt;
}

void OverlayLayer::dropScaleLabels(std::size_t keep) {
    while (scaleLabels_.size() > keep) {
        // The list still retains the label while it is detached; popBack then lets it go.
        scaleLabels_.back()->removeFromParentAndCleanup(true);
        scaleLabels_.popBack();
    }
    while (scaleBoxes_.size() > keep) {
        scaleBoxes_.back()->removeFromParentAndCleanup(true);
        scaleBoxes_.popBack();
    }
}

void OverlayLayer::placePair(Label* label, LayerColor* box, const Vec2& anchor, const Vec2& position,
                             const Vec2& boxAnchor, const Vec2& boxPosition) {
    const AxisLegends::Edges& p = metrics_.labelMargins;
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    // Measured from the present text, so the string has to be set before this call or the box
    // keeps the size of the old one.
    const Size text = label->getContentSize();
    box->setContentSize(Size(text.width + p.left + p.right, text.height + p.top + p.bottom));
    box->setAnchorPoint(boxAnchor);
    box->setPosition(boxPosition);
}

void OverlayLayer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    Layer::draw(renderer, transform, flags);
    AppState* state = AppState::getInstance();

    if (state->commonSettings.showAxisLegends) {
        // At 60 frames a second each step is 4/60, about 0.067, so a full fade takes some 15
        // frames. The limits keep the value within 0 to 1.
        fade_ = std::min(1.0f, fade_ + kFadePerSecond * frameTime_);
    } else if (fade_ > 0.0f) {
        fade_ = std::max(0.0f, fade_ - kFadePerSecond * frameTime_);
    } else {
        for (int i = 0; i < 2; ++i) {
            edgeLabels_[i]->setOpacity(0);
            edgeBoxes_[i]->setOpacity(0);
        }
        // Reached only on a frame that starts with the fade at zero; the frame that brings it to
        // zero still lays everything out, at opacity 0.
        dropScaleLabels(0);
        return;
    }

    const float offset = state->attenuationOffset();
    const float low = (spectrumMode_ ? state->displayRangeLow : state->hardwareInfo.powerRangeLow) + offset;
    const float high =
        (spectrumMode_ ? state->displayRangeHigh : state->hardwareInfo.powerRangeHigh) + offset;
    const float show = showsBandEdgeLabels_ ? 1.0f : 0.0f;
    const float W = getContentSize().width;
    const float H = getContentSize().height;
    const AxisLegends::Edges& p = metrics_.labelMargins;
    const AxisLegends::Edges& b = metrics_.boxInset;

    const float edgeShare = spectrumMode_ ? fade_ * show : 0.0f;
    std::string lowText, highText;
    // When no texts come back, the labels keep the ones they had.
    if (spectrumMode_ &&
        AxisLegends::bandEdgeTexts(band2p4GHz_, band5GHz_, subGHzBand_, state->spectrumSettings.subGHzRegion,
                                   &lowText, &highText)) {
        edgeLabels_[0]->setString(lowText);
        edgeLabels_[1]->setString(highText);
    }
    for (int i = 0; i < 2; ++i) {
        edgeLabels_[i]->setOpacity(opacityOf(edgeShare));
        edgeBoxes_[i]->setOpacity(opacityOf(edgeShare * kBoxOpacityShare));
    }
    // Placed even while invisible, since the height of the low edge box is read for the frame
    // below.
    placePair(edgeLabels_[0].get(), edgeBoxes_[0].get(), Vec2(0.0f, 0.0f), Vec2(p.left, p.bottom),
              Vec2(0.0f, 0.0f), Vec2(b.left, b.bottom));
    placePair(edgeLabels_[1].get(), edgeBoxes_[1].get(), Vec2(1.0f, 0.0f), Vec2(W - p.right, p.bottom),
              Vec2(1.0f, 0.0f), Vec2(W - b.right, b.bottom));

    AxisLegends::Frame frame;
    // The waterfall flag counts only in spectrum mode; otherwise the plot is a power plot.
    frame.kind = !spectrumMode_   ? AxisLegends::Kind::Power
                 : waterfallMode_ ? AxisLegends::Kind::Time
                                  : AxisLegends::Kind::Amplitude;
    frame.width = W;
    frame.height = H;
    frame.metrics = metrics_;
    frame.low = low;
    frame.high = high;
    frame.twentyDbSteps = metrics_.twentyDbStepsWhenShared && state->spectrumSettings.displayMode == 2;
    frame.viewSpanMs = state->viewSpanMs;
    frame.watts = state->commonSettings.powerUnits == 1;
    // Zero when the band-edge labels are switched off, so the plan is given no box height for
    // them.
    frame.bandEdgeBoxHeight = edgeBoxes_[0]->getContentSize().height * show;
    // Taken before the loop resizes the boxes. The list may be shorter than the plan, or empty on
    // the first frame.
    std::vector<float> previousHeights;
    for (LayerColor* box : scaleBoxes_)
        previousHeights.push_back(box->getContentSize().height);

    const std::vector<AxisLegends::ScaleLabel> plan = AxisLegends::scaleLabels(frame, previousHeights);
    for (std::size_t k = 0; k < plan.size(); ++k) {
        // Each pass adds at most one pair, so k is never beyond the end of the lists by more than
        // one place.
        if (k == scaleLabels_.size()) {
            Label* label = makeLabel(kScalePlaceholder);
            LayerColor* box = makeBox();
            if (!label || !box)
                break;
            // Each pair lies above the ones before it, with the label over its own box: pair 3
            // gets 6 and 7. Starting at 0 also keeps them in front of the edge pairs, whose orders
            // are negative.
            addChild(box, static_cast<int>(2 * k));
            addChild(label, static_cast<int>(2 * k + 1));
            scaleLabels_.pushBack(label);
            scaleBoxes_.pushBack(box);
        }
        const AxisLegends::ScaleLabel& entry = plan[k];
        Label* label = scaleLabels_.at(k);
        LayerColor* box = scaleBoxes_.at(k);
        label->setString(entry.text);
        placePair(label, box, entry.anchor, entry.position, entry.boxAnchor, entry.boxPosition);
        // A hidden entry keeps its pair at opacity 0, so later entries still match their index.
        const float share = entry.hidden ? 0.0f : fade_;
        label->setOpacity(opacityOf(share));
        box->setOpacity(opacityOf(share * kBoxOpacityShare));
    }
    // Removes the surplus when the plan shrinks: 7 pairs and 5 entries leave 5. If the loop broke
    // off early, the pairs made so far stay.
    dropScaleLabels(std::min(plan.size(), scaleLabels_.size()));
}
