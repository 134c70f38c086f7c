// The report's texts, which the preview and the PDF share: the grade letter and its colour,
// the SSID line (hostile bytes made well-formed), the rows of figures with their missing-value
// marks and units, the wrapping of a text into lines by a measure, and the screenshot's size
// on the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/Utf8.h"
#include "core/AppState.h"
#include "core/Formatting.h"
#include "core/Localization.h"
#include "wifi/SiteEvaluationReport.h"

namespace {

// Expected wording is looked up by key instead of being typed in, so these tests check which
// string is chosen and how it is filled in, and a reworded translation does not break them.
std::string text(const char* key) {
    return localizedString(key);
}

// A found, graded 2.4 GHz access point.
SiteEvaluationData found() {
    // Returned by value, so each test can change a field or two without touching another test's
    // data. The two neighbour counts differ (2 and 3) so that swapped cells would show up.
    SiteEvaluationData data;
    data.ssid = "Office";
    data.bssid = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0xfe};
    data.accessPointFound = true;
    data.rssi = -55.0f;
    data.snr = 35.0f;
    data.sinr = 20.5f;
    // Lies between the B threshold at 80 and the A threshold at 90, and its fraction shows that
    // the cell prints whole percents: 87.4 becomes "87%".
    data.grade = 87.4f;
    data.isGraded = true;
    data.channel = 6;
    // In MHz, while the report prints GHz with three decimals: 2437 becomes "2.437 GHz".
    data.centerFrequency = 2437.0f;
    data.coChannelCount = 2;
    data.adjacentChannelCount = 3;
    // In kbit/s: 54000 is printed as "54.0 Mbps".
    data.maxDataRate = 54000;
    data.accountName = "Acme";
    data.accountAddress = "1 Main St";
    data.createdDate = "1/2/2026 3:04:05 PM";
    return data;
}

TEST(SiteEvaluationReportTexts, AFoundAccessPointShowsEveryFigureWithItsUnit) {
    const ReportTexts texts = siteEvaluationReportTexts(found());
    EXPECT_EQ(texts.title, text("SITE_EVALUATION_TITLE"));
    EXPECT_EQ(texts.grade, text("SSID_GRADE_B"));
    EXPECT_EQ(texts.gradeColor, ReportGradeColor::Good);
    // The format takes the name as a C string and then the six address bytes in order, so the
    // expected text is built with the same argument list.
    EXPECT_EQ(texts.ssidLine, formatString(text("SITE_EVALUATION_SSID").c_str(), "Office", 0x00, 0x1a, 0x2b,
                                           0x3c, 0x4d, 0xfe));

    // Each entry is left label, left value, right label, right value. Labels end in a space
    // because the value follows directly on the same line. The last row has nothing on its left
    // side and holds single spaces there, not empty strings.
    const std::vector<std::vector<std::string>> expected = {
        {text("SITE_EVALUATION_RSSI") + " ",
         formatString(text("SITE_EVALUATION_RSSI_TEXT_STRONG").c_str(), "-55.0 dBm "),
         text("SITE_EVALUATION_CHANNEL") + " ", "6 (2.437 GHz)"},
        // SNR and SINR are ratios of two levels: dB.
        {text("SITE_EVALUATION_SNR") + " ", "35.0 dB", text("SITE_EVALUATION_BAND") + " ", "2.4 GHz"},
        {text("SITE_EVALUATION_SINR") + " ", "20.5 dB", text("SITE_EVALUATION_CO_CHANNEL_INTERFERENCE") + " ",
         "2"},
        {text("SITE_EVALUATION_UTILIZATION_GRADE") + " ", text("SSID_GRADE_B") + " (87%)",
         text("SITE_EVALUATION_ADJACENT_CHANNELS") + " ", "3"},
        {" ", " ", text("SITE_EVALUATION_MAX_DATA_RATE") + " ", "54.0 Mbps"},
    };
    // The four cells are compared as one vector, so a failure prints the whole row along with its
    // number.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ReportRow& row = texts.rows[i];
        EXPECT_EQ((std::vector<std::string>{row.leftLabel, row.leftValue, row.rightLabel, row.rightValue}),
                  expected[i])
            << "row " << i;
    }
    // The footnote explains the asterisk of demo values, and found() leaves the demo flag at its
    // default, so there is nothing to explain.
    EXPECT_TRUE(texts.footnote.empty());
    EXPECT_EQ(texts.caption, text("SITE_EVALUATION_SCREENSHOT"));
    EXPECT_EQ(texts.accountLine, text("SITE_EVALUATION_ACCOUNT") + " Acme");
    EXPECT_EQ(texts.addressLine, text("SITE_EVALUATION_ADDRESS") + " 1 Main St");
    EXPECT_EQ(texts.dateLine, text("SITE_EVALUATION_CREATED_DATE") + " 1/2/2026 3:04:05 PM");
}

