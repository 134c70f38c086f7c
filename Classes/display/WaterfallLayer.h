#pragma once

#include <cstdint>
#include <vector>

#include "2d/Layer.h"
#include "base/Vector.h"
#include "display/WaterfallImage.h"
#include "display/WaterfallRowMaxima.h"
#include "ui/ScissorClip.h"

namespace cocos2d {
class Sprite;
}

class SpectrumRecord;

// The waterfall plot of one band: frequency along x, time along y, the newest row at
// the top edge and the oldest, one view span earlier, at the bottom. Over it, tinted
// peak markers show the strongest levels along the measurement cursors, published in
// AppState::waterfallPeaks.
//
// The main scene creates it (construct, init, autorelease), sets its size and
// position and calls the three band setters so that one band stays set. Everything
// else it reads from AppState on the main thread each frame, in update(): it places
// the texture sprites with the row period of the last repaint, then, holding
// AppState::measurementDataLock, repaints the whole window from the stored sweeps
// whenever the band's SpectrumRecord::waterfallNeedsRebuild is up (and lowers it), and
// searches the peaks. WaterfallImage holds the rules; each band's WaterfallRowMaxima
// keeps the rows' maxima between repaints, so that a repaint reads only the sweeps
// stored since the last one. Rows that need many sweeps read (after a span step or a
// clear) are filled over the next frames, newest first, the picture repainted each frame
// until they are all there; so are the peak searches that must read many sweeps, the
// repaint and the search sharing a millisecond of reading a frame. The layer clips itself
// to its box.
//
// Memory: textureSet() textures of 512 x rows RGBA pixels (rows = 2,048 when the driver
// allows it: 4 MiB of texture memory) and one CPU buffer of the same size, whatever the
// span; a repaint clears, converts and uploads only the rows of the window.
class WaterfallLayer : public cocos2d::Layer {
  public:
    WaterfallLayer();
    ~WaterfallLayer() override;

    // False only when the base layer cannot initialise. Without memory for the pixel
    // buffer or the textures the layer shows nothing.
    bool init() override;

    void setSubGHzBand(bool shows) { showsSubGHz_ = shows; }
    void set2p4GHzBand(bool shows) { shows2p4GHz_ = shows; }
    void set5GHzBand(bool shows) { shows5GHz_ = shows; }
    bool isSubGHzBand() const { return showsSubGHz_; }
    bool is2p4GHzBand() const { return shows2p4GHz_; }
    bool is5GHzBand() const { return shows5GHz_; }

    void update(float dt) override;
    void visit(cocos2d::Renderer* renderer, const cocos2d::Mat4& parentTransform,
               uint32_t parentFlags) override;

    // What the plot shows now, for tests.
    int64_t rowPeriodMs() const { return rowPeriodMs_; }
    int64_t shownSpanMs() const { return shownSpanMs_; }
    WaterfallImage::TextureSet textureSet() const { return textureSet_; }
    const std::vector<WaterfallImage::TextureUse>& textureUses() const { return textureUses_; }
    const cocos2d::Vector<cocos2d::Sprite*>& imageSprites() const { return imageSprites_; }
    const cocos2d::Vector<cocos2d::Sprite*>& peakMarkers() const { return peakMarkers_; }
    // A shown band's picture, the blocks of its peak search or (with the cursors on) the search
    // itself is still being filled over the coming frames.
    bool filling() const;

  private:
    void placeImageSprites();
    // Caller holds AppState::measurementDataLock.
    void repaint(SpectrumRecord& record, std::size_t slot, WaterfallRowMaxima& rowMaxima,
                 WaterfallRowMaxima::Clock::time_point until);
    void placePeakMarkers(const SpectrumRecord& record, std::size_t slot, WaterfallRowMaxima& rowMaxima,
                          WaterfallRowMaxima::Clock::time_point until, std::size_t& used);
    cocos2d::Sprite* peakMarker(std::size_t index);

    bool showsSubGHz_ = false;
    bool shows2p4GHz_ = false;
    bool shows5GHz_ = false;
    int64_t rowPeriodMs_ = 0;
    int64_t shownSpanMs_ = 0;
    // The play position and window start of the last repaint: the time the picture's top
    // edge stands for. The peak markers take their places from it rather than from the
    // play position, which moves a fraction of a row every frame: they sit on the rows
    // they mark, and a screen whose picture has not changed repeats its last frame.
    bool painted_ = false;
    int64_t paintedPlayPositionMs_ = 0;
    int64_t paintedWindowStartMs_ = 0;
    cocos2d::Vector<cocos2d::Sprite*> peakMarkers_;   // reused from the front, never removed
    cocos2d::Vector<cocos2d::Sprite*> imageSprites_;  // one per texture, in texture order
    std::vector<WaterfallImage::TextureUse> textureUses_;
    std::vector<uint32_t> pixels_;  // textureSet_.rows x 512, shared by every texture
    WaterfallImage::TextureSet textureSet_;
    WaterfallRowMaxima rowMaxima_[3];  // by band, in the order 2.4 GHz, 5 GHz, sub-GHz
    cocos2d::ui::ScissorClip clip_;
};
