/*
 * Draws a band's spectrum as trace lines or dots with peak markers, over a pair of density
 * textures. Each update() places the density sprites, then under the measurement lock processes
 * new sweeps and repaints the textures. visit() turns the recorded placement and content extent
 * into clip bounds and brackets the children with scissor commands; draw() widens the scissor
 * again and redraws the traces under the same lock. The parts are tied by shared state:
 * redrawTraces() derives the wave kind mask that update() uses to attach or detach the sprites,
 * and rebuildDensity() keeps the extents that visit() clips to.
 */
#include "display/RssiLayer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "2d/DrawNode.h"
#include "2d/Sprite.h"
#include "accessory/AccessoryModel.h"
#include "base/Director.h"
#include "base/RefPtr.h"
#include "core/AppState.h"
#include "core/SpinLockGuard.h"
#include "display/DensityMap.h"
#include "display/WaveType.h"
#include "platform/FileUtils.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/backend/ProgramState.h"

using namespace cocos2d;

namespace {

constexpr float kPeakMarkerScale = 0.5f;
constexpr float kTraceDotSize = 2.0f;
// A negative z order makes the engine visit these children before the layer's own draw(). The
// command queued there to widen the scissor depends on this: at z 0 or above the sprites would be
// drawn after it, without the tighter clip.
constexpr int kDensitySpriteZ = -1;
// Strips of the density sprites: the rasterizer's tile width, so that no tile is set up twice.
constexpr float kDensityStripWidth = 64.0f;

// Pairs a band's record with the slot that selects its entries in HardwareInfo. The record pointer
// refers into the AppState singleton and is not owned.
struct BandView {
    SpectrumRecord* record;
    HardwareInfo::BandSlot slot;
};

// The bands a layer shows, in the order their work is done: 2.4 GHz, 5 GHz, sub-GHz.
template <typename F>
void forEachBand(bool shows2p4GHz, bool shows5GHz, bool showsSubGHz, F&& f) {
    AppState& state = *AppState::getInstance();
    // The flags are tested independently, so f can run for no band, one or several. A caller that
    // overwrites one result per call ends up with that of the last band set.
    if (shows2p4GHz)
        f(BandView{&state.spectrum2p4GHz, HardwareInfo::Band2p4GHz});
    if (shows5GHz)
        f(BandView{&state.spectrum5GHz, HardwareInfo::Band5GHz});
    if (showsSubGHz)
        f(BandView{&state.spectrumSubGHz, HardwareInfo::SubGHz});
}

// The reference points into info, so it must not outlive it. A slot that is neither sub-GHz nor 5
// GHz gets the 2.4 GHz range.
const DbmRange& bandRange(const HardwareInfo& info, HardwareInfo::BandSlot slot) {
    switch (slot) {
        case HardwareInfo::SubGHz:
            return info.subGHzRange;
        case HardwareInfo::Band5GHz:
            return info.range5GHz;
        default:
            return info.range2p4GHz;
    }
}

// Pixels must hold a full RGBA8888 texture, 512 x 256 x 4 = 524288 bytes. Returns null when the
// texture cannot be initialised, which init() answers by leaving out that sprite.
Texture2D* makeDensityTexture(const std::vector<uint8_t>& pixels, bool nearest) {
    Texture2D* texture = cocos2d::create<Texture2D>(
        &Texture2D::initWithData, pixels.data(), pixels.size(), backend::PixelFormat::RGBA8888,
        RssiLayer::kTextureWidth, RssiLayer::kTextureHeight,
        Size(RssiLayer::kTextureWidth, RssiLayer::kTextureHeight));
    if (!texture)
        return nullptr;
    // Alias parameters sample the nearest texel and keep cell edges hard; antialias parameters
    // interpolate between neighbouring texels.
    if (nearest)
        texture->setAliasTexParameters();
    else
        texture->setAntiAliasTexParameters();
    return texture;
}

Color3B traceColour(const SpectrumSettings& settings, WaveType kind) {
    const RgbColor& c = settings.traceColors[wave_type::tableIndex(kind)];
    return Color3B(c.r, c.g, c.b);
}

}  // namespace

