// The scene's side of the read-outs: copy the state the texts depend on, apply
// texts, colours, places and opacity to the thirteen labels.
#include <algorithm>
#include <cmath>

#include "2d/Label.h"
#include "base/Director.h"
#include "core/AppState.h"
#include "core/Localization.h"
#include "scene/MainScene.h"
#include "scene/MenuBar.h"
#include "scene/MenuController.h"
#include "scene/Readouts.h"

namespace {

readouts::Colour colourOf(const RgbColor& c) {
    return {c.r, c.g, c.b};
}

// Measured once per process with the labels' font: a later change of language or
// metrics keeps the first widths, so the columns do not jump.
const readouts::Widths& sizingWidths(const std::string& fontPath, float fontSize) {
    static readouts::Widths widths;
    static bool measured = false;
    if (measured) {
        return widths;
    }
    // Set before measuring, so the widths are taken once even if a label cannot be created; such a
    // text then counts as 0 wide from there on.
    measured = true;
    auto width = [&](const std::string& text) {
        cocos2d::Label* label = cocos2d::Label::createWithTTF(text, fontPath, fontSize);
        return label != nullptr ? label->getContentSize().width : 0.0f;
    };
    const std::string frequency = "2500";  // the 2.4 GHz band's upper edge in MHz
    // Templates are measured, not live values, so a column keeps its width while the digits in it
    // change.
    widths.amplitude = width("A:XX.XXdB/div");
    widths.horizontal = width("Hz:XX.XXGHz/div");
    widths.trigger = width(localizedString("MAIN_SCENE_LABEL_UNCERTAIN_TRIGGER"));
    widths.position = width("@Hz: " + frequency + " MHz");
    widths.delta = width("\xce\x94Hz: " + frequency + " MHz");
    widths.level = width("@dBm: -XXX.XX0dBm");
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the d of dBm would be read as part of the escape. The delta text above needs no split, as H
    // is not a hex digit.
    widths.levelDelta = width(
        "\xce\x94"
        "dBm: -XXX.XXdBm");
    return widths;
}

}  // namespace

// Copies the labels' present state and the settings into plain structures, lets
// readouts::updateTexts work out the texts, and writes the results back. update calls it before
// layoutReadouts, so the opacity tested here is the one the previous layout left.
void MainScene::updateReadouts() {
    AppState* state = AppState::getInstance();
    std::array<bool, readouts::kLabelCount> showing{};
    std::array<readouts::Text, readouts::kLabelCount> labels{};
    for (std::size_t i = 0; i < readouts::kLabelCount; ++i) {
        cocos2d::Label* label = readoutLabels_[i].get();
        if (label == nullptr) {
            continue;
        }
        showing[i] = label->getOpacity() > 0;
        const cocos2d::Color4B c = label->getTextColor();
        // The present text and colour go in as starting values, so an entry that updateTexts
        // leaves alone is written back unchanged. A missing label keeps an empty entry marked as
        // not showing.
        labels[i] = {label->getString(), {c.r, c.g, c.b}};
    }
    // With every label transparent, as when the tool bar is fully out, the rest is skipped,
    // including the wait for the measurement lock.
    if (std::none_of(showing.begin(), showing.end(), [](bool s) { return s; })) {
        return;
    }

    cocos2d::Director* director = cocos2d::Director::getInstance();
    const cocos2d::Size visible = director->getVisibleSize();
    const float barHeight = MenuController::getMenuBarHeight(state->deviceClass);

    readouts::Input in;
    const CommonSettings& common = state->commonSettings;
    const SpectrumSettings& spectrum = state->spectrumSettings;
    const CursorSettings& cursors = state->cursorSettings;
    const PowerSettings& power = state->powerSettings;
    in.spectrumMode = common.spectrumMode != 0;
    in.powerUnits = common.powerUnits;
    in.displayMode = spectrum.displayMode;
    in.band = spectrum.band;
    in.subGHzRegion = spectrum.subGHzRegion;
    for (std::size_t k = 0; k < 3; ++k) {
        in.waveTypes[k] = spectrum.waveTypes[k];
        in.unitOptions[k] = cursors.unitOptions[k];
    }
    for (std::size_t k = 0; k < 5; ++k) {
        in.traceColours[k] = colourOf(spectrum.traceColors[k]);
    }
    in.verticalOn = cursors.verticalOn != 0;
    in.unitType = cursors.unitType;
    in.activeCursor = cursors.activeCursor;
    for (std::size_t k = 0; k < in.positions.size(); ++k) {
        in.positions[k] = cursors.positions[k];
    }
    {
        // The time-scale table is replaced by the session thread under this lock.
        SpinLockGuard lock(state->measurementDataLock);
        // std::copy checks no bounds, so in.traceValues must have at least as many elements as
        // state->cursorTraceValues. Both copies are made under the lock so that the text work can
        // run after its release.
        std::copy(state->cursorTraceValues.begin(), state->cursorTraceValues.end(), in.traceValues.begin());
        in.timeScales = state->hardwareInfo.timeScales;
    }
    in.viewSpanMs = state->viewSpanMs;
    in.displayRangeLow = state->displayRangeLow;
    in.displayRangeHigh = state->displayRangeHigh;
    in.triggerStatus = state->triggerStatus;
    in.timeScaleIndex = power.timeScaleIndex;
    in.triggerPosition = power.triggerPosition;
    in.triggerAuto = power.triggerAuto != 0;
    in.cursorTrace = power.cursorTrace;
    in.powerColour = colourOf(state->powerChannel.color);
    in.referenceColour = colourOf(state->referenceChannel.color);
    in.powerOffset = state->powerChannel.offset;
    in.referenceOffset = state->referenceChannel.offset;
    in.powerRangeLow = state->hardwareInfo.powerRangeLow;
    in.powerRangeHigh = state->hardwareInfo.powerRangeHigh;
    in.attenuationOffset = state->attenuationOffset();
    in.rollingMode = state->isRollingMode();
    in.plotWidth = visible.width - 2.0f;
    // Plot size in points: a visible area of 1024 by 768 with a bar 44 high gives 1022 by 722.
    in.plotHeight = visible.height - barHeight - 2.0f;
    // Looked up on every call, so these texts follow a change of language, unlike the column
    // widths, which are measured once.
    in.triggered = localizedString("MAIN_SCENE_LABEL_TRIGGERED");
    in.autoTrigger = localizedString("MAIN_SCENE_LABEL_AUTO_TRIGGER");
    in.uncertainTrigger = localizedString("MAIN_SCENE_LABEL_UNCERTAIN_TRIGGER");

    readouts::updateTexts(in, showing, labels);
    for (std::size_t i = 0; i < readouts::kLabelCount; ++i) {
        cocos2d::Label* label = readoutLabels_[i].get();
        if (label == nullptr) {
            continue;
        }
        // Assigned only when it differs, so a label whose text stands still is not given it again
        // in each frame.
        if (label->getString() != labels[i].text) {
            label->setString(labels[i].text);
        }
        const readouts::Colour& c = labels[i].colour;
        // Alpha is fixed at 255 because fading is done through the label's opacity in
        // layoutReadouts.
        label->setTextColor(cocos2d::Color4B(c.r, c.g, c.b, 255));
    }
}

