#include "wifi/SiteEvaluationReport.h"

#include <algorithm>
#include <cmath>

#include "base/Utf8.h"
#include "core/Formatting.h"
#include "core/Localization.h"
#include "wifi/SsidText.h"

namespace {

std::string label(const char* key) {
    return localizedString(key) + " ";
}

std::string gradeText(const SiteEvaluationData& data) {
    if (!data.isGraded) {
        return data.isInternalHardware ? "--*" : "--";
    }
    if (data.grade >= 90.0f) {
        return localizedString("SSID_GRADE_A");
    }
    if (data.grade >= 80.0f) {
        return localizedString("SSID_GRADE_B");
    }
    if (data.grade >= 70.0f) {
        return localizedString("SSID_GRADE_C");
    }
    if (data.grade >= 60.0f) {
        return localizedString("SSID_GRADE_D");
    }
    return localizedString("SSID_GRADE_F");
}

ReportGradeColor gradeColor(const SiteEvaluationData& data) {
    if (!data.isGraded) {
        return ReportGradeColor::NotGraded;
    }
    if (data.grade >= 80.0f) {
        return ReportGradeColor::Good;
    }
    return data.grade >= 70.0f ? ReportGradeColor::Fair : ReportGradeColor::Poor;
}

std::string rssiValue(const SiteEvaluationData& data) {
    if (std::isnan(data.rssi)) {
        return reportMissingMark(data);
    }
    const std::string level = formatFixed(1, data.rssi) + " dBm ";
    if (data.rssi > -70.0f) {
        return formatString(localizedString("SITE_EVALUATION_RSSI_TEXT_STRONG").c_str(), level.c_str());
    }
    if (data.rssi >= -85.0f) {
        return formatString(localizedString("SITE_EVALUATION_RSSI_TEXT_GOOD").c_str(), level.c_str());
    }
    if (data.rssi >= -100.0f) {
        return formatString(localizedString("SITE_EVALUATION_RSSI_TEXT_FAIR").c_str(), level.c_str());
    }
    return formatString(localizedString("SITE_EVALUATION_RSSI_TEXT_BAD").c_str(), level.c_str());
}

// A ratio of two levels, so dB (not dBm).
std::string ratioValue(const SiteEvaluationData& data, float db) {
    return std::isnan(db) ? reportMissingMark(data) : formatFixed(1, db) + " dB";
}

std::string channelValue(const SiteEvaluationData& data) {
    if (data.channel <= 0) {
        return "";
    }
    std::string text = std::to_string(data.channel);
    // 0 is what the scene records when the access point's span is unknown: no frequency then.
    if (!std::isnan(data.centerFrequency) && data.centerFrequency != 0.0f) {
        text += " (" + formatFixed(3, data.centerFrequency / 1000.0f) + " GHz)";
    }
    return text;
}

std::string bandValue(const SiteEvaluationData& data) {
    if (data.channel < 1) {
        return "";
    }
    return data.channel < 15 ? "2.4 GHz" : "5 GHz";
}

std::string countValue(int32_t count, const std::string& missing) {
    return count < 0 ? missing : formatFixed(0, static_cast<float>(count));
}

std::string ssidLine(const SiteEvaluationData& data) {
    const std::string ssid =
        data.ssid.empty() ? localizedString("SITE_EVALUATION_SSID_HIDDEN") : ssidDisplayText(data.ssid);
    const std::array<uint8_t, 6>& b = data.bssid;
    return formatString(localizedString("SITE_EVALUATION_SSID").c_str(), ssid.c_str(), b[0], b[1], b[2], b[3],
                        b[4], b[5]);
}

}  // namespace

std::string reportMissingMark(const SiteEvaluationData& data) {
    return data.isInternalHardware ? "-- *" : "--";
}

ReportTexts siteEvaluationReportTexts(const SiteEvaluationData& data) {
    ReportTexts texts;
    const std::string missing = reportMissingMark(data);
    texts.title = localizedString("SITE_EVALUATION_TITLE");
    texts.grade = gradeText(data);
    texts.gradeColor = gradeColor(data);
    texts.ssidLine = ssidLine(data);

    texts.rows[0] = {label("SITE_EVALUATION_RSSI"), rssiValue(data), label("SITE_EVALUATION_CHANNEL"),
                     channelValue(data)};
    texts.rows[1] = {label("SITE_EVALUATION_SNR"), ratioValue(data, data.snr), label("SITE_EVALUATION_BAND"),
                     bandValue(data)};
    texts.rows[2] = {label("SITE_EVALUATION_SINR"), ratioValue(data, data.sinr),
                     label("SITE_EVALUATION_CO_CHANNEL_INTERFERENCE"),
                     countValue(data.coChannelCount, missing)};
    texts.rows[3] = {label("SITE_EVALUATION_UTILIZATION_GRADE"),
                     data.isGraded ? texts.grade + " (" + formatFixed(0, data.grade) + "%)" : missing,
                     label("SITE_EVALUATION_ADJACENT_CHANNELS"),
                     // Never measured by a demo either, so never marked as such.
                     countValue(data.adjacentChannelCount, "--")};
    texts.rows[4] = {" ", " ", label("SITE_EVALUATION_MAX_DATA_RATE"),
                     data.maxDataRate == 0
                         ? missing
                         : formatFixed(1, static_cast<float>(data.maxDataRate) / 1000.0f) + " Mbps"};

    if (data.isInternalHardware) {
        texts.footnote = localizedString("SITE_EVALUATION_FOOTNOTE");
    }
    texts.caption = localizedString("SITE_EVALUATION_SCREENSHOT");
    namespace utf8 = cocos2d::utf8;
    texts.accountLine = localizedString("SITE_EVALUATION_ACCOUNT") + " " + utf8::sanitized(data.accountName);
    texts.addressLine =
        localizedString("SITE_EVALUATION_ADDRESS") + " " + utf8::sanitized(data.accountAddress);
    texts.dateLine =
        localizedString("SITE_EVALUATION_CREATED_DATE") + " " + utf8::sanitized(data.createdDate);
    return texts;
}

std::vector<std::string> wrapReportText(
    const std::string& text, const std::function<std::size_t(std::size_t start, bool wordWrap)>& fit) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t rest = text.size() - start;
        std::size_t n = fit(start, true);
        if (n == 0) {
            n = fit(start, false);
        }
        if (n == 0) {
            // Not even one glyph fits: it gets a line of its own rather than none at all.
            n = cocos2d::utf8::characterAt(text, start).length;
        }
        n = std::min(n, rest);
        // A cut inside a character would leave two broken halves: back off to its start.
        std::size_t whole = 0;
        while (whole < n) {
            const std::size_t length = cocos2d::utf8::characterAt(text, start + whole).length;
            if (whole + length > n) {
                break;
            }
            whole += length;
        }
        n = whole > 0 ? whole : cocos2d::utf8::characterAt(text, start).length;
        lines.push_back(text.substr(start, n));
        start += n;
    }
    return lines;
}
