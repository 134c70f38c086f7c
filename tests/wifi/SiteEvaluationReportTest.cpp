// The report's texts, which the preview and the PDF share: the grade letter and its colour,
// the SSID line (hostile bytes made well-formed), the rows of figures with their missing-value
// marks and units, and the wrapping of a text into lines by a measure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/Utf8.h"
#include "core/Formatting.h"
#include "core/Localization.h"
#include "wifi/SiteEvaluationReport.h"

namespace {

std::string text(const char* key) {
    return localizedString(key);
}

// A found, graded 2.4 GHz access point.
SiteEvaluationData found() {
    SiteEvaluationData data;
    data.ssid = "Office";
    data.bssid = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0xfe};
    data.accessPointFound = true;
    data.rssi = -55.0f;
    data.snr = 35.0f;
    data.sinr = 20.5f;
    data.grade = 87.4f;
    data.isGraded = true;
    data.channel = 6;
    data.centerFrequency = 2437.0f;
    data.coChannelCount = 2;
    data.adjacentChannelCount = 3;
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
    EXPECT_EQ(texts.ssidLine, formatString(text("SITE_EVALUATION_SSID").c_str(), "Office", 0x00, 0x1a, 0x2b,
                                           0x3c, 0x4d, 0xfe));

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
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ReportRow& row = texts.rows[i];
        EXPECT_EQ((std::vector<std::string>{row.leftLabel, row.leftValue, row.rightLabel, row.rightValue}),
                  expected[i])
            << "row " << i;
    }
    EXPECT_TRUE(texts.footnote.empty());
    EXPECT_EQ(texts.caption, text("SITE_EVALUATION_SCREENSHOT"));
    EXPECT_EQ(texts.accountLine, text("SITE_EVALUATION_ACCOUNT") + " Acme");
    EXPECT_EQ(texts.addressLine, text("SITE_EVALUATION_ADDRESS") + " 1 Main St");
    EXPECT_EQ(texts.dateLine, text("SITE_EVALUATION_CREATED_DATE") + " 1/2/2026 3:04:05 PM");
}

