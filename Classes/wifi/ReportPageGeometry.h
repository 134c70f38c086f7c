// The site-evaluation report page's geometry, which the PDF and the on-screen preview both
// lay the page out by: every margin, font size and step on the US Letter page, and the flow
// from the grade down to the screenshot, given how many lines each text broke into. In page
// points, origin at the page's bottom-left corner, y up; the preview's page is the same page
// `scale` times the size. Pure: no engine node and no PDF call.
//
// A text line is placed by its top: the preview anchors its labels there, the PDF puts the
// baseline the line's drop below it. Where the two media differ on purpose it is said here,
// and only here: what the grade's line hangs from (ReportMedium), the room a footnote line
// takes, and how the footer stands on its feet.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

enum class ReportMedium { Paper, Screen };

struct ReportPageGeometry {
    static constexpr float kPageWidth = 612;
    static constexpr float kPageHeight = 792;
    static constexpr float kBorderInset = 36;  // the border's distance from each edge
    static constexpr float kMargin = 72;       // left and right of the logo, texts and footer
    static constexpr float kTextWidth = kPageWidth - 2 * kMargin;  // the SSID line, footnote, screenshot
    static constexpr float kLogoTopMargin = 61.2f;                 // from the page's top to the logo's
    static constexpr float kTitleFontSize = 24;                    // centred on the logo's middle
    static constexpr float kUnderlineDrop = 5;                     // the title's underline below its baseline
    static constexpr float kGradeFontSize = 75;

    // Paper: the grade's line starts this far above the logo's foot, the logo counting as at
    // least kLogoMinHeight high. Screen: it starts at the logo's foot, or kTitleClearance under
    // the title when that is lower.
    static constexpr float kGradeRise = 18;
    static constexpr float kLogoMinHeight = 30;
    static constexpr float kTitleClearance = 6;

    static constexpr float kSsidFontSize = 13;
    static constexpr float kSsidDrop = 93;  // from the grade's line top to the SSID's
    static constexpr float kSsidStep = 15;
    static constexpr float kTableGap = 18;
    static constexpr float kTableFontSize = 12;
    static constexpr float kRowStep = 17;
    static constexpr float kRightColumnX = (kPageWidth + 10) / 2;
    static constexpr float kLeftColumnWidth = kRightColumnX - 82;  // label and value, left
    static constexpr float kRightColumnWidth = kPageWidth - kMargin - kRightColumnX;
    static constexpr float kFootnoteGap = 2;
    static constexpr float kFootnoteFontSize = 10;
    static constexpr float kFootnoteStep = 14;
    static constexpr float kCaptionGap = 17;
    static constexpr float kCaptionFontSize = 12;
    static constexpr float kScreenshotGap = 20;
    // The screenshot ends no lower than this, clear of the footer.
    static constexpr float kScreenshotFloor = 108;
    static constexpr float kFooterFontSize = 11;
    // A footer too long for its lines at its own size gets smaller, down to this.
    static constexpr float kFooterMinFontSize = 6;
    // The footer's lines stand on feet kFooterStep apart at kFooterFontSize (closer at a smaller
    // size), the last on kFooterLowestFoot; the paper's baselines stand kFooterRise above.
    static constexpr float kFooterLowestFoot = 39;
    static constexpr float kFooterStep = 14;
    static constexpr float kFooterRise = 2;

    // The PDF's baselines below a line's top.
    static constexpr float kSsidBaselineDrop = 12;
    static constexpr float kTableBaselineDrop = 12;
    static constexpr float kFootnoteBaselineDrop = 10;
    static constexpr float kCaptionBaselineDrop = 12;

    // The room a footnote line takes below it: the paper's lines close up to their baselines.
    static float footnoteAdvance(ReportMedium medium) {
        return medium == ReportMedium::Paper ? 12.0f : 14.0f;
    }

    // The foot of footer line `k` of `count` (0 the top one) at `fontSize`; three lines at the
    // footer's own size stand on 67, 53 and 39.
    static float footerFoot(std::size_t k, std::size_t count, float fontSize) {
        return kFooterLowestFoot +
               static_cast<float>(count - 1 - k) * kFooterStep * fontSize / kFooterFontSize;
    }
    // Whether `count` footer lines at `fontSize` end below the screenshot's floor.
    static bool footerFits(std::size_t count, float fontSize) {
        return count == 0 || footerFoot(0, count, fontSize) + kFooterRise + fontSize <= kScreenshotFloor;
    }

    // The top of the grade's line on a page `pageHeight` high under a logo `logoHeight` high.
    static float paperGradeTop(float pageHeight, float logoHeight);
    // The top of the grade's line under the preview's logo and title, given their lower
    // edges, at `scale`.
    static float screenGradeTop(float logoBottom, float titleBottom, float scale);
};

// Where the texts under the grade stand: each line's top, and the screenshot's top edge.
struct ReportFlow {
    struct Row {
        std::vector<float> left;   // the left value's lines (the label stands on the first)
        std::vector<float> right;  // the right value's lines
        float top = 0;             // both labels' line
    };
    std::vector<float> ssidLines;
    std::array<Row, 5> rows;
    std::vector<float> footnoteLines;
    float captionTop = 0;
    float screenshotTop = 0;
};

// The line counts of the broken texts: the SSID line's, each row's left and right value's,
// the footnote's. A row takes the room of its longer value, an empty left value counting as
// one line. `gradeTop` and the result are in the medium's units, `scale` page points to them.
struct ReportLineCounts {
    std::size_t ssid = 0;
    std::array<std::size_t, 5> left{};
    std::array<std::size_t, 5> right{};
    std::size_t footnote = 0;
};
ReportFlow reportFlow(const ReportLineCounts& lines, ReportMedium medium, float gradeTop, float scale);

// The scale of a `width` x `height` screenshot whose top edge stands at `top` on the page: 1,
// or less so that it is no wider than `textWidth` and ends no lower than `lowest`, which keeps
// it clear of the footer below. In the page's own units (the preview's are scaled points); 0
// when there is no room above `lowest`.
float reportScreenshotScale(float width, float height, float textWidth, float top, float lowest);