RssiLayer::RssiLayer() : drawnRangeLow_(NAN), drawnRangeHigh_(NAN) {}

RssiLayer::~RssiLayer() = default;

bool RssiLayer::init() {
    if (!Layer::init())
        return false;

    // Until the band setters narrow this down, forEachBand() visits all three bands.
    shows2p4GHz_ = shows5GHz_ = showsSubGHz_ = true;
    // The buffers must have their full size before the textures are made from them below; the
    // zeros make both textures start fully transparent.
    fillPixels_.assign(kPixelBufferSize, 0);
    persistencePixels_.assign(kPixelBufferSize, 0);

    // Only a starting position: placeDensitySprites() sets anchor, position and scale again on
    // each update in which the sprite has a visible placement.
    const Vec2 centre(getContentSize().width / 2.0f, getContentSize().height / 2.0f);
    if (Texture2D* texture = makeDensityTexture(fillPixels_, false)) {
        fillSprite_ = Sprite::createWithTexture(texture);
    }
    if (Texture2D* texture = makeDensityTexture(persistencePixels_, true)) {
        persistenceSprite_ = Sprite::createWithTexture(texture);
    }
    for (Sprite* sprite : {fillSprite_.get(), persistenceSprite_.get()}) {
        if (sprite) {
            sprite->setPosition(centre);
            addChild(sprite, kDensitySpriteZ);
        }
    }

    FileUtils* files = FileUtils::getInstance();
    const std::string vertexPath = files->fullPathForFilename("shaders/WaterfallShader.vsh");
    const std::string fragmentPath = files->fullPathForFilename("shaders/WaterfallShader.fsh");
    // Without both shader files and the persistence sprite the program state stays null. Other
    // methods test for that: the fill sprite then draws itself, and draw() sets no uniforms.
    if (!vertexPath.empty() && !fragmentPath.empty() && persistenceSprite_) {
        densityProgramState_ = RefPtr<backend::ProgramState>::adopt(new backend::ProgramState(
            files->getStringFromFile(vertexPath), files->getStringFromFile(fragmentPath)));
        if (densityProgramState_) {
            mvpMatrixLocation_ = densityProgramState_->getUniformLocation("u_MVPMatrix");
            textureLocation_ = densityProgramState_->getUniformLocation("u_texture");
            textureSizeLocation_ = densityProgramState_->getUniformLocation("textureSize");
            fillTextureLocation_ = densityProgramState_->getUniformLocation("u_fillTexture");
            fillColorLocation_ = densityProgramState_->getUniformLocation("u_fillColor");
            // The texture size is constant, so this uniform is set once here. The matrix, textures
            // and fill colour are set anew in each draw().
            const float size[2] = {static_cast<float>(kTextureWidth), static_cast<float>(kTextureHeight)};
            densityProgramState_->setUniform(textureSizeLocation_, size, sizeof(size));
            persistenceSprite_->setProgramState(densityProgramState_.get());
        }
    }

    // At z 0 the trace node is visited after the layer's own draw(), so lines rebuilt there appear
    // in the same frame, above the density sprites and under the full scissor.
    traceNode_ = DrawNode::create(2.0f);
    if (traceNode_)
        addChild(traceNode_.get(), 0);

    scheduleUpdate();
    return true;
}

void RssiLayer::update(float dt) {
    Layer::update(dt);
    // Placement reads the used texture parts as the previous paint left them, because
    // processSpectrumData() below may set new ones.
    placeDensitySprites();

    if (fillSprite_ && persistenceSprite_) {
        // Bit 0 is the heat map, as found by the last redrawTraces(). The mask starts at 0, so the
        // sprites are detached until a redraw has seen a heat map slot. The RefPtr members keep
        // them alive while they have no parent, so they can be added again.
        if (waveKindMask_ & 1u) {
            if (!fillSprite_->getParent())
                addChild(fillSprite_.get(), kDensitySpriteZ);
            if (!persistenceSprite_->getParent())
                addChild(persistenceSprite_.get(), kDensitySpriteZ);
        } else {
            fillSprite_->removeFromParentAndCleanup(true);
            persistenceSprite_->removeFromParentAndCleanup(true);
        }
    }

    AppState& state = *AppState::getInstance();
    // The guard holds the lock until update() returns, so the records stay locked through both
    // sweep processing and texture upload.
    SpinLockGuard lock(state.measurementDataLock);
    processSpectrumData();
}