TEST(SiteEvaluationReportTexts, AnAccessPointNotFoundShowsMarksAndTheDemoMarksItsOwn) {
    SiteEvaluationData data;  // the preview's defaults: nothing known
    data.maxDataRate = 0;
    for (const bool demo : {false, true}) {
        data.isInternalHardware = demo;
        const std::string mark = demo ? "-- *" : "--";
        const ReportTexts texts = siteEvaluationReportTexts(data);
        EXPECT_EQ(texts.grade, demo ? "--*" : "--");
        EXPECT_EQ(texts.gradeColor, ReportGradeColor::NotGraded);
        EXPECT_EQ(texts.rows[0].leftValue, mark);
        EXPECT_EQ(texts.rows[1].leftValue, mark);
        EXPECT_EQ(texts.rows[2].leftValue, mark);
        EXPECT_EQ(texts.rows[3].leftValue, mark);
        EXPECT_EQ(texts.rows[2].rightValue, mark);
        EXPECT_EQ(texts.rows[3].rightValue, "--") << "no demo measures adjacent channels either";
        EXPECT_EQ(texts.rows[4].rightValue, mark);
        EXPECT_EQ(texts.rows[0].rightValue, "");
        EXPECT_EQ(texts.rows[1].rightValue, "");
        EXPECT_EQ(texts.footnote, demo ? text("SITE_EVALUATION_FOOTNOTE") : "");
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
    for (const Rssi& c : {Rssi{-69.99f, "SITE_EVALUATION_RSSI_TEXT_STRONG"},
                          {-70.0f, "SITE_EVALUATION_RSSI_TEXT_GOOD"},
                          {-85.0f, "SITE_EVALUATION_RSSI_TEXT_GOOD"},
                          {-85.01f, "SITE_EVALUATION_RSSI_TEXT_FAIR"},
                          {-100.0f, "SITE_EVALUATION_RSSI_TEXT_FAIR"},
                          {-100.01f, "SITE_EVALUATION_RSSI_TEXT_BAD"}}) {
        SiteEvaluationData data = found();
        data.rssi = c.dbm;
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
    data.ssid = std::string("a\xC0\xAFz\0q", 6);  // an overlong '/' and a NUL
    data.accountName =
        "\xFF"
        "Acme";
    data.accountAddress = "\xE6\x9D\xB1\xE4\xBA";  // a cut 京
    const ReportTexts texts = siteEvaluationReportTexts(data);
    const std::string fffd = "\xEF\xBF\xBD";
    EXPECT_EQ(texts.ssidLine, formatString(text("SITE_EVALUATION_SSID").c_str(),
                                           ("a" + fffd + fffd + "z" + fffd + "q").c_str(), 0x00, 0x1a, 0x2b,
                                           0x3c, 0x4d, 0xfe));
    EXPECT_EQ(texts.accountLine, text("SITE_EVALUATION_ACCOUNT") + " " + fffd + "Acme");
    EXPECT_EQ(texts.addressLine, text("SITE_EVALUATION_ADDRESS") + " \xE6\x9D\xB1" + fffd);
    for (const std::string* line : {&texts.ssidLine, &texts.accountLine, &texts.addressLine}) {
        EXPECT_TRUE(cocos2d::utf8::isWellFormed(*line));
    }
}

// ---- Wrapping ---------------------------------------------------------------------------

// A measure over glyphs of fixed widths: every character `advance` wide except those listed.
struct FixedMeasure {
    FixedMeasure(std::string t, float width, std::u32string w = {}, float wAdvance = 0)
        : text(std::move(t)), lineWidth(width), wide(std::move(w)), wideAdvance(wAdvance) {}

    std::string text;
    float lineWidth;
    float advance = 1.0f;
    std::u32string wide;  // characters `wideAdvance` wide
    float wideAdvance = 0.0f;

    std::size_t operator()(std::size_t start, bool wordWrap) {
        float used = 0;
        std::size_t end = start;
        std::size_t lastBreak = 0;  // bytes up to and including the last blank that fit
        while (end < text.size()) {
            const cocos2d::utf8::Character c = cocos2d::utf8::characterAt(text, end);
            used += wide.find(c.codepoint) != std::u32string::npos ? wideAdvance : advance;
            if (used > lineWidth) {
                break;
            }
            end += c.length;
            if (c.codepoint == U' ') {
                lastBreak = end - start;
            }
        }
        if (end == text.size() || !wordWrap) {
            return end - start;
        }
        return lastBreak;
    }
};

std::vector<std::string> wrap(FixedMeasure& measure) {
    return wrapReportText(measure.text,
                          [&measure](std::size_t start, bool wordWrap) { return measure(start, wordWrap); });
}

TEST(SiteEvaluationReportWrap, BreaksBetweenWordsAndInsideAWordLongerThanTheLine) {
    struct Case {
        std::string text;
        float width;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"", 10, {}},
        {"short", 10, {"short"}},
        {"alpha beta gamma", 11, {"alpha beta ", "gamma"}},
        // A word longer than the line breaks at the last character that fits.
        {"abcdefghijklmnop qr", 6, {"abcdef", "ghijkl", "mnop ", "qr"}},
    };
    for (const Case& c : cases) {
        FixedMeasure measure{c.text, c.width};
        EXPECT_EQ(wrap(measure), c.lines) << c.text;
    }
}

TEST(SiteEvaluationReportWrap, JapaneseBreaksBetweenCharactersNeverInsideOne) {
    // No blanks: every line is what fits, cut on a character boundary.
    FixedMeasure measure{"電波の状態はとても良好です", 4};
    const std::vector<std::string> lines = wrap(measure);
    EXPECT_EQ(lines, (std::vector<std::string>{"電波の状", "態はとて", "も良好で", "す"}));

    // A measure that counts bytes and cuts a character in half.
    const std::string text = "状態良好";
    const std::vector<std::string> halves = wrapReportText(
        text, [&text](std::size_t start, bool) { return std::min<std::size_t>(4, text.size() - start); });
    EXPECT_EQ(halves, (std::vector<std::string>{"状", "態", "良", "好"}));
}

TEST(SiteEvaluationReportWrap, AGlyphWiderThanTheLineTakesALineOfItsOwn) {
    FixedMeasure measure(
        "ab\xE2\x96\x88"
        "cd",
        3, U"\u2588", 10.0f);
    EXPECT_EQ(wrap(measure), (std::vector<std::string>{"ab", "\xE2\x96\x88", "cd"}));

    // No room at all (a label that fills its column): one character a line, and the loop ends.
    const std::string text = "-- *";
    int calls = 0;
    const std::vector<std::string> lines = wrapReportText(text, [&calls](std::size_t, bool) {
        ++calls;
        return std::size_t{0};
    });
    EXPECT_EQ(lines, (std::vector<std::string>{"-", "-", " ", "*"}));
    EXPECT_EQ(calls, 8);

    // A measure that claims more than is left takes only the rest.
    EXPECT_EQ(wrapReportText("xy", [](std::size_t, bool) { return std::size_t{99}; }),
              std::vector<std::string>{"xy"});
}

}  // namespace
