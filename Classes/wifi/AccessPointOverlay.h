#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "math/Rect.h"
#include "math/Vec2.h"

class AccessPoint;
struct SelectedAccessPoint;

// One access point as the overlay drew it, in the overlay's own points (x across the
// plot's frequency span, y up from the plot's bottom edge). The touch handler hit-tests
// these; the picker and the confirm alert show copies of them.
struct AccessPointShape {
    std::array<uint8_t, 6> bssid{};
    std::string ssid;        // the broadcast bytes as they are; empty for a hidden network
    bool isEllipse = false;  // the 802.11b half-ellipse, else a trapezoid open at the bottom
    float centreX = 0;
    float baseY = 0;  // always 0
    float height = 0;
    float bottomWidth = 0;  // for the ellipse its horizontal diameter
    float topWidth = 0;
};

// The pure parts of the access-point overlay (SSIDLayer): where each access point's
// channel span stands, how its fade and level move from frame to frame, its colour, where
// its name goes, what a touch hits, and the picker's rows. No engine node is touched.
class AccessPointOverlay {
  public:
    // The frequency spans the overlay's width stands for, in MHz from their left edges
    // (2,400 MHz and 5,145 MHz).
    static constexpr float k2p4GHzSpanMHz = 100.0f;
    static constexpr float k5GHzSpanMHz = 715.0f;
    // Seconds a new access point takes to fade in, and a rising level to reach its RSSI.
    static constexpr float kFadeSeconds = 3.0f;
    static constexpr float kLevelSeconds = 3.0f;
    // A frame interval longer than this is a pause (a stalled or stopped loop), not time
    // the animation should show all at once.
    static constexpr float kLongestFrameSeconds = 1.0f;
    // Picker titles longer than this many characters keep their head and tail.
    static constexpr std::size_t kTitleLimit = 25;
    static constexpr std::size_t kTitleKeep = 11;

    // Where an access point's shape stands, in MHz from its band's left edge.
    struct Span {
        bool isEllipse = false;
        float centreMHz = 0;
        float bottomMHz = 0;
        float topMHz = 0;
    };

    // The shape of an access point of band 0 or 1; false when it gets none (another band,
    // a 5 GHz width or placement that has no channel block, a channel outside 36..165).
    static bool span(const AccessPoint& ap, Span* out);
    static bool span2p4GHz(const AccessPoint& ap, Span* out);
    static bool span5GHz(const AccessPoint& ap, Span* out);

    // Label font size of an interface-metrics class.
    static float labelFontSize(int32_t deviceClass);

    // The interval one frame's animation moves by: the last update's interval, or no time
    // when no update ran since the last draw or the interval was a pause.
    static float animationInterval(float frameInterval, bool updatedSinceLastDraw);
    // One frame of the fade and the level animation of an access point of the list (the
    // caller holds AppState::accessPointListLock). The level moves towards the RSSI and
    // never beyond it; a NaN RSSI leaves the level where it is. A level that comes closer to
    // the RSSI than settleWithin (dB, the height of one device pixel on the plot) lands on
    // it: a falling level would otherwise creep towards it by invisible amounts for ever.
    static void animate(AccessPoint& ap, float interval, float settleWithin = 0.0f);

    // Height of a level on the plot's amplitude scale: clamped to [low, high] and scaled to
    // the content height; 0 for a NaN level or an empty range.
    static float levelHeight(float level, float low, float high, float contentHeight);

    // RGBA bytes: the trace colour with the highlight off; with it on white for the
    // selected access point and grey for the others; alpha scaled by the fade.
    static std::array<uint8_t, 4> colour(const AccessPoint& ap, bool highlightSelection,
                                         const std::array<uint8_t, 6>& selectedBssid);

    // Centre of a name label of height labelHeight above a shape of height h: on top of
    // the shape, but never out of the top of the content height.
    static cocos2d::Vec2 labelPosition(float x, float labelHeight, float h, float contentHeight);

    // One thing the overlay draws, as its batching sees it: a shape or a name, the box its
    // pixels stay within, and its colour.
    struct Drawn {
        bool isName = false;
        cocos2d::Rect box;
        std::array<uint8_t, 4> rgba{};
    };
    // The batch of each item, given in drawing order (each access point's shape, then its
    // name): shapes go to even batches, names to odd ones, and the batches are drawn in turn,
    // each in one draw. An item goes to the first batch of its kind that comes after every
    // earlier item whose box meets its own, except an opaque shape and an item of its very
    // colour: the picture is then the one the items give drawn one by one. Where two overlap
    // in different colours the later still covers the earlier; an opaque line leaves its own
    // colour whatever was under it, and a glyph of that colour over it changes nothing, so
    // the two may go in either order. With the selection highlighted every access point but
    // the chosen one is grey, so a settled crowd takes a few batches; in trace colours, or
    // while fading in, overlapping ones take a batch each, as before.
    static std::vector<int> batches(const std::vector<Drawn>& items);

    // Whether the point lies in the shape (its open bottom edge included).
    static bool contains(const AccessPointShape& shape, const cocos2d::Vec2& p);
    // The shape indexes a touch at p selects, ascending and each once: those of the labels
    // whose box holds p (each box with the index of its shape), or, only when no label is
    // hit, those of the shapes that hold p.
    static std::vector<std::size_t> candidatesAt(
        const cocos2d::Vec2& p, const std::vector<std::pair<std::size_t, cocos2d::Rect>>& labels,
        const std::vector<AccessPointShape>& shapes);

    // What the overlay shows of a shape's name: the SSID made showable, or the localised
    // hidden-network text.
    static std::string alertName(const AccessPointShape& shape);
    // Row titles of the candidate picker: row 0 the section title, then one row per
    // candidate (its SSID, or its BSSID in brackets for a hidden network), cut in the middle
    // when long; "UNKNOWN" past the candidates.
    static std::string pickerTitle(const std::vector<AccessPointShape>& candidates, unsigned row);
    // Makes a shape the access point the site evaluation describes: its BSSID and at most
    // 32 bytes of its SSID, the rest zero.
    static void choose(const AccessPointShape& shape, SelectedAccessPoint* selected);
};