void RssiLayer::placeDensitySprites() {
    // Starts true when at least one sprite exists, and one invisible placement below turns it
    // false. visit() then neither lowers the clip top nor builds strips, so a stale
    // densityPlacement_ is not used.
    densityPlaced_ = fillSprite_ != nullptr || persistenceSprite_ != nullptr;
    const AppState& state = *AppState::getInstance();
    const HardwareInfo& info = state.hardwareInfo;
    DensityMap::PlacementInput in;
    in.width = getContentSize().width;
    in.height = getContentSize().height;
    in.low = state.displayRangeLow;
    in.high = state.displayRangeHigh;
    // The last band set wins; with none the map spans the layer's height.
    in.bandMin = in.low;
    in.bandMax = in.high;
    forEachBand(shows2p4GHz_, shows5GHz_, showsSubGHz_, [&](const BandView& band) {
        const DbmRange& range = bandRange(info, band.slot);
        in.bandMin = range.minimum;
        in.bandMax = range.maximum;
    });

    for (Sprite* sprite : {fillSprite_.get(), persistenceSprite_.get()}) {
        if (!sprite)
            continue;
        Texture2D* texture = sprite->getTexture();
        in.textureWidth = texture->getContentSize().width;
        in.textureHeight = texture->getContentSize().height;
        in.spriteWidth = sprite->getContentSize().width;
        in.spriteHeight = sprite->getContentSize().height;
        in.usedS = texture->getMaxS();
        in.usedT = texture->getMaxT();
        const DensityMap::Placement p = DensityMap::place(in);
        if (!p.visible) {
            // This opacity also matters for a fill sprite that is not drawn itself: draw() passes
            // its displayed opacity to the density program as the alpha of the fill colour.
            sprite->setOpacity(0);
            densityPlaced_ = false;
            continue;
        }
        sprite->setAnchorPoint(Vec2(p.anchorX, p.anchorY));
        sprite->setPosition(p.x, p.y);
        sprite->setScale(p.scaleX, p.scaleY);
        // The density program puts out premultiplied colour (both maps composed).
        const bool composes = sprite == persistenceSprite_ && densityProgramState_;
        sprite->setBlendFunc(composes ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED);
        if (sprite == fillSprite_)
            sprite->setVisible(!densityProgramState_);
        // A product for which modelLayout() returns null counts as not hidden.
        const ModelLayout* layout = modelLayout(info.product);
        const bool hidden = sprite == persistenceSprite_ && layout != nullptr && layout->persistenceHidden;
        sprite->setOpacity(hidden ? 0 : 255);
        // Both textures have the same size and used part: one placement serves both.
        densityPlacement_ = in;
    }
}

void RssiLayer::processSpectrumData() {
    const AppState& state = *AppState::getInstance();
    const SpectrumSettings& settings = state.spectrumSettings;
    forEachBand(shows2p4GHz_, shows5GHz_, showsSubGHz_, [&](const BandView& band) {
        SpectrumTraces::Windows windows;
        windows.holdTime = settings.holdTime;
        windows.decayAmount = settings.decayAmount;
        windows.averageAmount = settings.averageAmount;
        // The sweep time is looked up per band, while the hold, decay and average settings are
        // shared by the bands.
        windows.sweepSeconds = state.hardwareInfo.sweepSeconds[band.slot];
        SpectrumTraces::processNewSweep(*band.record, windows);
        // rebuildDensity() dereferences both sprites without a test, so this condition is its
        // precondition.
        if (fillSprite_ && persistenceSprite_ && band.record->densityNeedsRebuild)
            rebuildDensity(*band.record);
    });
}

