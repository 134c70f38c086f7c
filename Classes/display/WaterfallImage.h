#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "core/PeakMarker.h"
#include "core/SweepRecord.h"
#include "display/TimeSpanTable.h"

class ColorRamp;

// The waterfall's picture as data, apart from GL: how the stored sweeps of one band
// become rows of colour-mapped pixels in a set of textures, where the textures' sprites
// go, and which levels along the measurement cursors are the strongest.
//
// Time runs in rows of rowPeriodMs on a grid that starts at the history's start. The
// visible window ends at the play position and reaches one view span back (never
// before the history's start). Row 0 of the first texture is the window's oldest row;
// each texture holds `rows` rows and the next texture continues where it ends. Within
// a row each bin shows the strongest level of the sweeps that fell into it; a gap of
// up to two sweep durations between rows is bridged with copies of the newer row.
class WaterfallImage {
  public:
    static constexpr uint32_t kTextureWidth = 512;  // pixels of every texture row
    static constexpr int64_t kShortestRowPeriodMs = 50;
    // The spans the controls step through bound the span shown.
    static constexpr int64_t kShortestSpanMs = TimeSpanTable::kSpanSeconds.front() * 1000;
    static constexpr int64_t kLongestSpanMs = TimeSpanTable::kSpanSeconds.back() * 1000;
    // Rows the window needs stay near half the plot's height in pixels (one row per two
    // pixels, see rowPeriodFor), so 2,048 rows serve plots up to about 4,000 pixels tall.
    static constexpr uint32_t kPreferredRows = 2048;
    static constexpr uint32_t kMostTextures = 8;

    // Rows per texture and textures: kPreferredRows rows in one texture, or in as many
    // textures of the driver's largest size as make them up when that is smaller. A
    // size below 1 counts as 2,048.
    struct TextureSet {
        uint32_t rows = 0;
        uint32_t count = 0;
    };
    static TextureSet chooseTextureSet(int maxTextureSize);

    // Milliseconds per row for a plot `plotPixels` tall: about one row per two pixels,
    // never below 50 (a plot below one pixel counts as one).
    static int64_t rowPeriodFor(int64_t viewSpanMs, double plotPixels);
    // The span the rows' height on screen is computed from: 60 s to 3 h.
    static int64_t shownSpanFor(int64_t viewSpanMs);

    // start: the oldest row's time, on the row grid; rows: whole rows up to the play
    // position (a row still filling is not shown). rows may be 0 or negative: nothing.
    struct Window {
        int64_t start = 0;
        int64_t rows = 0;
    };
    static Window windowFor(int64_t historyStartMs, int64_t playPositionMs, int64_t viewSpanMs,
                            int64_t rowPeriodMs);

    // ---- Colours -----------------------------------------------------------
    // Every colour of the waterfall, its peak markers and its colour bar comes from a ramp
    // of kRampEntries entries (rampFor); a colour index runs from 0 to kTopColourIndex.
    static constexpr uint32_t kRampEntries = 256;
    static constexpr int kTopColourIndex = static_cast<int>(kRampEntries) - 1;
    static ColorRamp rampFor(int32_t colorScheme);

    // The colour index of a level: -1 (no colour) below low and for NaN, kTopColourIndex at
    // or above high, else the integer part of v x top / (high - low) - low x top / (high - low)
    // in single precision. In the image index k > 0 shows ramp entry k - 1 and index 0
    // nothing; a marker or the colour bar shows ramp entry k itself.
    static int colourIndex(float level, float low, float high);
    // The pixel of each colour index in the image: transparent black for index 0 and where
    // the ramp has no entry k - 1 (a null ramp has none).
    using Palette = std::array<uint32_t, kRampEntries>;
    static Palette palette(const ColorRamp* ramp);
    // The red, green and blue bytes of a ramp entry, the entry clamped to the ramp; black
    // for an empty ramp.
    static std::array<uint8_t, 3> rampColour(const ColorRamp& ramp, int entry);

    struct RepaintInput {
        const std::deque<SweepRecord>* sweeps = nullptr;  // oldest first
        int32_t count = 0;           // bins per row: the band's bin count, at most kTextureWidth
        int32_t lastPaintedBin = 0;  // bins above it are not painted (the band's display point count)
        float sweepSeconds = 0.1f;   // one sweep's duration: bounds the gaps bridged
        float low = 0.0f, high = 0.0f;
        Window window;
        int64_t rowPeriodMs = kShortestRowPeriodMs;
        TextureSet textures;
        const ColorRamp* ramp = nullptr;  // kRampEntries entries
    };
    // What a texture shows after a repaint: the used share of its width and height.
    struct TextureUse {
        float maxS = 0.0f;
        float maxT = 0.0f;
        uint32_t uploadedRows = 0;  // 0: the texture was not uploaded
    };
    // Called once per texture that has rows to show, with `rows` rows of `count`
    // pixels (bytes R, G, B, A; transparent black where there is no data) packed
    // `count` pixels apart.
    using Upload =
        std::function<void(uint32_t texture, const uint32_t* pixels, int32_t count, uint32_t rows)>;
    // Paints the window into `pixels` (at least textures.rows x kTextureWidth) one texture
    // after the other, clearing and converting only the rows inside the window. A window
    // of more rows than the textures hold keeps its newest rows. No sweeps (or no bins):
    // every texture shows nothing.
    static std::vector<TextureUse> repaint(const RepaintInput& in, std::vector<uint32_t>& pixels,
                                           const Upload& upload);