// hiddenFraction tells how far the tool bar is out of view: update passes 1 when it is hidden or
// absent and 0 when it is fully visible, so the read-outs fade in as the bar leaves.
void MainScene::layoutReadouts(float hiddenFraction) {
    // This label stands for the whole set: without it nothing is laid out, and its font is the one
    // used for measuring the columns.
    cocos2d::Label* first = readoutLabels_[readouts::kAmplitudeScale].get();
    if (first == nullptr) {
        return;
    }
    AppState* state = AppState::getInstance();
    cocos2d::Director* director = cocos2d::Director::getInstance();
    const cocos2d::Vec2 origin = director->getVisibleOrigin();
    const MenuBar* toolBar = MenuController::getInstance()->getMenuBar();

    readouts::LayoutInput in;
    in.spectrumMode = state->commonSettings.spectrumMode != 0;
    in.cursorsOn = state->cursorSettings.cursorsOn != 0;
    in.verticalOn = state->cursorSettings.verticalOn != 0;
    in.displayMode = state->spectrumSettings.displayMode;
    for (std::size_t k = 0; k < 3; ++k) {
        in.waveTypes[k] = state->spectrumSettings.waveTypes[k];
    }
    in.widths = sizingWidths(first->getFontFile(), first->getFontSize());
    in.originX = origin.x;
    in.originY = origin.y;
    in.visibleWidth = director->getVisibleSize().width;
    // Without a tool bar no room is kept for its handle.
    in.handleWidth = toolBar != nullptr ? toolBar->handleWidth() : 0.0f;
    in.barHeight = MenuController::getMenuBarHeight(state->deviceClass);

    const std::array<readouts::Place, readouts::kLabelCount> places = readouts::layout(in);
    // The clamp keeps the product within 0 to 255, so the cast to a byte cannot overflow. A
    // fraction of 0.5 gives 127.5, cut to 127.
    const float fraction = std::max(0.0f, std::min(hiddenFraction, 1.0f));
    const auto opacity = static_cast<uint8_t>(std::trunc(255.0f * fraction));
    for (std::size_t i = 0; i < readouts::kLabelCount; ++i) {
        cocos2d::Label* label = readoutLabels_[i].get();
        if (label == nullptr) {
            continue;
        }
        if (!places[i].shown) {
            // Opacity doubles as the visibility flag: updateReadouts counts a label at 0 as not
            // showing. Its position is left alone until it is shown again.
            label->setOpacity(0);
            continue;
        }
        // The places are centre points, so the anchor must be the middle of the label.
        label->setAnchorPoint(cocos2d::Vec2(0.5f, 0.5f));
        label->setPosition(places[i].x, places[i].y);
        label->setOpacity(opacity);
    }
}
