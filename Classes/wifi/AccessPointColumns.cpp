/*
 * Describes the access-point tables as lists of columns and computes their layout from these.
 * accessPointTable and utilizationTable build the lists, whose entries hold plain function
 * pointers: one measures a column's width, the others turn a row into text. The caller passes a
 * list to widths, then the same list and the result to place, which returns anchors and positions.
 * The results match the list by index, so all steps must use the same list in the same order.
 * Nothing is kept between calls.
 */
#include "wifi/AccessPointColumns.h"

#include <algorithm>
#include <cmath>

#include "core/AccessPoint.h"
#include "core/Localization.h"
#include "core/PerSize.h"
#include "core/SpectrumSettings.h"
#include "wifi/AccessPointTable.h"

namespace {

using S = SpectrumSettings;
using C = AccessPointColumns;
using Align = C::Align;
using Line = C::Line;
using T = AccessPointTable;

// U+2B06 with the text presentation selector: the sort arrow the header widths make room for.
const std::string kArrow = "\xE2\xAC\x86\xEF\xB8\x8E";

// Builds a text item. `of` is a plain function pointer, so a formatter can depend only on the row
// it is given, not on captured state.
C::Item text(RowLabel label, Align align, std::string (*of)(const C::Row&), Line line = Line::Middle,
             float inset = 0) {
    C::Item item;
    item.kind = C::Kind::Text;
    item.align = align;
    item.line = line;
    item.label = label;
    item.text = of;
    item.inset = inset;
    return item;
}

// The SSID: from the column's left edge, shrunk to the column when it is longer. A hidden
// network (no SSID, or one of NUL bytes) is named as the plot names it, never an empty cell.
std::string ssidOf(const C::Row& r) {
    std::string shown = T::ssidText(r.ap);
    return shown.empty() ? localizedString("SSID_LAYER_HIDDEN_SSID") : shown;
}

// The only item that asks to shrink: its column gets whatever width is left, which a long name can
// exceed.
C::Item ssid(Line line = Line::Middle) {
    C::Item item = text(RowLabel::Ssid, Align::Left, ssidOf, line);
    item.shrinkToColumn = true;
    return item;
}

C::Item lock(Align align, Line line = Line::Middle) {
    C::Item item;
    item.kind = C::Kind::Lock;
    item.align = align;
    item.line = line;
    return item;
}

// Alignment stays at the default Left, so the bar starts at the column's left edge; place works
// out its width.
C::Item signalBar(Line line = Line::Middle) {
    C::Item item;
    item.kind = C::Kind::SignalBar;
    item.line = line;
    return item;
}

std::string securityOf(const C::Row& r) {
    return T::securityText(r.ap.security);
}
std::string modeOf(const C::Row& r) {
    return T::modeText(r.ap.protocols);
}
std::string rssiOf(const C::Row& r) {
    return T::rssiText(r.ap.rssi);
}
std::string bssidOf(const C::Row& r) {
    return T::bssidText(r.ap.bssid);
}
std::string channelOf(const C::Row& r) {
    return T::channelText(r.ap);
}
std::string frequencyOf(const C::Row& r) {
    return T::frequencyText(r.ap);
}
std::string countOf(const C::Row& r) {
    return T::countText(r.ap.timesSeen);
}
// An optimised access point's channel also shows the channel recommended most often.
std::string utilizationChannelOf(const C::Row& r) {
    return r.optimized ? T::optimizedChannelText(r.ap, r.ap.mostFrequentChannel()) : T::channelText(r.ap);
}
std::string gradePercentOf(const C::Row& r) {
    // isGraded is checked first, so an access point without a grade shows dashes instead of a
    // number that was never set for it. The two functions below follow the same rule.
    return r.ap.isGraded ? T::gradePercentText(T::clampedGrade(r.ap.grade)) : "--";
}
std::string gradeLetterOf(const C::Row& r) {
    return r.ap.isGraded ? T::gradeLetterText(T::clampedGrade(r.ap.grade)) : "--";
}
std::string compactGradeOf(const C::Row& r) {
    return r.ap.isGraded ? T::compactGradeText(T::clampedGrade(r.ap.grade)) : "--";
}

// A header text with two blanks either side of it and its sort arrow.
float padded(const C::Measure& m, const std::string& title) {
    // The arrow is measured whichever column is sorted, so choosing another sort key does not
    // shift the columns.
    return m.header("  " + title + kArrow + "  ");
}

}  // namespace