// Has DensityMap paint the record into the two pixel buffers, updates the record of which texels
// may be non-zero, then uploads the part that can have changed. A result other than Cleared or
// Painted leaves both the bookkeeping and the textures as they were. Both sprites must exist.
void RssiLayer::rebuildDensity(SpectrumRecord& record) {
    DensityMap::Buffers buffers;
    buffers.fill = fillPixels_.data();
    buffers.persistence = persistencePixels_.data();
    buffers.bytes = kPixelBufferSize;
    buffers.textureWidth = kTextureWidth;
    buffers.textureHeight = kTextureHeight;
    const int32_t scheme = AppState::getInstance()->spectrumSettings.colorSchemeSelection;
    const int columns = record.densityColumns, rows = record.densityRows;

    int32_t contentRows = 0;
    const DensityMap::Result result = DensityMap::rebuild(record, scheme, buffers, &contentRows);
    // Texture rows from densityRowsInUse_ up hold nothing, and neither do the painted rows from
    // contentRows up: rows above both need no upload.
    const int uploadRows = std::min(rows, std::max(contentRows, densityRowsInUse_));
    // uploadRows has to be computed before this branch, which overwrites densityRowsInUse_. With
    // 200 rows painted, 80 of them with content and 120 in use before, min(200, max(80, 120))
    // gives 120 rows. Computed from the new value it would be 80, and rows 80 to 119 of the
    // texture would keep the old picture.
    if (result == DensityMap::Result::Cleared) {
        densityRowsInUse_ = 0;
        paintedColumns_ = 0;
        paintedRows_ = 0;
        densityColumnTops_.clear();
    } else if (result == DensityMap::Result::Painted) {
        // Texels outside this paint keep what an earlier, larger one left there.
        const bool coversEarlier = columns >= paintedColumns_ && rows >= paintedRows_;
        // The column tops describe this paint alone, so they are valid only if it covers whatever
        // was painted since the last clear.
        if (coversEarlier)
            densityColumnTops_ = DensityMap::columnTops(buffers, columns, contentRows);
        else
            densityColumnTops_.clear();
        // If 400 columns were painted earlier and now only 300, columns 300 to 399 keep their old
        // texels. The old row count must then still be covered, so 80 new rows after 120 leave 120
        // in use.
        densityRowsInUse_ = coversEarlier ? contentRows : std::max(contentRows, densityRowsInUse_);
        // The extents only grow until a Cleared result resets them. After one large paint, smaller
        // ones therefore keep counting as partial, however many follow.
        paintedColumns_ = std::max(paintedColumns_, columns);
        paintedRows_ = std::max(paintedRows_, rows);
    }
    const std::pair<Sprite*, const std::vector<uint8_t>*> targets[] = {
        {fillSprite_.get(), &fillPixels_}, {persistenceSprite_.get(), &persistencePixels_}};
    for (const auto& [sprite, pixels] : targets) {
        Texture2D* texture = sprite->getTexture();
        if (result == DensityMap::Result::Cleared) {
            texture->updateWithData(pixels->data(), 0, 0, kTextureWidth, kTextureHeight);
            // An empty used part reaches DensityMap::place() through usedS and usedT at the next
            // update.
            texture->setMaxS(0.0f);
            texture->setMaxT(0.0f);
        } else if (result == DensityMap::Result::Painted) {
            if (uploadRows > 0)
                texture->updateWithData(pixels->data(), 0, 0, columns, uploadRows);
            // The fraction of the texture that this paint uses: 256 columns of a content width of
            // 512 give 0.5.
            texture->setMaxS(static_cast<float>(columns) / texture->getContentSize().width);
            // Uses rows and not uploadRows, because the plot's vertical scale covers the painted
            // rows whether or not the upper ones hold anything.
            texture->setMaxT(static_cast<float>(rows) / texture->getContentSize().height);
        }
    }
}

