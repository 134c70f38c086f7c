/*
 * Turns the stored sweeps of the shown bands into textured sprites and sets tinted markers on the
 * strongest levels along the cursors. Initialising allocates one zeroed pixel buffer, the textures
 * and their sprites; after that each frame's update does the work. It places the sprites from the
 * last repaint's results, then, under the measurement lock, repaints the bands that need it and
 * only afterwards searches peaks, because the markers take their times from the latest repaint.
 * The row period, shown span and painted times are the state these steps hand to one another.
 * Drawing is bracketed by a clip to the layer's box.
 */
#include "display/WaterfallLayer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <new>

#include "2d/Sprite.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "base/RefPtr.h"
#include "core/AppState.h"
#include "core/SpinLockGuard.h"
#include "display/ColorRamp.h"
#include "platform/GLView.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

using namespace cocos2d;

namespace {

constexpr float kPeakMarkerScale = 0.5f;

// Ties a band's record in AppState to its index in the per-band arrays of hardwareInfo. A band's
// position in kBands is also its position in rowMaxima_ and in the local shows arrays of update()
// and filling(), so a change of order must be made in all of them.
struct BandSlot {
    SpectrumRecord AppState::*record;
    HardwareInfo::BandSlot slot;
};
// The order the work is done in when several bands are set.
constexpr BandSlot kBands[] = {{&AppState::spectrum2p4GHz, HardwareInfo::Band2p4GHz},
                               {&AppState::spectrum5GHz, HardwareInfo::Band5GHz},
                               {&AppState::spectrumSubGHz, HardwareInfo::SubGHz}};

// Never more than the band's points: the spectrum plot draws no more either, so the
// two plots' columns line up even when the stored sweeps are longer.
int32_t binsOf(const SpectrumRecord& record) {
    // A negative binCount means the record gives none, and its point count stands in: -1 with 700
    // points gives 700, which the texture width then cuts to 512.
    const int32_t count = record.binCount < 0 ? record.pointCount() : record.binCount;
    return std::min({count, record.pointCount(), static_cast<int32_t>(WaterfallImage::kTextureWidth)});
}

}  // namespace

WaterfallLayer::WaterfallLayer() = default;

WaterfallLayer::~WaterfallLayer() {
    unscheduleUpdate();
}

bool WaterfallLayer::init() {
    if (!Layer::init())
        return false;
    showsSubGHz_ = shows2p4GHz_ = shows5GHz_ = true;
    // A valid period before the first repaint: peak markers placed earlier than that need it to
    // find their window.
    rowPeriodMs_ = WaterfallImage::kShortestRowPeriodMs;

    const WaterfallImage::TextureSet set =
        WaterfallImage::chooseTextureSet(Configuration::getInstance()->getValue("max_texture_size").asInt());
    // 2,048 rows of 512 pixels of 4 bytes take 4 MiB. The zeros matter, because this buffer is
    // also the textures' first content.
    try {
        pixels_.assign(static_cast<std::size_t>(set.rows) * WaterfallImage::kTextureWidth, 0u);
    } catch (const std::bad_alloc&) {
        pixels_.clear();  // no buffer: no textures, nothing shows
    }
    if (!pixels_.empty()) {
        const Size size = getContentSize();
        for (uint32_t i = 0; i < set.count; ++i) {
            const int width = static_cast<int>(WaterfallImage::kTextureWidth);
            const int height = static_cast<int>(set.rows);
            Texture2D* texture = cocos2d::create<Texture2D>(
                &Texture2D::initWithData, pixels_.data(), pixels_.size() * sizeof(uint32_t),
                backend::PixelFormat::RGBA8888, width, height,
                Size(static_cast<float>(width), static_cast<float>(height)));
            // Stopping here keeps the textures already made, and the layer works with those.
            if (texture == nullptr)
                break;
            // Rows and bins stay crisp, and nothing bleeds in from the unused texels
            // beyond the window's rows and the band's columns.
            texture->setAliasTexParameters();
            texture->setMaxS(1.0f);
            texture->setMaxT(1.0f);
            Sprite* sprite = Sprite::createWithTexture(texture);
            if (sprite == nullptr)
                break;
            // A provisional place; placeImageSprites() sets the real one as soon as the texture
            // has rows to show.
            sprite->setPosition(size.width * static_cast<float>(i) / static_cast<float>(set.count),
                                size.height / 2.0f);
            imageSprites_.pushBack(sprite);
            addChild(sprite);
        }
    }
    // The count is that of the sprites really made, not the one asked for. The upload callback and
    // textureUses_ index imageSprites_ by texture number, so the two must agree.
    textureSet_ = {set.rows, static_cast<uint32_t>(imageSprites_.size())};
    if (textureSet_.count == 0)
        pixels_.clear();
    // Transparent until the first repaint.
    textureUses_.assign(textureSet_.count, WaterfallImage::TextureUse{});
    scheduleUpdate();
    return true;
}

