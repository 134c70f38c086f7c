// The column lists of the two access-point tables, in both layouts: one column takes the
// width the others leave, no two columns write the same label of a row, every item stands
// inside its own column, and a column's texts come from the row they are given.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/AccessPoint.h"
#include "core/AccessPointSortKey.h"
#include "core/SpectrumSettings.h"
#include "wifi/AccessPointColumns.h"

namespace {

using C = AccessPointColumns;
using S = SpectrumSettings;

struct Table {
    const char* name;
    C::List columns;
    bool twoLines;  // the compact access-point rows
};

std::vector<Table> tables() {
    return {{"access points", C::accessPointTable(false), false},
            {"access points, compact", C::accessPointTable(true), true},
            {"utilisation", C::utilizationTable(false), false},
            {"utilisation, compact", C::utilizationTable(true), false}};
}

// Seven points a byte at the header font, five at the row font.
C::Measure measure(int32_t deviceClass = 3) {
    C::Measure m;
    m.headerFontSize = 14;
    m.cellFontSize = 10;
    m.deviceClass = deviceClass;
    m.textWidth = [](const std::string& text, float size) {
        return static_cast<float>(text.size()) * size / 2.0f;
    };
    return m;
}

TEST(AccessPointColumns, OneColumnTakesTheRestAndNoTwoWriteOneLabel) {
    for (const Table& t : tables()) {
        SCOPED_TRACE(t.name);
        int rest = 0;
        std::set<RowLabel> written;
        std::set<uint8_t> criteria;
        for (const C::Column& column : t.columns) {
            rest += column.width == nullptr ? 1 : 0;
            EXPECT_NE(column.headerKey, nullptr);
            EXPECT_TRUE(criteria.insert(column.criterion).second) << "one header per sort key";
            EXPECT_FALSE(column.items.empty()) << column.headerKey;
            for (const C::Item& item : column.items) {
                if (item.kind == C::Kind::Text) {
                    EXPECT_NE(item.text, nullptr) << column.headerKey;
                    EXPECT_TRUE(written.insert(item.label).second)
                        << column.headerKey << " writes a label another column writes";
                }
                EXPECT_EQ(item.line != C::Line::Middle, t.twoLines) << column.headerKey;
            }
        }
        EXPECT_EQ(rest, 1);

        for (int32_t deviceClass : {0, 1, 3}) {
            const std::vector<float> w = C::widths(t.columns, measure(deviceClass), 900.0f);
            ASSERT_EQ(w.size(), t.columns.size());
            float sum = 0;
            for (std::size_t i = 0; i < w.size(); ++i) {
                EXPECT_GT(w[i], 0.0f) << t.columns[i].headerKey;
                sum += w[i];
            }
            EXPECT_NEAR(sum, 900.0f, 0.01f);
        }
    }
}

// A header sorts by its column's criterion: a column of a new criterion needs a sort key of its
// own, or its header would leave the list unsorted.
TEST(AccessPointColumns, EveryHeaderHasASortKeyOfItsOwnCriterion) {
    for (const Table& t : tables()) {
        SCOPED_TRACE(t.name);
        for (const C::Column& column : t.columns) {
            const AccessPointSortKey* key = AccessPointSortKey::of(column.criterion);
            ASSERT_NE(key, nullptr) << column.headerKey;
            EXPECT_EQ(key->criterion, column.criterion) << column.headerKey;
            EXPECT_NE(key->ascending, nullptr) << column.headerKey;
        }
    }
    for (uint8_t criterion : {0, S::Grade + 1, 255})
        EXPECT_EQ(AccessPointSortKey::of(criterion), nullptr) << int(criterion) << " is no sort key";
}

TEST(AccessPointColumns, EveryItemStandsInsideItsColumn) {
    C::RowGeometry row;
    row.rowHeight = 26;
    row.lockWidth = 14;
    row.rssiTextWidth = 40;
    for (const Table& t : tables()) {
        SCOPED_TRACE(t.name);
        const std::vector<float> w = C::widths(t.columns, measure(), 900.0f);
        const auto placed = C::place(t.columns, w, row);
        ASSERT_EQ(placed.size(), t.columns.size());
        float left = 0;
        for (std::size_t c = 0; c < t.columns.size(); ++c) {
            const float right = left + w[c];
            ASSERT_EQ(placed[c].size(), t.columns[c].items.size());
            for (std::size_t i = 0; i < placed[c].size(); ++i) {
                const C::Item& item = t.columns[c].items[i];
                const C::Placement& p = placed[c][i];
                // The edge the anchor names, inside the column.
                const float x = p.position.x;
                EXPECT_GE(x, left) << t.columns[c].headerKey << " item " << i;
                EXPECT_LE(x, right) << t.columns[c].headerKey << " item " << i;
                EXPECT_FLOAT_EQ(p.anchor.y, 0.5f);
                const float lineY = item.line == C::Line::Upper   ? 19.5f
                                    : item.line == C::Line::Lower ? 6.5f
                                                                  : 13.0f;
                EXPECT_FLOAT_EQ(p.position.y, lineY);
                if (item.kind == C::Kind::SignalBar) {
                    EXPECT_FLOAT_EQ(x, left);
                    EXPECT_FLOAT_EQ(p.width, w[c] - row.rssiTextWidth - 3.0f) << "room left for the level";
                }
                if (item.shrinkToColumn) {
                    EXPECT_FLOAT_EQ(p.width, w[c]);
                }
            }
            left = right;
        }
    }
}

// The security text shares its column with the lock: on the lock's line it is centred in
// the room right of the lock, on a line of its own in the whole column.
TEST(AccessPointColumns, TheSecurityIsCentredBesideTheLockOnItsLine) {
    C::RowGeometry row;
    row.rowHeight = 52;
    row.lockWidth = 14;
    struct Case {
        bool compact;
        float x;  // for a first column 100 points wide
    };
    for (const Case& c : {Case{false, 57.0f}, Case{true, 50.0f}}) {
        const C::List columns = C::accessPointTable(c.compact);
        std::vector<float> w = C::widths(columns, measure(), 900.0f);
        w[0] = 100.0f;
        const auto placed = C::place(columns, w, row);
        bool found = false;
        for (std::size_t i = 0; i < columns[0].items.size(); ++i) {
            if (columns[0].items[i].kind == C::Kind::Text &&
                columns[0].items[i].label == RowLabel::Security) {
                EXPECT_FLOAT_EQ(placed[0][i].position.x, c.x) << c.compact;
                found = true;
            }
        }
        EXPECT_TRUE(found);
    }
}

TEST(AccessPointColumns, TheUtilisationColumnsShowGradesAndTheRecommendedChannel) {
    AccessPoint ap;
    ap.channel = 6;
    for (int i = 0; i < 3; ++i) {
        ap.pushChannelHistory(11);
    }
    struct Case {
        bool compact;
        bool graded;
        bool optimized;
        RowLabel label;
        std::string text;
    };
    const Case cases[] = {
        {false, false, false, RowLabel::Frequency, "--"}, {false, false, false, RowLabel::Count, "--"},
        {true, false, false, RowLabel::Frequency, "--"},  {false, true, false, RowLabel::Frequency, "90%"},
        {false, false, false, RowLabel::Channel, "6"},    {false, false, true, RowLabel::Channel, "6->11"},
        {true, false, true, RowLabel::Channel, "6->11"},
    };
    for (const Case& c : cases) {
        ap.isGraded = c.graded;
        ap.grade = 89.6f;
        std::string shown = "<none>";
        for (const C::Column& column : C::utilizationTable(c.compact)) {
            for (const C::Item& item : column.items) {
                if (item.kind == C::Kind::Text && item.label == c.label) {
                    shown = item.text(C::Row{ap, c.optimized});
                }
            }
        }
        EXPECT_EQ(shown, c.text) << c.compact << c.graded << c.optimized << static_cast<int>(c.label);
    }
}

}  // namespace