TEST(SiteEvaluationReportTexts, AnAccessPointNotFoundShowsMarksAndTheDemoMarksItsOwn) {
    SiteEvaluationData data;  // the preview's defaults: nothing known
    // A rate of 0 counts as unknown: the cell must show the mark, not "0.0 Mbps".
    data.maxDataRate = 0;
    for (const bool demo : {false, true}) {
        data.isInternalHardware = demo;
        const std::string mark = demo ? "-- *" : "--";
        const ReportTexts texts = siteEvaluationReportTexts(data);
        // The large grade letter has its own demo mark without the space: "--*" here, "-- *" in
        // the table cells.
        EXPECT_EQ(texts.grade, demo ? "--*" : "--");
        EXPECT_EQ(texts.gradeColor, ReportGradeColor::NotGraded);
        EXPECT_EQ(texts.rows[0].leftValue, mark);
        EXPECT_EQ(texts.rows[1].leftValue, mark);
        EXPECT_EQ(texts.rows[2].leftValue, mark);
        EXPECT_EQ(texts.rows[3].leftValue, mark);
        EXPECT_EQ(texts.rows[2].rightValue, mark);
        EXPECT_EQ(texts.rows[3].rightValue, "--") << "no demo measures adjacent channels either";
        EXPECT_EQ(texts.rows[4].rightValue, mark);
        // An unknown channel leaves its cell and the band cell blank instead of marked, in the
        // demo as well.
        EXPECT_EQ(texts.rows[0].rightValue, "");
        EXPECT_EQ(texts.rows[1].rightValue, "");
        EXPECT_EQ(texts.footnote, demo ? text("SITE_EVALUATION_FOOTNOTE") : "");
        // Without a name the line says that the SSID is hidden, and the unset address prints as
        // six zero bytes.
        EXPECT_EQ(texts.ssidLine,
                  formatString(text("SITE_EVALUATION_SSID").c_str(),
                               text("SITE_EVALUATION_SSID_HIDDEN").c_str(), 0, 0, 0, 0, 0, 0));
    }
}

TEST(SiteEvaluationReportTexts, StrengthWordsAndGradeLettersChangeAtTheirThresholds) {
    struct Rssi {
        float dbm;
        const char* key;
    };
    // Each lower bound belongs to the better word: -85 is still good and -85.01 is fair. Only
    // strong excludes its bound, since exactly -70 is already good.
    for (const Rssi& c : {Rssi{-69.99f, "SITE_EVALUATION_RSSI_TEXT_STRONG"},
                          {-70.0f, "SITE_EVALUATION_RSSI_TEXT_GOOD"},
                          {-85.0f, "SITE_EVALUATION_RSSI_TEXT_GOOD"},
                          {-85.01f, "SITE_EVALUATION_RSSI_TEXT_FAIR"},
                          {-100.0f, "SITE_EVALUATION_RSSI_TEXT_FAIR"},
                          {-100.01f, "SITE_EVALUATION_RSSI_TEXT_BAD"}}) {
        SiteEvaluationData data = found();
        data.rssi = c.dbm;
        // The word follows the measured value, not the printed one: -85.0 and -85.01 both print as
        // "-85.0 dBm" but get different words.
        const std::string level = formatFixed(1, c.dbm) + " dBm ";
        EXPECT_EQ(siteEvaluationReportTexts(data).rows[0].leftValue,
                  formatString(text(c.key).c_str(), level.c_str()))
            << c.dbm;
    }

    struct Grade {
        float percent;
        bool graded;
        const char* key;  // null: the not-graded mark
        ReportGradeColor color;
    };
    // Lower bounds are inclusive here too, so 60 is a D and 59.99 an F. A and B share a colour, as
    // do D and F. The last case shows that the graded flag outranks the number: 95 percent
    // ungraded still gives the mark.
    for (const Grade& c : {Grade{90, true, "SSID_GRADE_A", ReportGradeColor::Good},
                           {80, true, "SSID_GRADE_B", ReportGradeColor::Good},
                           {70, true, "SSID_GRADE_C", ReportGradeColor::Fair},
                           {60, true, "SSID_GRADE_D", ReportGradeColor::Poor},
                           {59.99f, true, "SSID_GRADE_F", ReportGradeColor::Poor},
                           {95, false, nullptr, ReportGradeColor::NotGraded}}) {
        SiteEvaluationData data = found();
        data.grade = c.percent;
        data.isGraded = c.graded;
        const ReportTexts texts = siteEvaluationReportTexts(data);
        EXPECT_EQ(texts.grade, c.key != nullptr ? text(c.key) : "--") << c.percent;
        EXPECT_EQ(texts.gradeColor, c.color) << c.percent;
        // The key is null exactly in the ungraded case, so testing the flag first keeps text()
        // from being called with null.
        EXPECT_EQ(texts.rows[3].leftValue,
                  c.graded ? text(c.key) + " (" + formatFixed(0, c.percent) + "%)" : std::string("--"));
    }
}

