#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "math/Vec2.h"

class AccessPoint;

// The labels of a table row (SSIDTableViewCell), named after what the full access-point
// table shows in them; the utilisation table writes its grades into Frequency and Count.
enum class RowLabel : uint8_t { Security, Mode, Ssid, Rssi, Bssid, Channel, Frequency, Count };
// As many as there are labels, Count being the last.
constexpr std::size_t kRowLabelCount = static_cast<std::size_t>(RowLabel::Count) + 1;

// The columns of the two access-point tables, one record each: the sort key its header
// chooses, the header's localisation key, its width, and what a row shows in it and where.
// The header buttons, the column widths, the filling of a row and its placement, in the full
// and in the compact layout, all walk these lists; nothing else counts or indexes columns.
// Pure: widths are measured through the function the table hands in, and placements are
// numbers the table applies to the cell's children.
class AccessPointColumns {
  public:
    // What a column reads of a row: the access point (its list's lock held by the caller)
    // and whether it is in the optimisation list.
    struct Row {
        const AccessPoint& ap;
        bool optimized;
    };

    // Text widths in points at the table's header and row fonts.
    struct Measure {
        std::function<float(const std::string& text, float fontSize)> textWidth;
        float headerFontSize = 10;
        float cellFontSize = 5;
        int32_t deviceClass = 3;
        float header(const std::string& text) const { return textWidth(text, headerFontSize); }
        float cell(const std::string& text) const { return textWidth(text, cellFontSize); }
    };

    // One child of the cell that a column shows. A text writes one of the row's labels; the
    // lock shows for secured networks; the signal bar fills the column's left part and leaves
    // room for the RSSI text right of it. Compact rows have two lines, full rows one.
    enum class Kind : uint8_t { Text, Lock, SignalBar };
    enum class Align : uint8_t { Left, Centre, Right };
    enum class Line : uint8_t { Middle, Upper, Lower };
    struct Item {
        Kind kind = Kind::Text;
        Align align = Align::Left;
        Line line = Line::Middle;
        RowLabel label = RowLabel::Ssid;            // a text's label
        std::string (*text)(const Row&) = nullptr;  // a text's words
        float inset = 0;                            // points in from the aligned edge
        bool shrinkToColumn = false;                // a long text shrinks to the column
    };

    struct Column {
        uint8_t criterion;  // SpectrumSettings::SSIDSortCriteria
        const char* headerKey;
        // Null for the one column that takes the width the others leave.
        float (*width)(const Measure&);
        std::vector<Item> items;
    };
    using List = std::vector<Column>;

    static List accessPointTable(bool compact);
    static List utilizationTable(bool compact);

    // In list order; the column without a width of its own takes what the others leave of
    // `total`.
    static std::vector<float> widths(const List& columns, const Measure& measure, float total);

    // Where an item stands in the row: its anchor, its position, and for a text that shrinks
    // or the signal bar the width it may take (else 0).
    struct Placement {
        cocos2d::Vec2 anchor;
        cocos2d::Vec2 position;
        float width = 0;
    };
    struct RowGeometry {
        float rowHeight = 0;
        float lockWidth = 0;      // the lock's unscaled width
        float rssiTextWidth = 0;  // what the signal bar leaves free at its column's right
    };
    // Per column, per item, in list order. A text centred on the line of its column's lock
    // is centred in the room right of the lock.
    static std::vector<std::vector<Placement>> place(const List& columns, const std::vector<float>& widths,
                                                     const RowGeometry& row);
};