// The compact list has four columns in place of eight, yet still fills all eight labels: mode,
// BSSID, frequency and count move to lower lines. They have no column of their own there, and so
// no header that sorts by them.
AccessPointColumns::List AccessPointColumns::accessPointTable(bool compact) {
    if (compact) {
        // Two lines a row: the upper shows what the full table's columns of the same name
        // show, the lower the rest packed under them.
        return {
            {S::Security,
             "SSID_TABLE_HEADER_SECURITY",
             [](const Measure& m) { return m.header(" SEC." + kArrow + " "); },
             {lock(Align::Centre, Line::Upper),
              text(RowLabel::Security, Align::Centre, securityOf, Line::Lower)}},
            {S::Ssid,
             "SSID_TABLE_HEADER_SSID",
             nullptr,
             {ssid(Line::Upper), text(RowLabel::Bssid, Align::Right, bssidOf, Line::Lower, 1.0f)}},
            {S::Rssi,
             "SSID_TABLE_HEADER_RSSI",
             [](const Measure& m) { return 3.0f * m.header("RSSI" + kArrow); },
             {signalBar(Line::Upper), text(RowLabel::Rssi, Align::Right, rssiOf, Line::Upper),
              text(RowLabel::Mode, Align::Left, modeOf, Line::Lower),
              text(RowLabel::Frequency, Align::Right, frequencyOf, Line::Lower)}},
            {S::Channel,
             "SSID_TABLE_HEADER_CHANNEL",
             [](const Measure& m) { return padded(m, "CH."); },
             {text(RowLabel::Channel, Align::Right, channelOf, Line::Upper),
              text(RowLabel::Count, Align::Right, countOf, Line::Lower)}},
        };
    }
    // One line a row: the items keep Line::Middle. The order here is the order from left to right,
    // and the SSID column, with no width function, takes the rest.
    return {
        {S::Security,
         "SSID_TABLE_HEADER_SECURITY",
         [](const Measure& m) { return 1.5f * padded(m, "SEC."); },
         {lock(Align::Left), text(RowLabel::Security, Align::Centre, securityOf)}},
        {S::Mode,
         "SSID_TABLE_HEADER_MODE",
         [](const Measure& m) { return padded(m, "MODE."); },
         {text(RowLabel::Mode, Align::Centre, modeOf)}},
        {S::Ssid, "SSID_TABLE_HEADER_SSID", nullptr, {ssid()}},
        // Room for the bar and the level; the medium screens' font is narrower.
        {S::Rssi,
         "SSID_TABLE_HEADER_RSSI",
         [](const Measure& m) {
             constexpr const char* kWide = "  ZZZZZZZZZZZZZZZZZZZ ";
             static constexpr PerSize<const char*> kSamples = {
                 .byClass = {kWide, "  ZZZZZZZZZZZZ", kWide, kWide}, .other = kWide};
             // The sample is only measured, never shown; its length sets the room shared by the
             // bar and the level.
             return m.header(kSamples.at(m.deviceClass));
         },
         {signalBar(), text(RowLabel::Rssi, Align::Right, rssiOf)}},
        {S::Bssid,
         "SSID_TABLE_HEADER_BSSID",
         [](const Measure& m) {
             // The wider of a full address in the row font and the padded title in the header
             // font, both cut to whole points: 101.7 and 96.2 give 101. The fraction cut off goes
             // to the SSID column.
             return std::max(std::trunc(m.cell("[XX:XX:XX:XX:XX:XX]")), std::trunc(padded(m, "BSSID")));
         },
         {text(RowLabel::Bssid, Align::Centre, bssidOf)}},
        {S::Channel,
         "SSID_TABLE_HEADER_CHANNEL",
         [](const Measure& m) { return padded(m, "CH."); },
         {text(RowLabel::Channel, Align::Right, channelOf)}},
        {S::Frequency,
         "SSID_TABLE_HEADER_FREQUENCY",
         [](const Measure& m) { return padded(m, "FREQ."); },
         {text(RowLabel::Frequency, Align::Right, frequencyOf)}},
        {S::Count,
         "SSID_TABLE_HEADER_COUNT",
         [](const Measure& m) { return padded(m, "CNT."); },
         {text(RowLabel::Count, Align::Right, countOf)}},
    };
}