TEST(SiteEvaluationReportTexts, ChannelAndBandCells) {
    struct Case {
        int32_t channel;
        float centre;
        const char* channelText;
        const char* bandText;
    };
    // The band follows the channel number, with the change between 14 and 15, so channel 36 still
    // reads "5 GHz" when its centre is NaN. A channel of 0 or less blanks both cells even though a
    // valid centre is given.
    for (const Case& c : {Case{14, 2484.0f, "14 (2.484 GHz)", "2.4 GHz"},
                          {15, 5075.0f, "15 (5.075 GHz)", "5 GHz"},
                          {36, NAN, "36", "5 GHz"},
                          // 0 is what the scene keeps when it knows no span: no "0.000 GHz".
                          {11, 0.0f, "11", "2.4 GHz"},
                          {0, 2412.0f, "", ""},
                          {-1, 2412.0f, "", ""}}) {
        SiteEvaluationData data = found();
        data.channel = c.channel;
        data.centerFrequency = c.centre;
        const ReportTexts texts = siteEvaluationReportTexts(data);
        EXPECT_EQ(texts.rows[0].rightValue, c.channelText) << c.channel;
        EXPECT_EQ(texts.rows[1].rightValue, c.bandText) << c.channel;
    }
}

TEST(SiteEvaluationReportTexts, HostileNamesBecomeWellFormedText) {
    SiteEvaluationData data = found();
    // The explicit length of 6 is needed because construction from a plain C string would stop at
    // the NUL and lose the "q".
    data.ssid = std::string("a\xC0\xAFz\0q", 6);  // an overlong '/' and a NUL
    // The literal is split because a hex escape takes every hex digit that follows: in one piece,
    // the "Ac" of "Acme" would become part of the escape.
    data.accountName =
        "\xFF"
        "Acme";
    data.accountAddress = "\xE6\x9D\xB1\xE4\xBA";  // a cut 京
    const ReportTexts texts = siteEvaluationReportTexts(data);
    const std::string fffd = "\xEF\xBF\xBD";
    // The two bytes of the overlong sequence are replaced one by one, giving two replacement
    // characters, and the NUL gives a third. The cut character in the address below is different:
    // its two remaining bytes form a valid beginning and give just one.
    EXPECT_EQ(texts.ssidLine, formatString(text("SITE_EVALUATION_SSID").c_str(),
                                           ("a" + fffd + fffd + "z" + fffd + "q").c_str(), 0x00, 0x1a, 0x2b,
                                           0x3c, 0x4d, 0xfe));
    EXPECT_EQ(texts.accountLine, text("SITE_EVALUATION_ACCOUNT") + " " + fffd + "Acme");
    EXPECT_EQ(texts.addressLine, text("SITE_EVALUATION_ADDRESS") + " \xE6\x9D\xB1" + fffd);
    for (const std::string* line : {&texts.ssidLine, &texts.accountLine, &texts.addressLine}) {
        EXPECT_TRUE(cocos2d::utf8::isWellFormed(*line));
    }
}

// ---- Lines ------------------------------------------------------------------------------

const ReportFontMetrics& regularFace() {
    // Static, so the font file is loaded once, on first use, and the returned reference stays
    // valid for all the tests.
    static const ReportFontMetrics metrics(std::string(TAVIK_RESOURCE_ROOT) + "/" +
                                           AppState::kRegularFontPath);
    return metrics;
}