    // Where the sprite of each texture goes in a layer of width x height points so that
    // the newest used row ends at the top edge, older textures follow below, texture row
    // 0 lies lowest and the used columns fill the width. Not visible: nothing used, or
    // no row period yet.
    struct SpritePlacement {
        bool visible = false;
        float anchorX = 0.0f, anchorY = 0.0f;
        float x = 0.0f, y = 0.0f;
        float scaleX = 1.0f, scaleY = 1.0f;
    };
    static std::vector<SpritePlacement> placeSprites(float width, float height, int64_t shownSpanMs,
                                                     int64_t rowPeriodMs, const std::vector<TextureUse>& uses,
                                                     uint32_t textureRows);

    // ---- Peaks along the cursors --------------------------------------------

    static constexpr std::size_t kPeaksPerGroup = 5;
    // AppState::waterfallPeaks: time cursor 0, frequency cursor 0, time cursor 1,
    // frequency cursor 1, five each, highest first. A time cursor's index is a bin, a
    // frequency cursor's the number of sweeps back from the newest.
    using PeakTable = std::array<PeakMarker, 4 * kPeaksPerGroup>;

    struct PeakInput {
        const std::deque<SweepRecord>* sweeps = nullptr;
        int32_t count = 0;
        int32_t displayPoints = 0;  // a frequency cursor finds peaks only on bins below it
        float low = 0.0f, high = 0.0f;
        float width = 0.0f, height = 0.0f;        // the layer's size in points
        std::array<float, 2> frequencyCursors{};  // CursorSettings::positions[0], [1]
        std::array<float, 2> timeCursors{};       // CursorSettings::positions[4], [5]
        int64_t playPositionMs = 0;
        int64_t shownSpanMs = 0;
        int64_t windowStartMs = 0;  // Window::start with the current row period
        int64_t rowPeriodMs = kShortestRowPeriodMs;
    };
    // Empties the table, then fills each group with the five strongest levels at or
    // above low: along a frequency cursor every stored sweep's level at its bin, along a
    // time cursor every bin of the sweeps in its row. Equal levels keep their order.
    static void findPeaks(const PeakInput& in, PeakTable& peaks);

    // The pieces of findPeaks, for searches that reach the same table another way.
    // insertPeak puts a level at or above low into a group of five kept highest first
    // (an equal level goes after the ones already there). frequencyCursorBin gives the
    // bin of frequency cursor 0 or 1, false when that cursor finds no peaks.
    static void insertPeak(PeakMarker* group, int32_t index, float level, float low);
    static bool frequencyCursorBin(const PeakInput& in, std::size_t cursor, std::size_t& bin);
    static void findTimeCursorPeaks(const PeakInput& in, std::size_t cursor, PeakMarker* group);
    // The stored sweeps, first to end - 1, in time cursor 0 or 1's row; false when the
    // cursor has no row. findTimeCursorPeaksIn searches them as findTimeCursorPeaks does.
    static bool timeCursorSweeps(const PeakInput& in, std::size_t cursor, std::size_t& first,
                                 std::size_t& end);
    // The start time of time cursor 0 or 1's row, on the row grid of the window's start;
    // false when the cursor's time is not a finite time the grid can hold.
    static bool timeCursorRowStart(const PeakInput& in, std::size_t cursor, int64_t& rowStartMs);
    static void findTimeCursorPeaksIn(const PeakInput& in, std::size_t first, std::size_t end,
                                      PeakMarker* group);
    // The same search, given the row's strongest level per bin for the first `kept` bins:
    // only the bins whose maximum reaches the fifth strongest maximum can hold one of the five,
    // and the search ends once the fifth reaches the row's strongest.
    static void findTimeCursorPeaksAmong(const PeakInput& in, std::size_t first, std::size_t end,
                                         const float* maxima, std::size_t kept, PeakMarker* group);
    // findTimeCursorPeaksAmong in steps, for a search spread over frames: the bins to read
    // and the level at which it may stop, then the sweeps from `next` on, at most `most` of
    // them (at least one); true when it is done (no sweep left, or the five found reach
    // `top`), `next` being where it goes on otherwise.
    struct RowCandidates {
        std::vector<std::size_t> bins;  // ascending
        float top = 0.0f;
    };
    static RowCandidates timeCursorCandidates(const PeakInput& in, const float* maxima, std::size_t kept);
    static bool searchRowSweeps(const PeakInput& in, const RowCandidates& candidates, std::size_t& next,
                                std::size_t end, std::size_t most, PeakMarker* group);
    static void findFrequencyCursorPeaks(const PeakInput& in, std::size_t bin, PeakMarker* group);

    // The markers of a filled table: the first timeCount entries of each time group and
    // frequencyCount of each frequency group (at most five), at the peak's place in the
    // layer, coloured by ramp entry colourIndex(level).
    struct Marker {
        float x = 0.0f, y = 0.0f;
        int rampEntry = 0;
    };
    static std::vector<Marker> placeMarkers(const PeakInput& in, const PeakTable& peaks, uint32_t timeCount,
                                            uint32_t frequencyCount);
};
