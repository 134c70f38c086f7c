#pragma once

#include <string>

#include "2d/Layer.h"
#include "base/RefPtr.h"
#include "base/Vector.h"
#include "display/AxisLegends.h"

namespace cocos2d {
class Label;
class LayerColor;
}  // namespace cocos2d

// The axis legends of one plot (AxisLegends has the rules): the band-edge
// frequencies under a spectrum or waterfall, the amplitude scale along a
// spectrum's right edge, the time scale along a waterfall's left edge, or the low
// and high levels of the power trace; each label on a small dark box. The main
// scene creates one over each plot and sets its kind and band; every frame it
// reads the displayed range, the visible span and the settings from AppState
// (main thread, no lock) and fades in or out in a quarter of a second with
// CommonSettings::showAxisLegends. Scale labels are reused between frames; they are
// destroyed once the legends have faded out. The overlay does not clip.
class OverlayLayer : public cocos2d::Layer {
  public:
    // Constructed, initialised and autoreleased, or null.
    static OverlayLayer* create();

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(cocos2d::Renderer* renderer, const cocos2d::Mat4& transform, uint32_t flags) override;

    // Each stores its flag for the next frame.
    void setSpectrumMode(bool spectrum) { spectrumMode_ = spectrum; }
    void setSubGHzBand(bool shows) { subGHzBand_ = shows; }
    void set2p4GHzBand(bool shows) { band2p4GHz_ = shows; }
    void set5GHzBand(bool shows) { band5GHz_ = shows; }
    void setWaterfallMode(bool waterfall) { waterfallMode_ = waterfall; }
    void setShowsBandEdgeLabels(bool shows) { showsBandEdgeLabels_ = shows; }
    bool isSpectrumMode() const { return spectrumMode_; }
    bool isSubGHzBand() const { return subGHzBand_; }
    bool is2p4GHzBand() const { return band2p4GHz_; }
    bool is5GHzBand() const { return band5GHz_; }
    bool isWaterfallMode() const { return waterfallMode_; }
    bool showsBandEdgeLabels() const { return showsBandEdgeLabels_; }

    // What the overlay shows now (tests and the scene's checks).
    float fade() const { return fade_; }
    cocos2d::Label* lowEdgeLabel() const { return edgeLabels_[0].get(); }
    cocos2d::Label* highEdgeLabel() const { return edgeLabels_[1].get(); }
    cocos2d::LayerColor* lowEdgeBox() const { return edgeBoxes_[0].get(); }
    const cocos2d::Vector<cocos2d::Label*>& scaleLabels() const { return scaleLabels_; }
    const cocos2d::Vector<cocos2d::LayerColor*>& scaleBoxes() const { return scaleBoxes_; }

  protected:
    friend class cocos2d::CreateAccess;
    OverlayLayer();
    ~OverlayLayer() override;

  private:
    cocos2d::Label* makeLabel(const std::string& placeholder);
    cocos2d::LayerColor* makeBox();
    void dropScaleLabels(std::size_t keep);
    // Sizes a label's box to the label and places both.
    void placePair(cocos2d::Label* label, cocos2d::LayerColor* box, const cocos2d::Vec2& anchor,
                   const cocos2d::Vec2& position, const cocos2d::Vec2& boxAnchor,
                   const cocos2d::Vec2& boxPosition);

    float fade_ = 0.0f;
    float frameTime_ = 0.0f;
    bool spectrumMode_ = true;
    bool subGHzBand_ = false;
    bool band2p4GHz_ = false;
    bool band5GHz_ = false;
    bool waterfallMode_ = false;
    bool showsBandEdgeLabels_ = true;
    AxisLegends::Metrics metrics_;
    cocos2d::RefPtr<cocos2d::Label> edgeLabels_[2];  // children: low, high
    cocos2d::RefPtr<cocos2d::LayerColor> edgeBoxes_[2];
    cocos2d::Vector<cocos2d::Label*> scaleLabels_;  // retaining, children
    cocos2d::Vector<cocos2d::LayerColor*> scaleBoxes_;
};