TEST(SiteEvaluationReportLines, BreakWhereLabelsBreakWithTheSpacesLeftOff) {
    const ReportFontMetrics& face = regularFace();
    // The face's design widths, the same at every size: a kana or ideograph is one em.
    EXPECT_FLOAT_EQ(face.advance(U'\u53D7', 10), 10);
    EXPECT_FLOAT_EQ(face.advance(U'a', 20), 2 * face.advance(U'a', 10));
    // Two ideographs at 12 points add 24, so a text's width is the plain sum of its characters'
    // advances.
    EXPECT_FLOAT_EQ(face.width("ab 受信", 12), face.width("ab ", 12) + 24);

    struct Case {
        std::string text;
        std::string widest;  // the width: this text's at 10 points, and a little
        std::vector<std::string> lines;
    };
    // An empty text gives no lines at all, not one empty line.
    const std::vector<Case> cases = {
        {"", "x", {}},
        {"alpha beta gamma", "alpha beta", {"alpha beta", "gamma"}},
        // The ideographic space breaks the SSID line before the BSSID, which stays whole.
        {"SSID:Kestrel-Home\u3000BSSID:[00:1a:2b:3c:4d:fe]",
         "BSSID:[00:1a:2b:3c:4d:fe]",
         {"SSID:Kestrel-Home", "BSSID:[00:1a:2b:3c:4d:fe]"}},
        // "。" would start the second line: its character goes along.
        {"レポートです。（注）", "レポートです", {"レポートで", "す。（注）"}},
    };
    for (const Case& c : cases) {
        // The extra half point keeps rounding from breaking a line that just fits. In the last
        // case the room is 60.5 points, which holds six kana of 10 points. The full stop would be
        // the seventh character and may not start a line, so the sixth moves down with it.
        EXPECT_EQ(reportLines(c.text, 10, face.width(c.widest, 10) + 0.5f, face), c.lines) << c.text;
    }
    // No room: a character a line (a space hangs on its line), so the text still comes out.
    EXPECT_EQ(reportLines("-- *", 10, 0, face), (std::vector<std::string>{"-", "-", "*"}));
}

TEST(SiteEvaluationReportLines, TheLayoutWrapsAValueInsideItsColumnAfterItsLabel) {
    ReportTexts texts;
    texts.ssidLine = "SSID";
    texts.rows[2] = {
        "Co-channel networks: ", "a value long enough to wrap inside its column over three lines", "", ""};
    const ReportLayout layout = layoutReport(texts, regularFace());
    const ReportLayout::Row& row = layout.rows[2];
    // The label's width is cut to whole points, and the value gets what remains of the column.
    EXPECT_FLOAT_EQ(row.leftLabelWidth, std::trunc(regularFace().width("Co-channel networks: ", 12)));
    // Without at least two lines the loop below would prove nothing about wrapping.
    ASSERT_GE(row.left.size(), 2u);
    for (const std::string& line : row.left) {
        EXPECT_LE(regularFace().width(line, 12), ReportLayout::kLeftColumnWidth - row.leftLabelWidth) << line;
    }
    EXPECT_EQ(layout.ssidLines, std::vector<std::string>{"SSID"});
    EXPECT_TRUE(layout.footnoteLines.empty());
}

// A Letter page's text column is 612 - 144 = 468 points; the footer needs the 108 points
// above the page's foot.
TEST(SiteEvaluationReportScreenshot, StaysWithinTheTextWidthAndClearOfTheFooter) {
    // The top is the height of the picture's upper edge above the page's foot, in points, and the
    // scale is the expected factor.
    struct Case {
        const char* what;
        float width, height, top;
        float scale;
    } cases[] = {
        {"small: its own size", 300, 200, 600, 1.0f},
        {"as wide as the column: its own size", 468, 200, 600, 1.0f},
        {"wider: the column's width", 936, 400, 600, 0.5f},
        {"ends just on the footer's line", 400, 492, 600, 1.0f},
        {"a point taller: ends on the footer's line", 400, 493, 600, 492.0f / 493.0f},
        {"taller: ends on the footer's line", 400, 984, 600, 0.5f},
        {"wide and tall: the tighter of the two", 936, 1968, 600, 0.25f},
        {"no room above the footer", 400, 300, 100, 0.0f},
    };
    // With the top at 600 there are 600 - 108 = 492 points of height to fill. A picture of 936 by
    // 1968 needs 0.5 for the width and 492 / 1968 = 0.25 for the height, and the smaller factor
    // wins. Nothing is enlarged beyond 1.
    for (const Case& c : cases) {
        const float f = reportScreenshotScale(c.width, c.height, 468, c.top, 108);
        EXPECT_FLOAT_EQ(f, c.scale) << c.what;
        EXPECT_LE(c.width * f, 468.0f + 1e-3f) << c.what;
        // The lower edge must not go under the footer's line. When the top itself is below that
        // line, as with 100, the picture shrinks to nothing and its edge stays at 100, hence the
        // minimum.
        EXPECT_GE(c.top - c.height * f, std::min(108.0f, c.top) - 1e-3f) << c.what;
    }
}

}  // namespace
