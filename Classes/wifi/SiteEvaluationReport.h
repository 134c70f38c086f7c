// The texts of a site-evaluation report, as both the on-screen preview and the PDF print
// them: the grade letter and its colour, the SSID line, the five rows of figures, the
// footnote, the caption and the footer. Pure functions of the report data and the
// localisation table; main thread (the table is not thread-safe).
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "scene/SiteEvaluationData.h"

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

// Splits a text into lines. `fit(start, wordWrap)` tells how many bytes of the text from
// byte `start` fit on one line, breaking only between words when wordWrap is set. Each
// line takes what fits between words, else what fits at all, else one character, so a
// glyph wider than the line (or a line of no width) still moves on; the lines joined give
// the text back. An empty text gives no line.
std::vector<std::string> wrapReportText(
    const std::string& text, const std::function<std::size_t(std::size_t start, bool wordWrap)>& fit);
