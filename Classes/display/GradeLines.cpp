/*
 * Turns a selected access point and the current list into display strings, keeping no state
 * between calls. The path runs through compute, which looks the selected BSSID up in the list,
 * begins with placeholders and replaces them with whatever the matching entry supplies. Missing
 * figures travel as NaN until the small formatters turn them into dashes, so no separate validity
 * flags are needed.
 */
#include "display/GradeLines.h"

#include <algorithm>
#include <cmath>

#include "core/AppState.h"
#include "core/Formatting.h"
#include "core/Localization.h"

using cocos2d::Color4B;

const Color4B GradeLines::kTextColour(192, 192, 192, 255);

namespace {

const Color4B kGreen(0, 255, 0, 255);
const Color4B kYellow(255, 255, 0, 255);
const Color4B kRed(255, 0, 0, 255);

std::string bytesText(const uint8_t* bytes, std::size_t length) {
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

}  // namespace

void GradeLines::gradeLetter(float percent, std::string* text, Color4B* colour) {
    // Thresholds are tested from the top, so the first one reached decides: 85 fails 90, passes 80
    // and becomes a B. NaN fails each comparison and falls through to the last branch.
    if (percent >= 90.0f) {
        *text = localizedString("SSID_GRADE_A");
        *colour = kGreen;
    } else if (percent >= 80.0f) {
        *text = localizedString("SSID_GRADE_B");
        *colour = kGreen;
    } else if (percent >= 70.0f) {
        *text = localizedString("SSID_GRADE_C");
        *colour = kYellow;
    } else if (percent >= 60.0f) {
        *text = localizedString("SSID_GRADE_D");
        *colour = kRed;
    } else {
        *text = localizedString("SSID_GRADE_F");
        *colour = kRed;
    }
}

std::string GradeLines::levelText(float dbm) {
    return std::isnan(dbm) ? "--" : formatFixed(2, dbm) + "dBm";
}

std::string GradeLines::ratioText(float dB) {
    return std::isnan(dB) ? "--" : formatFixed(2, dB) + "dB";
}

std::string GradeLines::bssidText(const uint8_t* bssid) {
    return formatString("%02x:%02x:%02x:%02x:%02x:%02x", bssid[0], bssid[1], bssid[2], bssid[3], bssid[4],
                        bssid[5]);
}

GradeLines::Texts GradeLines::compute(const SelectedAccessPoint& selected,
                                      const std::vector<std::unique_ptr<AccessPoint>>& accessPoints,
                                      int32_t band, float noiseLevel, bool channelShown) {
    Texts texts;
    // A BSSID of six zero bytes stands for no selection; the return below then leaves every text
    // but the name empty.
    const bool anySelected =
        std::any_of(selected.bssid.begin(), selected.bssid.end(), [](uint8_t b) { return b != 0; });
    if (!anySelected) {
        texts.name = channelShown ? "" : localizedString("SPECTRUM_SSID_MEASURE_NO_SSID_SELECTED");
        return texts;
    }

    // A length beyond the record's 32 bytes (a corrupt selection) is cut to them.
    std::string name = bytesText(selected.ssid.data(), std::min<std::size_t>(selected.ssidLength, 32));
    std::string grade = "--";
    Color4B gradeColour = kTextColour;
    // These stay NaN when the network is not listed, which prints as "--".
    float rssi = NAN;
    float snr = NAN;
    float sinr = NAN;
    auto found = std::find_if(accessPoints.begin(), accessPoints.end(), [&selected](const auto& point) {
        return point && point->bssid == selected.bssid;
    });
    if (found != accessPoints.end()) {
        const AccessPoint& point = **found;
        // The listed name replaces the one stored with the selection, which serves only while no
        // entry matches.
        name = bytesText(point.ssid.data(),
                         std::min<std::size_t>(point.ssidLength, AccessPoint::kMaxSsidLength));
        rssi = point.rssi;
        // A network of the other band has a level but no figures against this band's noise.
        const bool otherBand = (point.band == 0 && band != 0) || (point.band == 1 && band != 1);
        if (!otherBand) {
            snr = rssi - noiseLevel;  // NaN stays NaN
            // With a level of -60, a noise level of -95 and a span noise level of -80, the ratios
            // are 35.00dB and 20.00dB.
            sinr = rssi - point.spanNoiseLevel;
            if (point.isGraded) {
                gradeLetter(point.grade, &grade, &gradeColour);
            }
        }
    }

    texts.name = name + "  [" + bssidText(selected.bssid.data()) + "]";
    texts.gradeCaption = localizedString("SPECTRUM_SSID_MEASURE_GRADE_LINE_2_1") + " ";
    texts.grade = grade;
    texts.gradeColour = gradeColour;
    // The translations are themselves format strings: this one may consume one string, the ratio
    // line two, signal-to-noise first.
    texts.level = "  " + formatString(localizedString("SPECTRUM_SSID_MEASURE_GRADE_LINE_2_2").c_str(),
                                      levelText(rssi).c_str());
    texts.ratio = formatString(localizedString("SPECTRUM_SSID_MEASURE_GRADE_LINE_3").c_str(),
                               ratioText(snr).c_str(), ratioText(sinr).c_str());
    return texts;
}
