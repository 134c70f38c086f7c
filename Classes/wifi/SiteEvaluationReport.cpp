/*
 * Turns the figures of a site evaluation into the report's wording and breaks that wording into
 * lines. siteEvaluationReportTexts() makes the strings, layoutReport() breaks them by the widths
 * ReportFontMetrics gives, and reportLineCounts() reduces the result to the counts the page flow
 * needs. Lengths here are in unscaled page points, so the breaks do not depend on the size at
 * which the page is shown. A figure that was not measured becomes a mark or an empty string.
 */
#include "wifi/SiteEvaluationReport.h"

#include <algorithm>
#include <cmath>

#include "2d/FontFreeType.h"
#include "base/LineBreak.h"
#include "base/Utf8.h"
#include "core/Formatting.h"
#include "core/Localization.h"
#include "wifi/SsidText.h"

namespace {

// The trailing space is measured with the label and so forms the gap before the value.
std::string label(const char* key) {
    return localizedString(key) + " ";
}

// Each limit belongs to the better grade: 80 is a B, 79.9 a C. The asterisk on an ungraded result
// points to the footnote, which is set under the same isInternalHardware condition.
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

// Coarser than the letters: A and B are Good, C is Fair, D and F are Poor. The limits 80 and 70
// must stay in step with those in gradeText().
ReportGradeColor gradeColor(const SiteEvaluationData& data) {
    if (!data.isGraded) {
        return ReportGradeColor::NotGraded;
    }
    if (data.grade >= 80.0f) {
        return ReportGradeColor::Good;
    }
    return data.grade >= 70.0f ? ReportGradeColor::Fair : ReportGradeColor::Poor;
}

// NaN stands for no reading and has to be caught first, since it fails each comparison and would
// end up as BAD. Exactly -70 and -85 are GOOD and -100 is still FAIR. The localised texts must
// each take the level as one string.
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

// Without a channel the cell stays empty instead of showing a mark. The frequency is in MHz:
// channel 6 at 2437 gives "6 (2.437 GHz)".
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

// The band is told from the channel number alone: 1 to 14 are 2.4 GHz, 15 and up 5 GHz.
std::string bandValue(const SiteEvaluationData& data) {
    if (data.channel < 1) {
        return "";
    }
    return data.channel < 15 ? "2.4 GHz" : "5 GHz";
}

// A negative count means not measured; 0 is a real result and is printed.
std::string countValue(int32_t count, const std::string& missing) {
    return count < 0 ? missing : formatFixed(0, static_cast<float>(count));
}

// The localised format must take the name as a string and then the six address bytes as integers,
// in this order.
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

    // Each row is filled in the order left label, left value, right label, right value.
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
    // The left half of the last row is blank. The rate is in kbps, with 0 for unknown: 54000 gives
    // "54.0 Mbps".
    texts.rows[4] = {" ", " ", label("SITE_EVALUATION_MAX_DATA_RATE"),
                     data.maxDataRate == 0
                         ? missing
                         : formatFixed(1, static_cast<float>(data.maxDataRate) / 1000.0f) + " Mbps"};