// These rows have no lock and stay on one line even when compact. The grades are written into the
// Frequency and Count labels, so code that styles a label by its name also affects the grades.
AccessPointColumns::List AccessPointColumns::utilizationTable(bool compact) {
    if (compact) {
        return {
            {S::Ssid, "SSID_TABLE_HEADER_SSID", nullptr, {ssid()}},
            {S::Rssi,
             "SSID_TABLE_HEADER_RSSI",
             [](const Measure& m) { return 3.0f * m.header("RSSI" + kArrow); },
             {signalBar(), text(RowLabel::Rssi, Align::Right, rssiOf)}},
            {S::Channel,
             "SSID_TABLE_HEADER_CHANNEL",
             [](const Measure& m) { return padded(m, "CH."); },
             {text(RowLabel::Channel, Align::Centre, utilizationChannelOf)}},
            {S::GradePercent,
             "SSID_UTILIZATION_TABLE_HEADER_COMPACT_GRADE_PERCENT",
             [](const Measure& m) { return padded(m, "GRADE"); },
             {text(RowLabel::Frequency, Align::Centre, compactGradeOf)}},
        };
    }
    // The full list splits the grade into a percentage and a letter, each with its own sort key;
    // the compact one shows a single combined text under GradePercent.
    return {
        {S::Ssid, "SSID_TABLE_HEADER_SSID", nullptr, {ssid()}},
        {S::Rssi,
         "SSID_TABLE_HEADER_RSSI",
         [](const Measure& m) { return m.header("ZZZZZZZZZZZZZZZZ"); },
         {signalBar(), text(RowLabel::Rssi, Align::Right, rssiOf)}},
        {S::Channel,
         "SSID_UTILIZATION_TABLE_HEADER_CHANNEL",
         [](const Measure& m) { return padded(m, "CHANNEL"); },
         {text(RowLabel::Channel, Align::Centre, utilizationChannelOf)}},
        {S::GradePercent,
         "SSID_UTILIZATION_TABLE_HEADER_GRADE_PERCENT",
         [](const Measure& m) { return padded(m, "GRADE %"); },
         {text(RowLabel::Frequency, Align::Centre, gradePercentOf)}},
        {S::Grade,
         "SSID_UTILIZATION_TABLE_HEADER_GRADE",
         [](const Measure& m) { return padded(m, "GRADE"); },
         {text(RowLabel::Count, Align::Centre, gradeLetterOf)}},
    };
}

// Two passes: the first measures the columns that have a width function and adds them up, the
// second gives the remainder to the one without. With a total of 320 and measured widths of 60,
// 100 and 40, the SSID column gets 120.
std::vector<float> AccessPointColumns::widths(const List& columns, const Measure& measure, float total) {
    std::vector<float> widths;
    widths.reserve(columns.size());
    float others = 0.0f;
    for (const Column& column : columns) {
        // The flexible column holds 0 for now, so it adds nothing to the sum and keeps its index.
        widths.push_back(column.width != nullptr ? column.width(measure) : 0.0f);
        others += widths.back();
    }
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].width == nullptr) {
            widths[i] = total - others;
            // Only the first column without a width function is filled; a second one would stay at
            // 0, so a list should have just one.
            break;
        }
    }
    return widths;
}

// Walks the columns with a running left edge and gives each item an anchor on the side it is
// aligned to, so a text of any length grows away from that side. x counts from the row's left end.
std::vector<std::vector<AccessPointColumns::Placement>> AccessPointColumns::place(
    const List& columns, const std::vector<float>& widths, const RowGeometry& row) {
    std::vector<std::vector<Placement>> placed(columns.size());
    float left = 0.0f;
    // The result has an entry for every column, but one without a matching width keeps an empty
    // list.
    for (std::size_t c = 0; c < columns.size() && c < widths.size(); ++c) {
        const float w = widths[c];
        const float right = left + w;
        for (const Item& item : columns[c].items) {
            // y runs up, so the upper line has the larger value: in a row 40 high, Upper is 30,
            // Middle 20 and Lower 10.
            float y = row.rowHeight / 2.0f;
            if (item.line == Line::Upper) {
                y = 0.75f * row.rowHeight;
            } else if (item.line == Line::Lower) {
                y = 0.25f * row.rowHeight;
            }
            // True when a text shares its line with a lock in the same column. The full table's
            // security text does; the compact one does not, its lock being on the upper line. Only
            // centred items use the answer.
            bool besideLock = false;
            for (const Item& other : columns[c].items) {
                besideLock = besideLock ||
                             (item.kind == Kind::Text && other.kind == Kind::Lock && other.line == item.line);
            }
            Placement p;
            switch (item.align) {
                case Align::Left:
                    p.anchor = cocos2d::Vec2(0.0f, 0.5f);
                    p.position = cocos2d::Vec2(left + item.inset, y);
                    break;
                case Align::Centre:
                    p.anchor = cocos2d::Vec2(0.5f, 0.5f);
                    // Beside a lock the centre is that of the room to its right: a column from 0
                    // to 90 with a lock 20 wide puts the text at 55, otherwise at 45.
                    p.position = cocos2d::Vec2(
                        besideLock ? (left + row.lockWidth + right) / 2.0f : left + w / 2.0f, y);
                    break;
                case Align::Right:
                    p.anchor = cocos2d::Vec2(1.0f, 0.5f);
                    p.position = cocos2d::Vec2(right - item.inset, y);
                    break;
            }
            if (item.kind == Kind::SignalBar) {
                // Leaves 3 points between the bar and the level's text: a column of 150 with 40
                // for the text gives a bar of 107. A column too narrow for both gives 0, never a
                // negative width.
                p.width = std::max(0.0f, w - row.rssiTextWidth - 3.0f);
            } else if (item.shrinkToColumn) {
                p.width = w;
            }
            // One placement is added per item, without skipping, so index i here is item i of the
            // column.
            placed[c].push_back(p);
        }
        left = right;
    }
    return placed;
}
