#include "display/DensityMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "display/ColorRamp.h"

uint8_t DensityMap::persistenceAlpha(uint16_t hits) {
    if (hits == 0)
        return 0;
    if (hits >= kSaturatingHits)
        return 255;
    // Double precision throughout; 0.35 enters as the float nearest to it
    // (0.3499999940395355), which is what puts one hit at 89 rather than 89.25.
    const double alpha = (static_cast<double>(hits - 1) * 0.65 / 19.0 + static_cast<double>(0.35f)) * 255.0;
    return static_cast<uint8_t>(alpha);
}

std::size_t DensityMap::rampEntry(uint16_t count, std::size_t rows) {
    if (rows == 0)
        return 0;
    if (count >= kSaturatingHits)
        return rows - 1;
    return static_cast<std::size_t>(count - 1) * ((rows - 1) / 19);
}

void DensityMap::cumulate(uint16_t* counts, std::size_t rows, std::size_t columns) {
    // Row by row from the top down, so that each pass runs along memory.
    for (std::size_t r = rows > 0 ? rows - 1 : 0; r-- > 0;) {
        uint16_t* row = counts + r * columns;
        const uint16_t* above = row + columns;
        for (std::size_t c = 0; c < columns; ++c)
            row[c] = static_cast<uint16_t>(row[c] + above[c]);
    }
}

DensityMap::Result DensityMap::rebuild(SpectrumRecord& record, int32_t scheme, const Buffers& buffers,
                                       int32_t* rowsWithContent) {
    record.densityNeedsRebuild = false;

    const std::size_t rows = record.densityRows > 0 ? static_cast<std::size_t>(record.densityRows) : 0;
    const std::size_t columns =
        record.densityColumns > 0 ? static_cast<std::size_t>(record.densityColumns) : 0;
    if (rows == 0 || columns == 0) {
        const std::size_t whole = static_cast<std::size_t>(std::max(buffers.textureWidth, 0)) *
                                  static_cast<std::size_t>(std::max(buffers.textureHeight, 0)) * 4;
        const std::size_t bytes = whole < buffers.bytes ? whole : buffers.bytes;
        std::memset(buffers.fill, 0, bytes);
        std::memset(buffers.persistence, 0, bytes);
        return Result::Cleared;
    }
    // The buffers bound the cells, and the textures bound each dimension: 1024 x 128
    // cells would fit the buffers but not a 512-texel-wide texture.
    const std::size_t cells = rows * columns;
    if (cells * 4 > buffers.bytes || columns > static_cast<std::size_t>(std::max(buffers.textureWidth, 0)) ||
        rows > static_cast<std::size_t>(std::max(buffers.textureHeight, 0)) ||
        record.densityCounts.size() < cells)
        return Result::Unchanged;

    uint16_t* counts = record.densityCounts.data();
    if (record.densityNeedsRedraw)
        record.densityNeedsRedraw = false;  // cumulative already
    else
        cumulate(counts, rows, columns);

    // Every texel depends on a count through one of kSaturatingHits + 1 values, so the texels
    // are looked up: the fill's by the cumulative count (its colour, translucent), the
    // persistence's by the cumulative count (the same colour) and the cell's own count (alpha).
    constexpr std::size_t kValues = kSaturatingHits + 1;
    const ColorRamp ramp = ColorRamp::forDensity(scheme, static_cast<uint32_t>(rows));
    const uint8_t* colours = ramp.data();
    uint32_t fillOf[kValues];
    uint32_t persistenceOf[kValues][kValues];  // [cumulative][own]
    for (uint16_t n = 0; n < kValues; ++n) {
        uint8_t texel[4] = {0, 0, 0, 0};
        if (n != 0) {
            const uint8_t* rgb = colours + 3 * rampEntry(n, rows);
            texel[0] = rgb[0];
            texel[1] = rgb[1];
            texel[2] = rgb[2];
            texel[3] = kFillAlpha;
        }
        std::memcpy(&fillOf[n], texel, 4);
        for (uint16_t own = 0; own < kValues; ++own) {
            texel[3] = persistenceAlpha(own);
            std::memcpy(&persistenceOf[n][own], texel, 4);
        }
    }
    auto clamp = [](uint16_t n) -> std::size_t { return n < kSaturatingHits ? n : kSaturatingHits; };

    // Above the highest row with a count every cumulative count is zero, and so is every texel:
    // those rows are cleared in one go. The highest row's counts are its own, so it has content,
    // and every row below it has the fill.
    std::size_t top = rows;
    while (top > 0) {
        const uint16_t* row = counts + (top - 1) * columns;
        if (std::any_of(row, row + columns, [](uint16_t n) { return n != 0; }))
            break;
        --top;
    }
    std::memset(buffers.fill + 4 * top * columns, 0, 4 * (rows - top) * columns);
    std::memset(buffers.persistence + 4 * top * columns, 0, 4 * (rows - top) * columns);

    // A cell's own count is the difference to the cumulative count of the cell above (exact in
    // wrapping 16-bit arithmetic), so a repaint shows the same picture as the rebuild before it.
    // One loop per kind of row, so that the inner loop carries no test of its own.
    auto paintRow = [&](std::size_t r, auto ownOf) {
        const uint16_t* row = counts + r * columns;
        uint8_t* fill = buffers.fill + 4 * r * columns;
        uint8_t* persistence = buffers.persistence + 4 * r * columns;
        for (std::size_t c = 0; c < columns; ++c) {
            const std::size_t n = clamp(row[c]);
            std::memcpy(fill + 4 * c, &fillOf[n], 4);
            std::memcpy(persistence + 4 * c, &persistenceOf[n][clamp(ownOf(row, c))], 4);
        }
    };
    for (std::size_t r = top; r-- > 0;) {
        if (r + 1 == rows) {
            paintRow(r, [](const uint16_t* row, std::size_t c) { return row[c]; });
        } else {
            const uint16_t* above = counts + (r + 1) * columns;
            paintRow(r, [above](const uint16_t* row, std::size_t c) {
                return static_cast<uint16_t>(row[c] - above[c]);
            });
        }
    }
    const std::size_t contentRows = top;  // one past the highest row with a texel that is not zero
    if (rowsWithContent != nullptr)
        *rowsWithContent = static_cast<int32_t>(contentRows);
    return Result::Painted;
}