void WaterfallLayer::update(float dt) {
    Layer::update(dt);
    // Needs no lock, as it reads only the layer's own members.
    placeImageSprites();
    if (imageSprites_.empty())
        return;

    AppState& state = *AppState::getInstance();
    SpinLockGuard lock(state.measurementDataLock);
    // Read after the lock is taken, so that time spent waiting for it does not use up the frame's
    // share of work.
    const WaterfallRowMaxima::Clock::time_point start = WaterfallRowMaxima::Clock::now();
    const WaterfallRowMaxima::Clock::time_point frameEnd = start + WaterfallRowMaxima::kWorkPerFrame;
    const bool cursorsOn = state.cursorSettings.cursorsOn;
    const bool shows[] = {shows2p4GHz_, shows5GHz_, showsSubGHz_};
    for (std::size_t b = 0; b < 3; ++b) {
        SpectrumRecord& record = state.*kBands[b].record;
        if (!shows[b])
            continue;
        WaterfallRowMaxima& rowMaxima = rowMaxima_[b];
        // Without cursors no search waits for its share.
        const WaterfallRowMaxima::Clock::time_point until =
            cursorsOn ? rowMaxima.repaintUntil(start, frameEnd) : frameEnd;
        // A picture still filling is repainted even with the flag down, since every repaint reads
        // a further portion of sweeps. When only the search blocks are unfinished, they are filled
        // without touching the picture.
        if (record.waterfallNeedsRebuild || rowMaxima.filling())
            repaint(record, kBands[b].slot, rowMaxima, until);
        else if (rowMaxima.searchFilling())
            rowMaxima.fillSearch(record, until);
    }

    // Counts the markers taken from the pool by all shown bands together, so that a second band
    // continues where the first stopped.
    std::size_t used = 0;
    if (cursorsOn) {
        for (std::size_t b = 0; b < 3; ++b)
            if (shows[b])
                placePeakMarkers(state.*kBands[b].record, kBands[b].slot, rowMaxima_[b], frameEnd, used);
    }
    // Markers left over from an earlier frame are hidden, not removed: with 20 in the pool and 12
    // used, 12 to 19 turn transparent. With the cursors off, this hides them all.
    for (std::size_t i = used; i < peakMarkers_.size(); ++i)
        peakMarkers_.at(i)->setOpacity(0);
}

bool WaterfallLayer::filling() const {
    const bool shows[] = {shows2p4GHz_, shows5GHz_, showsSubGHz_};
    const bool cursorsOn = AppState::getInstance()->cursorSettings.cursorsOn;
    for (std::size_t b = 0; b < 3; ++b) {
        const WaterfallRowMaxima& rowMaxima = rowMaxima_[b];
        // A pending search counts only with the cursors on: findPeaks() alone renews that state
        // and does not run without them, so an old value could otherwise keep this true.
        if (shows[b] &&
            (rowMaxima.filling() || rowMaxima.searchFilling() || (cursorsOn && rowMaxima.peaksPending())))
            return true;
    }
    return false;
}