void RssiLayer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // The density sprites (the children below z 0) are queued by now: what follows is clipped to
    // the whole layer again.
    densityDoneCommand_.init(getGlobalZOrder());
    // The callback runs when the renderer executes its queue, after this method has returned. The
    // command is a member because the renderer keeps a pointer to it until then.
    densityDoneCommand_.func = [this] { onAfterDensityScissor(); };
    renderer->addCommand(&densityDoneCommand_);
    Layer::draw(renderer, transform, flags);
    AppState& state = *AppState::getInstance();
    SpinLockGuard lock(state.measurementDataLock);
    redrawTraces();
    if (densityProgramState_ && persistenceSprite_) {
        // The sprite's draw is queued but not yet executed, so textures and uniforms set here
        // still apply to it in this frame.
        densityProgramState_->setTexture(textureLocation_, 0,
                                         persistenceSprite_->getTexture()->getBackendTexture());
        // The projection alone is enough: the renderer has already applied the model-view
        // transform to sprite vertices when it batches them.
        const Mat4& projection =
            Director::getInstance()->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
        densityProgramState_->setUniform(mvpMatrixLocation_, projection.m, sizeof(projection.m));
        if (fillSprite_) {
            densityProgramState_->setTexture(fillTextureLocation_, 1,
                                             fillSprite_->getTexture()->getBackendTexture());
            // Displayed values include what parents cascade down. Bytes become fractions, so 51 is
            // passed as 0.2.
            const Color3B& tint = fillSprite_->getDisplayedColor();
            const float fillColor[4] = {tint.r / 255.0f, tint.g / 255.0f, tint.b / 255.0f,
                                        fillSprite_->getDisplayedOpacity() / 255.0f};
            densityProgramState_->setUniform(fillColorLocation_, fillColor, sizeof(fillColor));
        }
    }
}

// Compares the settings with those of the last redraw, refreshes the kind mask if they differ,
// then rebuilds lines and markers for each band that is dirty. It reads records that sweeps
// modify, so the caller must hold the measurement lock, as draw() does.
void RssiLayer::redrawTraces() {
    AppState& state = *AppState::getInstance();
    const SpectrumSettings& settings = state.spectrumSettings;
    const float low = state.displayRangeLow;
    const float high = state.displayRangeHigh;

    // NaN compares unequal to any number, so the initial range counts as changed whatever AppState
    // holds.
    bool changed = low != drawnRangeLow_ || high != drawnRangeHigh_ ||
                   state.commonSettings.traceStyle != drawnTraceStyle_;
    for (std::size_t slot = 0; slot < drawnWaveTypes_.size(); ++slot)
        changed = changed || settings.waveTypes[slot] != drawnWaveTypes_[slot];
    if (changed) {
        // The mask is rebuilt from nothing, so a kind no longer in a slot loses its bit. A heat
        // map with kinds 1 and 3 gives 1 + 2 + 8 = 11; values outside the known kinds add no bit.
        waveKindMask_ = 0;
        for (std::size_t slot = 0; slot < drawnWaveTypes_.size(); ++slot) {
            const uint8_t kind = settings.waveTypes[slot];
            if (kind == static_cast<uint8_t>(WaveType::HeatMap))
                waveKindMask_ |= 1u;
            else if (kind >= static_cast<uint8_t>(WaveType::Raw) &&
                     kind <= static_cast<uint8_t>(WaveType::MinHold))
                waveKindMask_ |= static_cast<uint8_t>(1u << kind);
            drawnWaveTypes_[slot] = kind;
        }
        drawnTraceStyle_ = state.commonSettings.traceStyle;
        drawnRangeLow_ = low;
        drawnRangeHigh_ = high;
    }

    const float width = getContentSize().width;
    const float height = getContentSize().height;
    // Together these give y = (value - low) * height / (high - low). For a height of 300 and a
    // range of -100 to 0, yScale is 3 and yShift is -300, so a value of -40 lands at -120 + 300 =
    // 180.
    const float yScale = height / (high - low);
    const float yShift = low * yScale;
    // An empty or unknown display range has no scale: nothing can be placed on it.
    const bool scaled = std::isfinite(yScale) && std::isfinite(yShift);

    forEachBand(shows2p4GHz_, shows5GHz_, showsSubGHz_, [&](const BandView& band) {
        SpectrumRecord& record = *band.record;
        const int32_t length = std::min(record.traceLength, record.pointCount());
        // The trace node and marker list are shared by the bands, and each redrawn band clears the
        // node and takes markers from the front again. The picture is therefore that of the last
        // band redrawn, which is why one band should be set at a time.
        if (record.peaksDirty || changed) {
            if (traceNode_)
                traceNode_->clear();
            std::size_t used = 0;
            if (length >= 2 && scaled) {
                // Dividing by length - 1 puts the last point on the right edge: a width of 500
                // with 101 points gives steps of 5. The length test above rules out a zero
                // divisor.
                const float xStep = width / static_cast<float>(length - 1);
                std::vector<Vec2> points(static_cast<std::size_t>(length));
                for (WaveType kind : wave_type::kDrawOrder) {
                    // Testing the mask rather than the slots draws a kind once even if several
                    // slots hold it, and in kDrawOrder rather than slot order.
                    if (!(waveKindMask_ & (1u << static_cast<unsigned>(kind))))
                        continue;
                    const std::vector<float>& trace = record.traces[wave_type::traceIndex(kind)];
                    for (int32_t i = 0; i < length; ++i)
                        points[i] = Vec2(static_cast<float>(i) * xStep, trace[i] * yScale - yShift);
                    const Color3B colour = traceColour(settings, kind);
                    if (traceNode_) {
                        // Style 0 draws an open line through the points; any other value draws
                        // dots.
                        if (state.commonSettings.traceStyle != 0)
                            traceNode_->drawPoints(points.data(), static_cast<unsigned>(length),
                                                   kTraceDotSize, Color4F(colour, 1.0f));
                        else
                            traceNode_->drawPoly(points.data(), static_cast<unsigned>(length), false,
                                                 Color4F(colour, 1.0f));
                    }
                    const std::size_t table = wave_type::tableIndex(kind);
                    // The peaks lie in one flat array with kPeaksPerTable entries per kind.
                    // Clamping the count keeps a large setting from running into the next kind's
                    // entries.
                    const std::size_t count =
                        std::min<std::size_t>(settings.peakCounts[table], SpectrumTraces::kPeaksPerTable);
                    const bool pinned = settings.peakTrace == static_cast<uint8_t>(kind);
                    // The returned count is the starting position for the next kind, so the kinds
                    // take consecutive markers and do not overwrite each other's.
                    used = placePeakMarkers(&record.peaks[table * SpectrumTraces::kPeaksPerTable], count,
                                            used, colour, pinned, xStep, yScale, yShift);
                }
                // Cleared only after a real redraw. With too few points or no usable scale a dirty
                // record stays dirty and is tried again in the next frame.
                record.peaksDirty = false;
            }
            // If nothing could be drawn, used is still 0 and this removes the markers of the
            // earlier picture.
            removeSurplusMarkers(used);
        }

        const CursorSettings& cursors = state.cursorSettings;
        // Outside the redraw condition, so the values follow a moved cursor even when the traces
        // themselves are unchanged.
        if (length >= 2 && scaled && cursors.cursorsOn && cursors.verticalOn)
            SpectrumTraces::writeCursorTraceValues(record, cursors.positions[0], cursors.positions[1], yScale,
                                                   yShift, state.cursorTraceValues);
    });
}