    // Otherwise the footnote stays empty, and no mark carries an asterisk that would need it.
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

ReportFontMetrics::ReportFontMetrics(const std::string& fontFullPath)
    : face_(cocos2d::FontFreeType::create(fontFullPath, 12.0f)) {}

ReportFontMetrics::~ReportFontMetrics() = default;

// emAdvance() is a fraction of the font size, so the 12 the face is opened with does not limit the
// sizes measured. Without a face each character counts as half the size, 6 at size 12, and lines
// can still be broken.
float ReportFontMetrics::advance(char32_t codepoint, float fontSize) const {
    return (face_ != nullptr ? face_->emAdvance(codepoint) : 0.5f) * fontSize;
}

// A plain sum of advances without kerning, the same measure reportLines() breaks by.
float ReportFontMetrics::width(const std::string& text, float fontSize) const {
    float sum = 0;
    for (char32_t c : cocos2d::utf8::decode(text)) {
        sum += advance(c, fontSize);
    }
    return sum;
}

std::vector<std::string> reportLines(const std::string& text, float fontSize, float width,
                                     const ReportFontMetrics& metrics) {
    const std::u32string characters = cocos2d::utf8::decode(text);
    std::vector<float> advances;
    advances.reserve(characters.size());
    for (char32_t c : characters) {
        advances.push_back(metrics.advance(c, fontSize));
    }
    // No room at all still breaks: every character then takes a line of its own.
    const float room = std::max(width, 0.001f);
    std::vector<std::string> lines;
    for (const cocos2d::TextLine& line : cocos2d::breakTextLines(
             characters, [&advances](std::size_t i) { return advances[i]; }, room)) {
        // Spaces at the end of a line are dropped, so they cannot shift a centred line. A line of
        // nothing but spaces becomes an empty string and still keeps its place.
        std::size_t end = line.first + line.count;
        while (end > line.first && cocos2d::isBreakingSpace(characters[end - 1])) {
            --end;
        }
        std::string out;
        for (std::size_t i = line.first; i < end; ++i) {
            cocos2d::utf8::append(characters[i], &out);
        }
        lines.push_back(out);
    }
    return lines;
}

ReportLayout layoutReport(const ReportTexts& texts, const ReportFontMetrics& metrics) {
    using L = ReportPageGeometry;
    ReportLayout layout;
    layout.ssidLines = reportLines(texts.ssidLine, L::kSsidFontSize, L::kTextWidth, metrics);
    for (std::size_t k = 0; k < texts.rows.size(); ++k) {
        const ReportRow& row = texts.rows[k];
        ReportLayout::Row& out = layout.rows[k];
        // Cut to whole points, 83.7 to 83, and the value gets the rest of the column. A label
        // wider than its column leaves a negative width, which reportLines() raises to its
        // minimum.
        out.leftLabelWidth = std::trunc(metrics.width(row.leftLabel, L::kTableFontSize));
        out.left =
            reportLines(row.leftValue, L::kTableFontSize, L::kLeftColumnWidth - out.leftLabelWidth, metrics);
        out.rightLabelWidth = std::trunc(metrics.width(row.rightLabel, L::kTableFontSize));
        out.right = reportLines(row.rightValue, L::kTableFontSize, L::kRightColumnWidth - out.rightLabelWidth,
                                metrics);
    }
    layout.footnoteLines = reportLines(texts.footnote, L::kFootnoteFontSize, L::kTextWidth, metrics);
    const std::string* footer[] = {&texts.accountLine, &texts.addressLine, &texts.dateLine};
    // Tries the footer at its usual size and goes down by half a point until it fits. Lines are
    // broken afresh each time, as smaller type breaks elsewhere. At the minimum size the result is
    // taken even if it does not fit, which is what ends the loop.
    for (float size = L::kFooterFontSize;; size -= 0.5f) {
        layout.footerLines.clear();
        for (const std::string* text : footer) {
            std::vector<std::string> lines = reportLines(*text, size, L::kTextWidth, metrics);
            // Each of the three footer texts keeps at least one line, even with nothing to print.
            if (lines.empty()) {
                lines.emplace_back();
            }
            layout.footerLines.insert(layout.footerLines.end(), lines.begin(), lines.end());
        }
        layout.footerFontSize = size;
        if (size <= L::kFooterMinFontSize || L::footerFits(layout.footerLines.size(), size)) {
            break;
        }
    }
    return layout;
}

// Caption and footer are not counted: the caption is a single label, and the footer is placed from
// the foot of the page.
ReportLineCounts reportLineCounts(const ReportLayout& layout) {
    ReportLineCounts counts;
    counts.ssid = layout.ssidLines.size();
    for (std::size_t k = 0; k < layout.rows.size(); ++k) {
        counts.left[k] = layout.rows[k].left.size();
        counts.right[k] = layout.rows[k].right.size();
    }
    counts.footnote = layout.footnoteLines.size();
    return counts;
}