void WaterfallLayer::placeImageSprites() {
    const Size size = getContentSize();
    const std::vector<WaterfallImage::SpritePlacement> placed = WaterfallImage::placeSprites(
        size.width, size.height, shownSpanMs_, rowPeriodMs_, textureUses_, textureSet_.rows);
    for (std::size_t i = 0; i < placed.size() && i < imageSprites_.size(); ++i) {
        Sprite* sprite = imageSprites_.at(i);
        const WaterfallImage::SpritePlacement& p = placed[i];
        sprite->setVisible(p.visible);
        // A hidden sprite keeps its old place and scale.
        if (!p.visible)
            continue;
        sprite->setAnchorPoint(Vec2(p.anchorX, p.anchorY));
        sprite->setPosition(p.x, p.y);
        sprite->setScale(p.scaleX, p.scaleY);
    }
}

void WaterfallLayer::repaint(SpectrumRecord& record, std::size_t slot, WaterfallRowMaxima& rowMaxima,
                             WaterfallRowMaxima::Clock::time_point until) {
    const AppState& state = *AppState::getInstance();
    Director* director = Director::getInstance();
    const float visibleHeight = director->getVisibleSize().height;
    const GLView* view = director->getOpenGLView();
    const float frameHeight = view != nullptr ? view->getFrameSize().height : visibleHeight;
    // Converts the layer's height from points to screen pixels: 300 points of a visible 600 on a
    // frame 1,200 pixels tall give 600 pixels, for which rowPeriodFor() aims at about 300 rows.
    // Without a view, points count as pixels.
    const double plotPixels = std::ceil(static_cast<double>(getContentSize().height) / visibleHeight *
                                        static_cast<double>(frameHeight));

    const int64_t span = state.viewSpanMs;
    rowPeriodMs_ = WaterfallImage::rowPeriodFor(span, plotPixels);
    shownSpanMs_ = WaterfallImage::shownSpanFor(span);

    WaterfallImage::RepaintInput in;
    in.sweeps = &record.sweeps;
    in.count = binsOf(record);
    in.lastPaintedBin = state.hardwareInfo.waterfallBins[slot];
    in.sweepSeconds = state.hardwareInfo.sweepSeconds[slot];
    in.low = state.spectrumSettings.colorScaleLow;
    in.high = state.spectrumSettings.colorScaleHigh;
    in.window = WaterfallImage::windowFor(state.historyStartMs, state.playPositionMs, span, rowPeriodMs_);
    in.rowPeriodMs = rowPeriodMs_;
    in.textures = textureSet_;
    painted_ = true;
    paintedPlayPositionMs_ = state.playPositionMs;
    paintedWindowStartMs_ = in.window.start;
    // The input holds only a pointer to the ramp, so the ramp has to live until the repaint below
    // returns.
    const ColorRamp ramp = WaterfallImage::rampFor(state.spectrumSettings.colorScheme);
    in.ramp = &ramp;

    textureUses_ = rowMaxima.repaint(
        record, in, pixels_,
        [this](uint32_t texture, const uint32_t* pixels, int32_t count, uint32_t rows) {
            // Replaces just the first rows and columns of the texture; texels beyond them keep
            // what an earlier repaint left there.
            imageSprites_.at(texture)->getTexture()->updateWithData(pixels, 0, 0, count,
                                                                    static_cast<int>(rows));
        },
        until);
    for (std::size_t i = 0; i < textureUses_.size(); ++i) {
        Texture2D* texture = imageSprites_.at(i)->getTexture();
        // Limits the texture to its used share: 256 bins and 1,024 of 2,048 rows give 0.5 and 0.5.
        texture->setMaxS(textureUses_[i].maxS);
        texture->setMaxT(textureUses_[i].maxT);
    }
    // Lowered even if rows are still waiting for their sweeps, because rowMaxima.filling() brings
    // update() back here. The caller's lock keeps the flag and the sweeps in step.
    record.waterfallNeedsRebuild = false;
}

