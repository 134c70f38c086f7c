// The texts of a site-evaluation report, as both the on-screen preview and the PDF print
// them: the grade letter and its colour, the SSID line, the five rows of figures, the
// footnote, the caption and the footer; and where those texts break into lines, which both
// do alike (where the lines stand is ReportPageGeometry). Pure functions of the report data
// and the localisation table; main thread (the table is not thread-safe).
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "scene/SiteEvaluationData.h"
#include "wifi/ReportPageGeometry.h"

namespace cocos2d {
class FontFreeType;
}

// Which colour the grade letter is printed in.
enum class ReportGradeColor { Good, Fair, Poor, NotGraded };

struct ReportRow {
    std::string leftLabel;  // the key's text and one blank
    std::string leftValue;
    std::string rightLabel;
    std::string rightValue;
};

struct ReportTexts {
    std::string title;
    std::string grade;  // the letter, or the not-graded mark
    ReportGradeColor gradeColor = ReportGradeColor::NotGraded;
    std::string ssidLine;
    std::array<ReportRow, 5> rows;
    std::string footnote;  // empty unless a demo stood in for the internal accessory
    std::string caption;
    std::string accountLine;
    std::string addressLine;
    std::string dateLine;
};

// Every text is well-formed UTF-8 (ill-formed bytes of the SSID or the typed names become
// U+FFFD, a NUL in the SSID too), so neither a label nor the PDF's UTF-8 encoder meets bytes
// it cannot take.
ReportTexts siteEvaluationReportTexts(const SiteEvaluationData& data);

// The missing-value mark: "-- *" when a demo stood in for the internal accessory, else "--".
std::string reportMissingMark(const SiteEvaluationData& data);

// The advance widths the report's lines are measured with: the regular face's own design
// widths, the same at every size, so that the preview and the PDF break every line at the same
// places. A face that cannot be read measures every character as half an em.
class ReportFontMetrics {
  public:
    explicit ReportFontMetrics(const std::string& fontFullPath);
    ~ReportFontMetrics();
    ReportFontMetrics(const ReportFontMetrics&) = delete;
    ReportFontMetrics& operator=(const ReportFontMetrics&) = delete;

    // In points at a font size in points.
    float advance(char32_t codepoint, float fontSize) const;
    float width(const std::string& text, float fontSize) const;

  private:
    std::unique_ptr<cocos2d::FontFreeType> face_;
};

// A text cut into lines no wider than `width` points at `fontSize` by the labels' own line
// breaking (cocos2d::breakTextLines), the spaces a line breaks at left off its end. A line of
// no room still moves on, one character a line. An empty text gives no line.
std::vector<std::string> reportLines(const std::string& text, float fontSize, float width,
                                     const ReportFontMetrics& metrics);

// Where the report's wrapped texts break, in the widths of the page geometry: what both the
// preview and the PDF lay out.
struct ReportLayout {
    static constexpr float kLeftColumnWidth = ReportPageGeometry::kLeftColumnWidth;

    struct Row {
        float leftLabelWidth = 0;  // where the left value starts, from the left margin
        std::vector<std::string> left;
        float rightLabelWidth = 0;
        std::vector<std::string> right;
    };
    std::vector<std::string> ssidLines;
    std::array<Row, 5> rows;
    std::vector<std::string> footnoteLines;
    // The account, address and date lines, each broken at the text width (an empty one keeps its
    // line), top to bottom, at the largest size up to the footer's own at which they all end below
    // the screenshot: a long name is kept whole and inside the page.
    std::vector<std::string> footerLines;
    float footerFontSize = ReportPageGeometry::kFooterFontSize;
};
ReportLayout layoutReport(const ReportTexts& texts, const ReportFontMetrics& metrics);

// How many lines each text of the layout takes, for the page's flow.
ReportLineCounts reportLineCounts(const ReportLayout& layout);