DensityMap::Placement DensityMap::place(const PlacementInput& in) {
    Placement out;
    if (in.usedS == 0.0f && in.usedT == 0.0f)
        return out;
    const float range = in.high - in.low;
    const float usedWidth = (in.usedS - 1.0f / in.textureWidth) * in.spriteWidth;
    const float usedHeight = (in.usedT - 1.0f / in.textureHeight) * in.spriteHeight;
    if (range == 0.0f || usedWidth == 0.0f || usedHeight == 0.0f)
        return out;
    out.anchorX = 0.5f * in.usedS;
    out.anchorY = 1.0f - 0.5f / in.textureHeight;
    out.x = in.width / 2.0f;
    out.y = (in.bandMin - in.low) * in.height / range;
    out.scaleX = in.width / usedWidth;
    out.scaleY = -(in.height * (in.bandMax - in.bandMin) / range) / usedHeight;
    out.visible = std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.scaleX) &&
                  std::isfinite(out.scaleY);
    return out;
}

std::vector<int32_t> DensityMap::columnTops(const Buffers& buffers, int32_t columns,
                                            int32_t rowsWithContent) {
    std::vector<int32_t> tops(static_cast<std::size_t>(std::max(columns, 0)), 0);
    if (columns <= 0 || rowsWithContent <= 0 ||
        static_cast<std::size_t>(columns) * static_cast<std::size_t>(rowsWithContent) * 4 > buffers.bytes)
        return tops;
    // From the top down, so that most columns are settled within a few rows of the highest hit.
    std::size_t open = tops.size();
    for (int32_t r = rowsWithContent; r-- > 0 && open > 0;) {
        const std::size_t start = static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) * 4;
        const uint8_t* fill = buffers.fill + start;
        const uint8_t* persistence = buffers.persistence + start;
        for (std::size_t c = 0; c < tops.size(); ++c) {
            if (tops[c] != 0)
                continue;
            uint32_t a = 0, b = 0;
            std::memcpy(&a, fill + 4 * c, 4);
            std::memcpy(&b, persistence + 4 * c, 4);
            if ((a | b) != 0) {
                tops[c] = r + 1;
                --open;
            }
        }
    }
    return tops;
}

std::vector<DensityMap::Strip> DensityMap::contentStrips(const PlacementInput& in,
                                                         const std::vector<int32_t>& columnTops,
                                                         float stripWidth, float originX) {
    std::vector<Strip> strips;
    const float usedColumns = std::round(in.usedS * in.textureWidth);
    if (!(stripWidth > 0.0f) || !(usedColumns >= 2.0f) ||
        columnTops.size() != static_cast<std::size_t>(usedColumns) || !(in.width > 0.0f) ||
        !std::isfinite(in.width) || !std::isfinite(originX) || contentTop(in, 0) == in.height)
        return strips;
    const float spacing = in.width / (usedColumns - 1.0f);  // between texel centres
    const int32_t last = static_cast<int32_t>(columnTops.size()) - 1;
    float x0 = 0.0f;
    while (x0 < in.width) {
        float x1 = (std::floor((x0 + originX) / stripWidth) + 1.0f) * stripWidth - originX;
        if (!(x1 > x0))  // a width too small against the origin to step
            return {};
        x1 = std::min(x1, in.width);
        // A pixel of the strip samples texels whose centres lie less than one spacing away (the
        // fill's linear filter); one more column on each side for the rounding of the edges.
        const int32_t from = std::max(0, static_cast<int32_t>(std::floor(x0 / spacing)) - 2);
        const int32_t to = std::min(last, static_cast<int32_t>(std::ceil(x1 / spacing)) + 2);
        int32_t emptyFrom = 0;
        for (int32_t c = from; c <= to; ++c)
            emptyFrom = std::max(emptyFrom, columnTops[static_cast<std::size_t>(c)]);
        strips.push_back(Strip{x0, x1, std::min(in.height, contentTop(in, emptyFrom))});
        x0 = x1;
    }
    return strips;
}

float DensityMap::contentTop(const PlacementInput& in, int32_t emptyFrom) {
    const float usedRows = std::round(in.usedT * in.textureHeight);
    const float range = in.high - in.low;
    const float band = in.bandMax - in.bandMin;
    if (!(usedRows >= 2.0f) || !(range > 0.0f) || !(band > 0.0f) || !std::isfinite(range) ||
        !std::isfinite(band) || !std::isfinite(in.height))
        return in.height;
    const float rowHeight = band / (usedRows - 1.0f) * in.height / range;
    const float top = (in.bandMin - in.low) * in.height / range + static_cast<float>(emptyFrom) * rowHeight;
    return std::isfinite(top) ? top : in.height;
}
