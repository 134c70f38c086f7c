#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "2d/Layer.h"
#include "base/Color.h"
#include "base/RefPtr.h"
#include "base/Vector.h"
#include "display/DensityMap.h"
#include "display/SpectrumTraces.h"
#include "renderer/CallbackCommand.h"
#include "renderer/backend/Types.h"

namespace cocos2d {
class DrawNode;
class Sprite;
class Texture2D;
namespace backend {
class ProgramState;
}
}  // namespace cocos2d

class SpectrumRecord;
struct PeakMarker;

// The spectrum plot of one band in the real-time view: the trace slots of
// SpectrumSettings::waveTypes drawn as lines or dots, the density heat map under
// them, tinted peak markers, and the traces' values under the measurement cursors,
// published in AppState::cursorTraceValues for the cursors layer and the read-outs.
//
// The main scene creates it (construct, init, autorelease), sets its content size
// and position and calls the three band setters so that one band stays set.
// Everything else it reads from AppState on the main thread each frame: update()
// derives the traces (SpectrumTraces) and rebuilds the density textures
// (DensityMap) under AppState::measurementDataLock; draw() redraws the traces and
// markers under the same lock when the traces or a setting that changes the
// picture changed. The layer clips itself and its children to its box.
class RssiLayer : public cocos2d::Layer {
  public:
    static constexpr int kTextureWidth = 512;  // texels of both density textures
    static constexpr int kTextureHeight = 256;
    static constexpr uint32_t kPixelBufferSize = kTextureWidth * kTextureHeight * 4;

    RssiLayer();
    ~RssiLayer() override;

    // False only when the base layer cannot initialise. A missing density shader
    // leaves the persistence texture on the engine's sprite program.
    bool init() override;

    void set2p4GHzBand(bool shows) { shows2p4GHz_ = shows; }
    void set5GHzBand(bool shows) { shows5GHz_ = shows; }
    void setSubGHzBand(bool shows) { showsSubGHz_ = shows; }
    bool is2p4GHzBand() const { return shows2p4GHz_; }
    bool is5GHzBand() const { return shows5GHz_; }
    bool isSubGHzBand() const { return showsSubGHz_; }

    void update(float dt) override;
    void draw(cocos2d::Renderer* renderer, const cocos2d::Mat4& transform, uint32_t flags) override;
    void visit(cocos2d::Renderer* renderer, const cocos2d::Mat4& parentTransform,
               uint32_t parentFlags) override;

    // What the plot shows now, for the scene's layout and for tests.
    cocos2d::DrawNode* traceNode() const { return traceNode_.get(); }
    cocos2d::Sprite* fillSprite() const { return fillSprite_.get(); }
    cocos2d::Sprite* persistenceSprite() const { return persistenceSprite_.get(); }
    const cocos2d::Vector<cocos2d::Sprite*>& peakMarkers() const { return peakMarkers_; }
    bool hasDensityProgram() const { return densityProgramState_ != nullptr; }
    // The height in the layer above which the density sprites are left out (their
    // textures hold nothing that would show there), or the layer's height.
    float densityClipTop() const { return densityClipTop_; }
    // Off: the density sprites are drawn over the whole layer (to compare the pictures).
    void setClipsDensityToContent(bool clips) { clipsDensity_ = clips; }

  private:
    // Per band that is set: the traces from new sweeps, then the density textures.
    // Caller holds AppState::measurementDataLock.
    void processSpectrumData();
    void rebuildDensity(SpectrumRecord& record);
    void placeDensitySprites();
    void redrawTraces();
    // Places the markers of one trace kind from position firstMarker of the list on;
    // returns the number of markers in use afterwards.
    std::size_t placePeakMarkers(const PeakMarker* table, std::size_t count, std::size_t firstMarker,
                                 const cocos2d::Color3B& colour, bool pinned, float xStep, float yScale,
                                 float yShift);
    cocos2d::Sprite* createPeakMarker();
    void removeSurplusMarkers(std::size_t used);
    void onBeforeVisitScissor();
    void onAfterDensityScissor();
    void onAfterVisitScissor();

    bool showsSubGHz_ = false;
    bool shows2p4GHz_ = false;
    bool shows5GHz_ = false;
    cocos2d::RefPtr<cocos2d::DrawNode> traceNode_;
    cocos2d::Vector<cocos2d::Sprite*> peakMarkers_;  // reused in order from the front
    cocos2d::backend::UniformLocation textureLocation_;
    cocos2d::backend::UniformLocation textureSizeLocation_;
    cocos2d::backend::UniformLocation mvpMatrixLocation_;
    cocos2d::backend::UniformLocation fillTextureLocation_;
    cocos2d::backend::UniformLocation fillColorLocation_;
    cocos2d::RefPtr<cocos2d::backend::ProgramState> densityProgramState_;
    // What the last redraw drew from; the NaN range makes the first draw redraw.
    std::array<uint8_t, 3> drawnWaveTypes_{};
    uint8_t drawnTraceStyle_ = 0;
    float drawnRangeLow_;
    float drawnRangeHigh_;
    // Kinds in the three slots: bit 0 heat map, bits 1 to 5 raw, decay, average,
    // max hold, min hold.
    uint8_t waveKindMask_ = 0;
    std::vector<uint8_t> fillPixels_;         // kTextureWidth x kTextureHeight RGBA8888
    std::vector<uint8_t> persistencePixels_;  // the same
    // With the density program the persistence sprite draws both maps in one pass and the
    // fill sprite, placed and tinted as always, is not drawn itself.
    cocos2d::RefPtr<cocos2d::Sprite> fillSprite_;
    cocos2d::RefPtr<cocos2d::Sprite> persistenceSprite_;  // ; the density program draws it
    // The density sprites cover the whole plot, but a sweep seldom reaches its top: the rows
    // above the highest level any column reached are empty, and the rasterizer would still fill
    // them. The sprites are drawn under a scissor that ends where their content does.
    // densityRowsInUse_: one past the highest texture row that may hold a texel that is not
    // zero; painted*: how much of the textures was written since they were last cleared
    // (a smaller paint leaves the rest as it was).
    int32_t densityRowsInUse_ = 0;
    int32_t paintedColumns_ = 0;
    int32_t paintedRows_ = 0;
    // Where the map's top edge varies across the plot the sprites are drawn in strips, each up to
    // where its own columns end: densityColumnTops_ per column of the last paint, empty when
    // the textures may hold texels that paint did not write (a smaller paint after a larger one).
    std::vector<int32_t> densityColumnTops_;
    DensityMap::PlacementInput densityPlacement_;  // how both sprites were placed last
    bool densityPlaced_ = false;                   // ... and both were
    float densityClipTop_ = 0.0f;
    bool clipsDensity_ = true;
    cocos2d::CallbackCommand beginScissorCommand_;
    cocos2d::CallbackCommand densityDoneCommand_;  // the layer's own box again, after the sprites
    cocos2d::CallbackCommand endScissorCommand_;
};
