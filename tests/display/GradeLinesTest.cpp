// What the grade lines say about the selected access point: grade letters and
// colours at their thresholds, levels, the band check, a selection missing from
// the list, the hint, and SSID bytes that are not UTF-8.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/AppState.h"
#include "display/GradeLines.h"

namespace {

using cocos2d::Color4B;
const Color4B kGreen(0, 255, 0, 255), kYellow(255, 255, 0, 255), kRed(255, 0, 0, 255);
// Shared by the listed records and the selection, so they match by address even when their names
// differ. The bytes 0x00 and 0xff also show that the text has two lower-case hex digits per byte.
const std::array<uint8_t, 6> kBssid{0x00, 0x1a, 0x2b, 0xc3, 0xd4, 0xff};

// The name is copied without a terminator and its length kept apart, so it may contain any byte.
// It must not be longer than the record's ssid array, as the copy does not check.
std::unique_ptr<AccessPoint> accessPoint(const std::string& ssid, int32_t band, float rssi, bool graded,
                                         float grade, float spanNoise) {
    auto point = std::make_unique<AccessPoint>();
    point->ssidLength = static_cast<uint8_t>(ssid.size());
    std::copy(ssid.begin(), ssid.end(), point->ssid.begin());
    point->bssid = kBssid;
    point->band = band;
    point->rssi = rssi;
    point->isGraded = graded;
    point->grade = grade;
    point->spanNoiseLevel = spanNoise;
    return point;
}

SelectedAccessPoint selection(const std::string& ssid) {
    SelectedAccessPoint selected;
    selected.ssidLength = static_cast<uint8_t>(ssid.size());
    std::copy(ssid.begin(), ssid.end(), selected.ssid.begin());
    selected.bssid = kBssid;
    return selected;
}

// The thresholds belong to the higher grade: 90 is an A and 89.99 a B. NAN reaches no threshold
// and so ends as a red F, whereas an unknown level or ratio is written as dashes.
TEST(GradeLines, GradesTakeTheHigherLetterAtEachThreshold) {
    struct Case {
        float percent;
        const char* letter;
        Color4B colour;
    } cases[] = {
        {100, "A", kGreen},    {90, "A", kGreen},  {89.99f, "B", kGreen}, {80, "B", kGreen},
        {79.9f, "C", kYellow}, {70, "C", kYellow}, {69.9f, "D", kRed},    {60, "D", kRed},
        {59.99f, "F", kRed},   {0, "F", kRed},     {NAN, "F", kRed},
    };
    for (const Case& c : cases) {
        std::string text;
        Color4B colour;
        GradeLines::gradeLetter(c.percent, &text, &colour);
        EXPECT_EQ(text, c.letter) << c.percent;
        EXPECT_EQ(colour, c.colour) << c.percent;
    }
    EXPECT_EQ(GradeLines::levelText(-67.0f), "-67.00dBm");
    EXPECT_EQ(GradeLines::levelText(3.14159f), "3.14dBm");
    EXPECT_EQ(GradeLines::levelText(NAN), "--");
    EXPECT_EQ(GradeLines::ratioText(35.0f), "35.00dB");
    EXPECT_EQ(GradeLines::ratioText(NAN), "--");
}

// The listed record has an RSSI of -60 and a span noise of -85. SNR uses the noise passed to
// compute(), -60 - (-95) = 35, and SINR the record's span noise, -60 - (-85) = 25. That is why an
// unknown noise blanks SNR alone. A record from the other band keeps its name and RSSI but loses
// its grade and both ratios.
TEST(GradeLines, LinesOfTheSelectedAccessPoint) {
    const std::string bssid = "[00:1a:2b:c3:d4:ff]";
    struct Case {
        const char* name;
        std::string listed;  // "" none listed
        int32_t apBand;
        bool graded;
        int32_t band;
        float noise;
        std::string nameLine, grade;
        Color4B gradeColour;
        std::string level, ratio;
    } cases[] = {
        {"graded, same band", "Office", 0, true, 0, -95, "Office  " + bssid, "B", kGreen, "  RSSI: -60.00dBm",
         "SNR: 35.00dB  SINR: 25.00dB"},
        {"ungraded", "Office", 0, false, 0, -95, "Office  " + bssid, "--", GradeLines::kTextColour,
         "  RSSI: -60.00dBm", "SNR: 35.00dB  SINR: 25.00dB"},
        {"noise unknown", "Office", 0, true, 0, NAN, "Office  " + bssid, "B", kGreen, "  RSSI: -60.00dBm",
         "SNR: --  SINR: 25.00dB"},
        {"5 GHz network while 2.4 GHz shows", "Office", 1, true, 0, -95, "Office  " + bssid, "--",
         GradeLines::kTextColour, "  RSSI: -60.00dBm", "SNR: --  SINR: --"},
        {"2.4 GHz network while 5 GHz shows", "Office", 0, true, 1, -95, "Office  " + bssid, "--",
         GradeLines::kTextColour, "  RSSI: -60.00dBm", "SNR: --  SINR: --"},
        {"not in the list", "", 0, true, 0, -95, "Selected  " + bssid, "--", GradeLines::kTextColour,
         "  RSSI: --", "SNR: --  SINR: --"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<AccessPoint>> list;
        list.push_back(nullptr);  // the list may hold empty slots
        if (!c.listed.empty())
            list.push_back(accessPoint(c.listed, c.apBand, -60.0f, c.graded, 85.0f, -85.0f));
        // The selection carries another name than the list on purpose: \"Office\" in the result
        // proves that the listed record supplies it, and \"Selected\" shows up when no record
        // matches.
        GradeLines::Texts t = GradeLines::compute(selection("Selected"), list, c.band, c.noise, false);
        EXPECT_EQ(t.name, c.nameLine);
        EXPECT_EQ(t.gradeCaption, "Grade: ");
        EXPECT_EQ(t.grade, c.grade);
        EXPECT_EQ(t.gradeColour, c.gradeColour);
        EXPECT_EQ(t.level, c.level);
        EXPECT_EQ(t.ratio, c.ratio);
    }
}

TEST(GradeLines, NothingSelectedShowsTheHintUnlessAChannelIsShown) {
    std::vector<std::unique_ptr<AccessPoint>> list;
    // A graded record is listed, so the hint depends on the selection being empty and not on an
    // empty list.
    list.push_back(accessPoint("Office", 0, -60, true, 95, -85));
    SelectedAccessPoint none;  // all-zero BSSID, whatever the SSID bytes say
    none.ssidLength = 3;
    for (bool channelShown : {false, true}) {
        GradeLines::Texts t = GradeLines::compute(none, list, 0, -95, channelShown);
        EXPECT_EQ(t.name, channelShown ? "" : "No access point selected");
        // Joining the four texts checks at once that they are all empty, including the caption,
        // which is otherwise \"Grade: \" even without a grade.
        EXPECT_EQ(t.gradeCaption + t.grade + t.level + t.ratio, "");
    }
}

// The literal is split because a hex escape takes in every hex digit that follows: \"\\xFE\"
// directly before \"caf\" would swallow those letters. The explicit length of 8 keeps the bytes
// from the NUL on; without it the string would end after 6.
TEST(GradeLines, SsidBytesPassThroughAndTheFirstMatchingRecordCounts) {
    // Bytes from the air: invalid UTF-8 and a NUL stay as they are for the label,
    // which shows U+FFFD for them; a length beyond 32 is cut to the record.
    const std::string raw(
        "\xFF\xFE"
        "caf\xC3"
        "\x00"
        "x",
        8);
    std::vector<std::unique_ptr<AccessPoint>> list;
    list.push_back(accessPoint(raw, 0, -50, true, 95, -85));
    // Same address as the record before it but with a grade of 10, which would read \"F\". The
    // \"A\" expected below shows that the search stops at the first match.
    list.push_back(accessPoint("Second", 0, -70, true, 10, -85));
    GradeLines::Texts t = GradeLines::compute(selection("ignored"), list, 0, -95, false);
    EXPECT_EQ(t.name, raw + "  [00:1a:2b:c3:d4:ff]");
    EXPECT_EQ(t.grade, "A");

    SelectedAccessPoint corrupt = selection(std::string(32, 'z'));
    // The length byte claims more than the 32 bytes that were filled in. With an empty list the
    // name has to come from the selection, so this length is the one that must be limited.
    corrupt.ssidLength = 200;
    t = GradeLines::compute(corrupt, {}, 0, -95, false);
    EXPECT_EQ(t.name, std::string(32, 'z') + "  [00:1a:2b:c3:d4:ff]");
}

}  // namespace
