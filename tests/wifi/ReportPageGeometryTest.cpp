// The report page's flow under the grade, on paper and on screen: wrapped SSID lines and
// values push what follows down, an empty left value still takes its line, the footnote's
// room per line on each medium, everything scaled for the preview; and what the grade's
// line hangs from.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <vector>

#include "wifi/ReportPageGeometry.h"

namespace {

using G = ReportPageGeometry;

TEST(ReportPageGeometry, TheFlowUnderTheGrade) {
    struct Case {
        const char* what;
        ReportMedium medium;
        float scale;
        ReportLineCounts lines;
        // Below the grade's line top, in page points.
        std::array<float, 5> rows;
        std::vector<float> footnote;
        float caption;
    };
    const ReportLineCounts plain{1, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, 0};
    ReportLineCounts wrapped = plain;
    wrapped.ssid = 2;
    wrapped.right[0] = 3;  // three lines right, one left: the row takes 51
    wrapped.left[4] = 0;   // an empty left value still takes its line
    wrapped.right[4] = 0;
    ReportLineCounts footnote = plain;
    footnote.footnote = 2;
    const Case cases[] = {
        {"one line each", ReportMedium::Paper, 1, plain, {126, 143, 160, 177, 194}, {}, 228},
        {"on screen the same", ReportMedium::Screen, 1, plain, {126, 143, 160, 177, 194}, {}, 228},
        {"wrapped lines push the rows down",
         ReportMedium::Paper,
         1,
         wrapped,
         {141, 192, 209, 226, 243},
         {},
         277},
        {"a footnote on paper: 12 a line",
         ReportMedium::Paper,
         1,
         footnote,
         {126, 143, 160, 177, 194},
         {213, 227},
         254},
        {"a footnote on screen: 14 a line",
         ReportMedium::Screen,
         1,
         footnote,
         {126, 143, 160, 177, 194},
         {213, 227},
         258},
        {"the preview's page at half size",
         ReportMedium::Screen,
         0.5f,
         footnote,
         {126, 143, 160, 177, 194},
         {213, 227},
         258},
    };
    const float gradeTop = 650;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float s = c.scale;
        const ReportFlow flow = reportFlow(c.lines, c.medium, gradeTop * s, s);
        ASSERT_EQ(flow.ssidLines.size(), c.lines.ssid);
        for (std::size_t k = 0; k < flow.ssidLines.size(); ++k) {
            EXPECT_FLOAT_EQ(flow.ssidLines[k], (gradeTop - 93 - 15 * static_cast<float>(k)) * s);
        }
        for (std::size_t r = 0; r < flow.rows.size(); ++r) {
            const ReportFlow::Row& row = flow.rows[r];
            EXPECT_FLOAT_EQ(row.top, (gradeTop - c.rows[r]) * s) << "row " << r;
            ASSERT_EQ(row.left.size(), c.lines.left[r]);
            ASSERT_EQ(row.right.size(), c.lines.right[r]);
            for (std::size_t k = 0; k < row.right.size(); ++k) {
                EXPECT_FLOAT_EQ(row.right[k], row.top - 17 * s * static_cast<float>(k));
            }
        }
        ASSERT_EQ(flow.footnoteLines.size(), c.footnote.size());
        for (std::size_t k = 0; k < c.footnote.size(); ++k) {
            EXPECT_FLOAT_EQ(flow.footnoteLines[k], (gradeTop - c.footnote[k]) * s);
        }
        EXPECT_FLOAT_EQ(flow.captionTop, (gradeTop - c.caption) * s);
        EXPECT_FLOAT_EQ(flow.screenshotTop, flow.captionTop - 20 * s) << "the screenshot under its caption";
    }
}

TEST(ReportPageGeometry, WhatTheGradesLineHangsFrom) {
    const float H = G::kPageHeight;
    // Paper: 18 above the logo's foot, the logo counting as at least 30 high.
    EXPECT_FLOAT_EQ(G::paperGradeTop(H, 20), H - 61.2f - 30 + 18);
    EXPECT_FLOAT_EQ(G::paperGradeTop(H, 58), H - 61.2f - 58 + 18);
    // Screen: the logo's foot, or 6 under the title when that is lower, scaled.
    EXPECT_FLOAT_EQ(G::screenGradeTop(500, 520, 1), 500);
    EXPECT_FLOAT_EQ(G::screenGradeTop(500, 503, 1), 497);
    EXPECT_FLOAT_EQ(G::screenGradeTop(250, 251.5f, 0.5f), 248.5f);
}

}  // namespace
