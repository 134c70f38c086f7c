/*
 * Shows a right-aligned block of five labels over a dark box, renewed on each visible frame.
 * init() picks the measurements for the device class and makes the labels once. From then on
 * visit() runs refresh(), which reads the shared AppState, has the texts written under the list
 * lock and lets layOut() place the labels by their new sizes. That order has to stay, since the
 * positions follow from the text widths and must be set before the children are drawn.
 */
#include "display/SpectrumMeasureLayer.h"

#include "2d/HeldChild.h"
#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "base/RefPtr.h"
#include "core/AppState.h"
#include "core/PerSize.h"
#include "display/GradeLines.h"

using namespace cocos2d;

namespace {

const Color4B kBoxColour(26, 26, 26, 166);
// Room around the text in the box.
constexpr float kBoxMarginX = 4.0f;
constexpr float kBoxMarginY = 2.0f;
const char* const kPlaceholder = "XXXXXXXXXXXXXXXXXXXX";

struct Metrics {
    float fontSize, lineSpacing, boxInset;
    float cornerX, cornerY;  // the block's corner offset before the box inset is added
};
// An unknown class gets all zeros, the values the layer is constructed with.
constexpr PerSize<Metrics> kGradeBlockMetrics = {
    .byClass =
        {{.fontSize = 12.0f, .lineSpacing = 2.0f, .boxInset = 2.0f, .cornerX = 62.0f, .cornerY = 5.0f},
         {.fontSize = 12.0f, .lineSpacing = 3.0f, .boxInset = 1.0f, .cornerX = 72.0f, .cornerY = 5.0f},
         {.fontSize = 16.0f, .lineSpacing = 3.0f, .boxInset = 2.0f, .cornerX = 72.0f, .cornerY = 10.0f},
         {.fontSize = 16.0f, .lineSpacing = 3.0f, .boxInset = 2.0f, .cornerX = 62.0f, .cornerY = 10.0f}},
    .other = {},
};

}  // namespace

SpectrumMeasureLayer* SpectrumMeasureLayer::create() {
    return cocos2d::create<SpectrumMeasureLayer>();
}

SpectrumMeasureLayer::SpectrumMeasureLayer() = default;

SpectrumMeasureLayer::~SpectrumMeasureLayer() = default;

bool SpectrumMeasureLayer::init() {
    if (!Layer::init())
        return false;
    const Metrics& m = kGradeBlockMetrics.at(AppState::getInstance()->deviceClass);
    fontSize_ = m.fontSize;
    lineSpacing_ = m.lineSpacing;
    // The inset is added once here, so layOut() needs no metrics: 62 + 2 gives 64 across and 5 + 2
    // gives 7 down.
    cornerX_ = m.cornerX + m.boxInset;
    cornerY_ = m.cornerY + m.boxInset;
    for (RefPtr<Label>& label : labels_) {
        label = Label::createWithTTF(kPlaceholder, AppState::kRegularFontPath, fontSize_);
        // One failed label fails init(), which is why the other methods use labels_ without null
        // checks.
        if (!label)
            return false;
        label->setTextColor(GradeLines::kTextColour);
        label->setAlignment(TextHAlignment::RIGHT);
        // Anchored at the top right, a longer text grows to the left while its right edge stays in
        // place.
        label->setAnchorPoint(Vec2(1.0f, 1.0f));
        addChild(label.get());
    }
    return true;
}

void SpectrumMeasureLayer::updateGradeLinesLocked() {
    AppState* state = AppState::getInstance();
    const GradeLines::Texts texts =
        GradeLines::compute(state->selectedAccessPoint, state->accessPoints, state->spectrumSettings.band,
                            state->noiseLevel, state->channelFocusShown);
    labels_[kName]->setString(texts.name);
    labels_[kGradeCaption]->setString(texts.gradeCaption);
    labels_[kGrade]->setString(texts.grade);
    // The grade alone takes its colour from the data; the other labels keep the one set in init().
    labels_[kGrade]->setTextColor(texts.gradeColour);
    labels_[kLevel]->setString(texts.level);
    labels_[kRatio]->setString(texts.ratio);
}

void SpectrumMeasureLayer::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // Before the children are visited: the box stands behind the labels, so a box
    // removed later in the frame would already have been queued for drawing.
    if (isVisible())
        refresh();
    Layer::visit(renderer, parentTransform, parentFlags);
}

void SpectrumMeasureLayer::refresh() {
    AppState* state = AppState::getInstance();
    if (!state->spectrumSettings.showSsidInfo || state->spectrumSettings.band > 1) {
        dropChild(box_);
        // Opacity 0 is enough to hide the labels: the next shown frame rewrites texts and
        // positions before it raises the opacity again.
        for (const RefPtr<Label>& label : labels_)
            label->setOpacity(0);
        return;
    }
    if (!box_) {
        box_ = LayerColor::create(kBoxColour, 0.0f, 0.0f);
        if (box_) {
            // A layer ignores its anchor point by default; without this call the top-right anchor
            // would not affect where the box lands.
            box_->setIgnoreAnchorPointForPosition(false);
            box_->setAnchorPoint(Vec2(1.0f, 1.0f));
            addChild(box_.get(), -1);
        }
    }
    {
        // Held just while the texts are written, as the layout works on the labels alone.
        SpinLockGuard lock(state->accessPointListLock);
        updateGradeLinesLocked();
    }
    layOut();
    for (const RefPtr<Label>& label : labels_)
        label->setOpacity(255);
}

// The second row is built from right to left, each label ending where the one placed before it
// begins, so the order of the calls matters. With a width of 400 and cornerX_ 64, right is 332; a
// level 50 wide then starts at 282, where the grade ends.
void SpectrumMeasureLayer::layOut() {
    const Size size = getContentSize();
    const float right = size.width - cornerX_ - 4.0f;
    Label* name = labels_[kName].get();
    Label* caption = labels_[kGradeCaption].get();
    Label* grade = labels_[kGrade].get();
    Label* level = labels_[kLevel].get();
    Label* ratio = labels_[kRatio].get();
    name->setPosition(right, size.height - cornerY_ - 2.0f);
    const float row2 = name->getBoundingBox().getMinY() - lineSpacing_;
    level->setPosition(right, row2);
    grade->setPosition(level->getBoundingBox().getMinX(), row2);
    caption->setPosition(grade->getBoundingBox().getMinX(), row2);
    ratio->setPosition(right, caption->getBoundingBox().getMinY() - lineSpacing_);
    if (!box_)
        return;
    Rect all = name->getBoundingBox();
    for (Label* label : {caption, grade, level, ratio})
        all = all.unionWithRect(label->getBoundingBox());
    // The box hangs from its top-right corner, so it moves out by one margin but grows by two:
    // lines covering 100 by 40 give a box of 108 by 44.
    box_->setPosition(all.getMaxX() + kBoxMarginX, all.getMaxY() + kBoxMarginY);
    box_->setContentSize(Size(all.size.width + 2 * kBoxMarginX, all.size.height + 2 * kBoxMarginY));
}