void WaterfallLayer::placePeakMarkers(const SpectrumRecord& record, std::size_t slot,
                                      WaterfallRowMaxima& rowMaxima,
                                      WaterfallRowMaxima::Clock::time_point until, std::size_t& used) {
    AppState& state = *AppState::getInstance();
    const Size size = getContentSize();
    WaterfallImage::PeakInput in;
    in.sweeps = &record.sweeps;
    in.count = binsOf(record);
    in.displayPoints = state.hardwareInfo.waterfallBins[slot];
    in.low = state.spectrumSettings.colorScaleLow;
    in.high = state.spectrumSettings.colorScaleHigh;
    in.width = size.width;
    in.height = size.height;
    const CursorSettings& cursors = state.cursorSettings;
    in.frequencyCursors = {cursors.positions[0], cursors.positions[1]};
    in.timeCursors = {cursors.positions[4], cursors.positions[5]};
    in.shownSpanMs = shownSpanMs_;
    // The other branch serves cursors that are on before any repaint has happened.
    if (painted_) {
        in.playPositionMs = paintedPlayPositionMs_;
        in.windowStartMs = paintedWindowStartMs_;
    } else {
        in.playPositionMs = state.playPositionMs;
        in.windowStartMs = WaterfallImage::windowFor(state.historyStartMs, state.playPositionMs,
                                                     state.viewSpanMs, rowPeriodMs_)
                               .start;
    }
    in.rowPeriodMs = rowPeriodMs_;

    WaterfallImage::PeakTable& table = state.waterfallPeaks;
    // Runs before the marker counts are looked at, so the published table is filled even when no
    // marker is to be drawn. The table is emptied first, so it holds the peaks of the band
    // searched last.
    rowMaxima.findPeaks(record, in, table, until);
    const std::vector<WaterfallImage::Marker> markers = WaterfallImage::placeMarkers(
        in, table, state.spectrumSettings.peakCounts[5], state.spectrumSettings.peakCounts[6]);
    if (markers.empty())
        return;
    const ColorRamp ramp = WaterfallImage::rampFor(state.spectrumSettings.colorScheme);
    for (const WaterfallImage::Marker& m : markers) {
        Sprite* marker = peakMarker(used);
        if (marker == nullptr)
            return;  // no marker image: the peaks go unmarked
        marker->setOpacity(255);
        const std::array<uint8_t, 3> rgb = WaterfallImage::rampColour(ramp, m.rampEntry);
        marker->setColor(Color3B(rgb[0], rgb[1], rgb[2]));
        marker->setPosition(m.x, m.y);
        ++used;
    }
}

// The index may be at most the pool's size: a new marker is appended, and only then does it sit at
// the index asked for. The caller keeps to this by raising its count one marker at a time.
Sprite* WaterfallLayer::peakMarker(std::size_t index) {
    if (index < peakMarkers_.size())
        return peakMarkers_.at(index);
    Sprite* marker = Sprite::create("PeakIcon.png");
    if (marker == nullptr)
        return nullptr;
    // The middle of the image's bottom edge sits on the peak.
    marker->setAnchorPoint(Vec2(0.5f, 0.0f));
    marker->setScale(kPeakMarkerScale);
    addChild(marker);
    peakMarkers_.pushBack(marker);
    return marker;
}

void WaterfallLayer::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!isVisible())
        return;
    // Worked out from the parent's transform, because the node's own stored one is refreshed only
    // inside Layer::visit().
    const Rect box =
        ui::ScissorClip::worldBox(parentTransform * getNodeToParentTransform(), getContentSize());
    // Begin and end must stay paired around the children, hence the early return for a hidden
    // layer above. Both get the layer's global Z order, by which the renderer sorts its commands.
    clip_.begin(renderer, getGlobalZOrder(), box);
    Layer::visit(renderer, parentTransform, parentFlags);
    clip_.end(renderer, getGlobalZOrder());
}