std::size_t RssiLayer::placePeakMarkers(const PeakMarker* table, std::size_t count, std::size_t firstMarker,
                                        const Color3B& colour, bool pinned, float xStep, float yScale,
                                        float yShift) {
    const float height = getContentSize().height;
    std::size_t used = firstMarker;
    for (std::size_t k = 0; k < count; ++k) {
        const PeakMarker& peak = table[k];
        // A negative index means the entry holds no peak. Later entries are still examined, and no
        // marker is used up.
        if (peak.index < 0)
            continue;
        // used never exceeds the list's size here, so a newly created marker is appended at
        // exactly position used.
        Sprite* marker = used < peakMarkers_.size() ? peakMarkers_.at(used) : createPeakMarker();
        if (!marker)
            break;  // no marker image: the peaks go unmarked
        marker->setColor(colour);
        const float x = static_cast<float>(peak.index) * xStep;
        const float y = peak.value * yScale - yShift;
        // The bounding box includes the marker's scale. In a layer 300 high, a marker 20 high on a
        // peak at 285 would reach 305, so it is attached to the top edge instead. Pinned kinds are
        // put there at any level.
        if (pinned || marker->getBoundingBox().size.height + y >= height) {
            marker->setAnchorPoint(Vec2(0.5f, 1.0f));  // hangs from the top edge above its peak
            marker->setPosition(x, height);
        } else {
            marker->setAnchorPoint(Vec2(0.5f, 0.0f));  // stands on its peak
            marker->setPosition(x, y);
        }
        ++used;
    }
    return used;
}

