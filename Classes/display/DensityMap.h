#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/SpectrumRecord.h"

// The density heat map of the spectrum plot: how a band's hit counts
// (SpectrumRecord::densityCounts, row 0 the band's lowest level) become the pixels
// of two textures, and where the textures' sprites go so that every texel sits on
// the trace point of its column and level.
//
// The fill texture paints, translucently, every level up to the highest one each
// point reached in the window, coloured by how many sweeps reached it (cumulative
// counts). The persistence texture shows the same colours only where sweeps landed,
// more opaque the more often (the cell's own count).
class DensityMap {
  public:
    static constexpr uint16_t kSaturatingHits = 20;  // this many or more: last colour, opaque
    static constexpr uint8_t kFillAlpha = 85;

    // Persistence alpha of a cell hit `hits` times: 0 for none, 89 for one rising
    // to 246 for 19, 255 for 20 or more.
    static uint8_t persistenceAlpha(uint16_t hits);

    // Ramp entry of a cumulative count >= 1 on a ramp of `rows` entries: 19 even
    // steps (entries 0, 13, ..., 234 for 256 rows), then the last entry from 20 on.
    static std::size_t rampEntry(uint16_t count, std::size_t rows);

    // In place: each cell becomes its own count plus all counts above it in its
    // column (16-bit sums that wrap).
    static void cumulate(uint16_t* counts, std::size_t rows, std::size_t columns);

    // The two pixel buffers (RGBA8888) and the size of the textures they fill.
    struct Buffers {
        uint8_t* fill = nullptr;
        uint8_t* persistence = nullptr;
        std::size_t bytes = 0;  // each buffer's size
        int32_t textureWidth = 0;
        int32_t textureHeight = 0;
    };
    enum class Result {
        Cleared,    // no counts: both buffers zeroed over the whole texture
        Unchanged,  // the counts do not fit the buffers or the textures: keep the old picture
        Painted,    // the top-left columns x rows texels of both buffers, packed columns wide
    };

    // Paints the record's counts with the ramp of `scheme` (ColorRamp::forDensity,
    // one entry per row). Unless record.densityNeedsRedraw is set the counts are first
    // made cumulative in place; with it set they already are and the flag is cleared.
    // Clears record.densityNeedsRebuild in every case. When Painted, *rowsWithContent
    // (if given) is one past the highest row with a texel that is not fully zero in
    // either buffer (0 when none is); the fill reaches down from each column's highest
    // hit, so every row below it has content too.
    static Result rebuild(SpectrumRecord& record, int32_t scheme, const Buffers& buffers,
                          int32_t* rowsWithContent = nullptr);

    // Where a density sprite goes in a layer of width x height points so that the
    // centre of texel (column c, row r) lies at x = c x width / (columns - 1) and
    // y = (bandMin + r x (bandMax - bandMin) / (rows - 1) - low) x height / (high - low),
    // exactly on trace point c at that row's level. usedS, usedT: the texture's used
    // fraction (columns / textureWidth, rows / textureHeight). The sprite is flipped
    // (negative y scale) so texture row 0 lies at the bottom.
    struct Placement {
        bool visible = false;  // false: opacity 0 and nothing else changes
        float anchorX = 0.0f, anchorY = 0.0f;
        float x = 0.0f, y = 0.0f;
        float scaleX = 1.0f, scaleY = 1.0f;
    };
    struct PlacementInput {
        float width = 0.0f, height = 0.0f;  // the layer's content size
        float textureWidth = 512.0f, textureHeight = 256.0f;
        float spriteWidth = 512.0f, spriteHeight = 256.0f;  // the sprite's content size
        float usedS = 0.0f, usedT = 0.0f;
        float bandMin = 0.0f, bandMax = 0.0f;  // dBm of row 0 and of the last row
        float low = 0.0f, high = 0.0f;         // dBm at the layer's bottom and top
    };
    // Not visible when nothing is used, when the display range is empty (high equal
    // to low) or when one column or one row is used: those would divide by zero.
    static Placement place(const PlacementInput& in);

    // The height in the layer from which up the placed sprites show nothing when the
    // textures hold only zero texels from row `emptyFrom` up: the centre of that row,
    // where the fill's linear filtering stops reaching the row below. Rows beyond the
    // used ones lie on the same scale. The layer's height (nothing to leave out) when
    // the rows do not climb the layer evenly: an empty, inverted or unknown range or
    // band, or fewer than two used rows.
    static float contentTop(const PlacementInput& in, int32_t emptyFrom);

    // Per column of a paint (`columns` wide, packed), one past the highest of the rows below
    // `rowsWithContent` where a texel of either buffer is not fully zero; 0 for a column with
    // nothing.
    static std::vector<int32_t> columnTops(const Buffers& buffers, int32_t columns, int32_t rowsWithContent);

    // A strip of the layer, x0 to x1 from the bottom up to top (layer points).
    struct Strip {
        float x0 = 0.0f, x1 = 0.0f, top = 0.0f;
    };
    // The layer cut into strips `stripWidth` points wide, their edges where x + originX is a
    // whole number of widths, each reaching up to where the placed sprites show nothing any more
    // over it (contentTop of the highest column whose texel a pixel of the strip can sample,
    // linear filtering included). The sprites drawn only inside the strips give the same
    // pixels for less fill where the map's top edge varies across the plot. Empty (no such
    // bound) when the tops do not match the paint's columns, when contentTop has none, or for a
    // width that is not positive.
    static std::vector<Strip> contentStrips(const PlacementInput& in, const std::vector<int32_t>& columnTops,
                                            float stripWidth, float originX);
};