// The new marker joins both the children and peakMarkers_, and the two must stay in step. Scale is
// set only here; placePeakMarkers() sets colour, anchor and position on each use.
Sprite* RssiLayer::createPeakMarker() {
    Sprite* marker = Sprite::create("PeakIcon.png");
    if (!marker)
        return nullptr;
    marker->setAnchorPoint(Vec2(0.5f, 0.0f));
    marker->setScale(kPeakMarkerScale);
    addChild(marker);
    peakMarkers_.pushBack(marker);
    return marker;
}

void RssiLayer::removeSurplusMarkers(std::size_t used) {
    while (peakMarkers_.size() > used) {
        // Detach before popping: the list's reference keeps the marker alive during this call.
        peakMarkers_.back()->removeFromParentAndCleanup(true);
        peakMarkers_.popBack();
    }
}

// Works out how far up the density content reaches, gives the sprites their clip strips, and
// queues scissor commands around the normal traversal. The order in the queue is content clip,
// density sprites, full box from draw(), remaining children, scissor off.
void RssiLayer::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // Returning before anything is queued keeps the commands that switch the scissor on and off
    // paired.
    if (!isVisible())
        return;
    // From the sprites as placed and the textures as they are now (update placed the sprites
    // before it painted the frame's counts).
    densityClipTop_ = getContentSize().height;
    if (densityPlaced_)
        densityClipTop_ =
            std::min(densityClipTop_, DensityMap::contentTop(densityPlacement_, densityRowsInUse_));
    std::vector<Rect> strips;
    // Strips and scissor rectangles start from the layer's own position, without any parent
    // transform, so both share one coordinate system.
    if (clipsDensity_ && densityPlaced_) {
        for (const DensityMap::Strip& s : DensityMap::contentStrips(densityPlacement_, densityColumnTops_,
                                                                    kDensityStripWidth, getPositionX())) {
            // A point above the bound, as for the scissor below.
            strips.emplace_back(getPositionX() + s.x0, getPositionY(), s.x1 - s.x0, s.top + 1.0f);
        }
    }
    // The list is handed over even when empty, so strips from an earlier frame do not stay in
    // force once clipping is off.
    for (Sprite* sprite : {fillSprite_.get(), persistenceSprite_.get()}) {
        if (sprite)
            sprite->setClipRects(strips);
    }
    // Begin and end use the layer's global z order, which keeps them in queue order around
    // children with the same value. A child given another global z order would be sorted out of
    // this bracket.
    beginScissorCommand_.init(getGlobalZOrder());
    beginScissorCommand_.func = [this] { onBeforeVisitScissor(); };
    renderer->addCommand(&beginScissorCommand_);
    Layer::visit(renderer, parentTransform, parentFlags);
    endScissorCommand_.init(getGlobalZOrder());
    endScissorCommand_.func = [this] { onAfterVisitScissor(); };
    renderer->addCommand(&endScissorCommand_);
}

// Runs at execution time, after the whole visit, so it reads the bound from densityClipTop_. With
// a layer height of 300, a clip top of 120 gives 121, and one of 300 stays at 300.
void RssiLayer::onBeforeVisitScissor() {
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->setScissorTest(true);
    // A point above the bound, so that rounding to whole pixels never cuts a fragment below it.
    const float height = clipsDensity_
                             ? std::max(0.0f, std::min(getContentSize().height, densityClipTop_ + 1.0f))
                             : getContentSize().height;
    renderer->setScissorRect(getPositionX(), getPositionY(), getContentSize().width, height);
}

// Changes only the rectangle and leaves the test on, so traces and markers are still cut at the
// layer's box.
void RssiLayer::onAfterDensityScissor() {
    Director::getInstance()->getRenderer()->setScissorRect(getPositionX(), getPositionY(),
                                                           getContentSize().width, getContentSize().height);
}

// The scissor is renderer-wide state; left on, it would also cut whatever is drawn after this
// layer.
void RssiLayer::onAfterVisitScissor() {
    Director::getInstance()->getRenderer()->setScissorTest(false);
}
