/*
 * Writes the site evaluation report as a one-page PDF with libharu. A Writer sets up the document
 * and fonts, draws the page from top to bottom and hands over the finished bytes, which then go to
 * disk under a temporary name. The steps depend on that order, and each stops at the first error,
 * which the Writer keeps for a single report at the end. Line breaks and vertical positions come
 * from layoutReport() and reportFlow(), so the drawing code only turns them into baselines.
 * Coordinates are PDF points with the origin at the bottom left, so moving down the page means
 * subtracting.
 */
#include "wifi/SiteEvaluationPdf.h"

#include <hpdf.h>

#include <cstdio>
#include <type_traits>
#include <vector>

#include "base/OwnedHandle.h"

namespace {

// The first libharu error of one document. The handler only records it and returns: a
// longjmp out of libharu would skip the destructors of every C++ frame in between, and
// libharu itself returns an error code after calling its handler. Every call is checked
// against the recorded error instead.
struct PdfErrors {
    HPDF_STATUS error = HPDF_OK;
    HPDF_STATUS detail = 0;
};

// libharu passes back the pointer given to HPDF_New as userData. Later errors are ignored, since
// they are often just consequences of the first.
void HPDF_STDCALL onPdfError(HPDF_STATUS error, HPDF_STATUS detail, void* userData) {
    auto* errors = static_cast<PdfErrors*>(userData);
    if (errors != nullptr && errors->error == HPDF_OK) {
        errors->error = error;
        errors->detail = detail;
    }
}

// Grades A and B green, C amber, D and F red.
void gradeFill(ReportGradeColor color, float* r, float* g, float* b) {
    switch (color) {
        case ReportGradeColor::Good:
            *r = 0.1f, *g = 0.69f, *b = 0.0f;
            return;
        case ReportGradeColor::Fair:
            *r = 0.97f, *g = 0.73f, *b = 0.0f;
            return;
        case ReportGradeColor::Poor:
            *r = 0.71f, *g = 0.09f, *b = 0.0f;
            return;
        case ReportGradeColor::NotGraded:
            // Leaves the switch for black, which is also what a value outside the enumeration
            // gets.
            break;
    }
    *r = *g = *b = 0.0f;
}

// One document being written. Each step returns false once libharu has reported an error,
// and the writing stops there.
class Writer {
  public:
    // The document keeps the address of errors_, so a Writer has to stay where it was constructed.
    Writer() : pdf_(HPDF_New(&onPdfError, &errors_)) {}

    bool made() const { return pdf_ != nullptr; }
    // Looks at both the recorded error and the document's own error state, since either can be set
    // without the other.
    bool failed() const { return errors_.error != HPDF_OK || HPDF_GetError(pdf_.get()) != HPDF_OK; }
    // Prints code 0x0000 when a step gave up for a reason of its own, such as an image without
    // width, and libharu had no error.
    void report(const std::string& path) const {
        const HPDF_STATUS error = errors_.error != HPDF_OK ? errors_.error : HPDF_GetError(pdf_.get());
        std::fprintf(stderr, "site-evaluation PDF %s: libharu error 0x%04lX, detail %lu\n", path.c_str(),
                     static_cast<unsigned long>(error), static_cast<unsigned long>(errors_.detail));
    }

    // Returns false for an earlier error too, even if this status is HPDF_OK, so a failure in a
    // call that returns no status is caught at the next check.
    bool check(HPDF_STATUS status) {
        if (status != HPDF_OK && errors_.error == HPDF_OK) {
            errors_.error = status;  // a refusal that did not reach the handler
        }
        return !failed();
    }
    // Pointers land here, while an HPDF_STATUS matches the plain overload exactly and goes there.
    // The two read zero in opposite ways: a null handle is a failure, a status of 0 is HPDF_OK.
    template <typename Handle>
    bool check(Handle handle) {
        return handle != nullptr && !failed();
    }

    bool document(const SiteEvaluationPdfFiles& files) {
        HPDF_Doc pdf = pdf_.get();
        if (!check(HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL)) ||
            !check(HPDF_SetPageMode(pdf, HPDF_PAGE_MODE_USE_OUTLINE))) {
            return false;
        }
        // HPDF_TRUE embeds the font in the file, so the reader's machine need not have it. The
        // returned name belongs to the document and is what HPDF_GetFont expects.
        const char* regular = HPDF_LoadTTFontFromFile(pdf, files.regularFont.c_str(), HPDF_TRUE);
        if (!check(regular)) {
            return false;
        }
        const char* bold = HPDF_LoadTTFontFromFile(pdf, files.boldFont.c_str(), HPDF_TRUE);
        // The UTF encodings must be enabled before a font is requested with "UTF-8", or libharu
        // does not know that encoder.
        if (!check(bold) || !check(HPDF_UseUTFEncodings(pdf)) ||
            !check(HPDF_SetCurrentEncoder(pdf, "UTF-8"))) {
            return false;
        }
        titleFont_ = HPDF_GetFont(pdf, bold, "UTF-8");
        bodyFont_ = HPDF_GetFont(pdf, regular, "UTF-8");
        if (!check(titleFont_) || !check(bodyFont_)) {
            return false;
        }
        page_ = HPDF_AddPage(pdf);
        if (!check(page_) || !check(HPDF_Page_SetSize(page_, HPDF_PAGE_SIZE_LETTER, HPDF_PAGE_PORTRAIT))) {
            return false;
        }
        // The size is read back from the page, so the drawing code holds no paper size of its own;
        // portrait Letter gives 612 by 792 points.
        width_ = HPDF_Page_GetWidth(page_);
        height_ = HPDF_Page_GetHeight(page_);
        return !failed() && width_ > 0 && height_ > 0;
    }

    bool page(const ReportTexts& texts, const SiteEvaluationPdfFiles& files) {
        using G = ReportPageGeometry;
        const float W = width_;
        const float H = height_;
        // The preview breaks the same lines with the same measure.
        const ReportFontMetrics metrics(files.regularFont);
        // Measured with the regular font alone, which is enough because every line taken from this
        // layout is drawn in bodyFont_.
        const ReportLayout layout = layoutReport(texts, metrics);
        // Border.
        const float inset = G::kBorderInset;
        // The inset is taken off both sides: with 20 on a page 612 wide, the frame starts at x =
        // 20 and is 612 - 40 = 572 wide.
        if (!check(HPDF_Page_SetLineWidth(page_, 1)) || !black() ||
            !check(HPDF_Page_Rectangle(page_, inset, inset, W - 2 * inset, H - 2 * inset)) ||
            !check(HPDF_Page_Stroke(page_))) {
            return false;
        }
        // Logo, at the top left.
        HPDF_Image logo = HPDF_LoadPngImageFromFile(pdf_.get(), files.logo.c_str());
        if (!check(logo)) {
            return false;
        }
        const float logoWidth = static_cast<float>(HPDF_Image_GetWidth(logo));
        const float logoHeight = static_cast<float>(HPDF_Image_GetHeight(logo));
        const float top = H - G::kLogoTopMargin;
        // The size getters return no status, hence the failed() test first. HPDF_Page_DrawImage
        // wants the lower left corner, so the logo's height is subtracted from its top. One pixel
        // is drawn as one point.
        if (failed() ||
            !check(HPDF_Page_DrawImage(page_, logo, G::kMargin, top - logoHeight, logoWidth, logoHeight)) ||
            !black()) {
            return false;
        }
        // Title, centred beside the logo's middle, underlined.
        if (!check(HPDF_Page_BeginText(page_)) ||
            !check(HPDF_Page_SetFontAndSize(page_, titleFont_, G::kTitleFontSize))) {
            return false;
        }
        // The width is measured with the page's current font and size, so this has to follow
        // HPDF_Page_SetFontAndSize.
        const float titleWidth = textWidth(texts.title);
        const float titleX = (W - titleWidth) / 2;
        // Centres a line one font size high on the logo: with a logo 60 high and a font of 20, the
        // baseline is at top - 40 and the line reaches up to top - 20, both 10 from the middle at
        // top - 30.
        const float titleY = top - (logoHeight + G::kTitleFontSize) / 2;
        const float underlineY = titleY - G::kUnderlineDrop;
        // The text object must be closed before the underline, as paths cannot be drawn inside
        // one. On a page 612 wide, a title of 212 runs from x = 200 to 412, and so does the line.
        if (failed() || !textOut(titleX, titleY, texts.title) || !check(HPDF_Page_EndText(page_)) ||
            !check(HPDF_Page_SetLineWidth(page_, 2)) || !check(HPDF_Page_MoveTo(page_, titleX, underlineY)) ||
            !check(HPDF_Page_LineTo(page_, (W + titleWidth) / 2, underlineY)) ||
            !check(HPDF_Page_Stroke(page_))) {
            return false;
        }
        // Grade letter in its colour, its line's top where the page's flow hangs from.
        float r = 0;
        float g = 0;
        float b = 0;
        gradeFill(texts.gradeColor, &r, &g, &b);
        if (!check(HPDF_Page_SetFontAndSize(page_, bodyFont_, G::kGradeFontSize)) ||
            !check(HPDF_Page_SetRGBFill(page_, r, g, b)) || !check(HPDF_Page_BeginText(page_))) {
            return false;
        }
        const float gradeWidth = textWidth(texts.grade);
        const float gradeTop = G::paperGradeTop(H, logoHeight);
        // The baseline is one font size below gradeTop, the same sum as in gradeBaseline(), so the
        // two must change together. black() then ends the grade's colour, which would otherwise
        // carry over to the SSID line.
        if (failed() || !textOut((W - gradeWidth) / 2, gradeTop - G::kGradeFontSize, texts.grade) ||
            !check(HPDF_Page_EndText(page_)) || !black()) {
            return false;
        }
        // Uses the number of lines each text was broken into, so extra lines move everything below
        // them down. Scale 1 keeps the positions in points.
        const ReportFlow flow = reportFlow(reportLineCounts(layout), ReportMedium::Paper, gradeTop, 1.0f);
        // SSID line, each line centred.
        if (!check(HPDF_Page_SetFontAndSize(page_, bodyFont_, G::kSsidFontSize)) ||
            !check(HPDF_Page_BeginText(page_))) {
            return false;
        }
        // The width is measured again for each line, since wrapped lines differ in length and each
        // has its own centre. The flow needs a top for every line of the layout.
        for (std::size_t k = 0; k < layout.ssidLines.size(); ++k) {
            const std::string& line = layout.ssidLines[k];
            const float lineWidth = textWidth(line);
            if (failed() || !textOut((W - lineWidth) / 2, flow.ssidLines[k] - G::kSsidBaselineDrop, line)) {
                return false;
            }
        }
        if (!check(HPDF_Page_EndText(page_)) || !black()) {
            return false;
        }
        // The table: labels and values side by side in two columns; a value too long for its
        // column wraps under itself and pushes the next row down.
        if (!check(HPDF_Page_SetFontAndSize(page_, bodyFont_, G::kTableFontSize))) {
            return false;
        }
        const float drop = G::kTableBaselineDrop;
        const float left = G::kMargin;
        const float right = G::kRightColumnX;
        // One index serves the texts, the layout and the flow, so all three must have the same
        // number of rows.
        for (std::size_t k = 0; k < texts.rows.size(); ++k) {
            const ReportRow& row = texts.rows[k];
            const ReportLayout::Row& lines = layout.rows[k];
            const ReportFlow::Row& at = flow.rows[k];
            // A value starts where its label ends: with the margin at 40 and a label 70 wide, the
            // value and its wrapped lines stand at x = 110. Both columns share the row's top for
            // their labels.
            if (!check(HPDF_Page_BeginText(page_)) || !textOut(left, at.top - drop, row.leftLabel) ||
                !textLines(left + lines.leftLabelWidth, at.left, drop, lines.left) ||
                !textOut(right, at.top - drop, row.rightLabel) ||
                !textLines(right + lines.rightLabelWidth, at.right, drop, lines.right) ||
                !check(HPDF_Page_EndText(page_))) {
                return false;
            }
        }
        // Footnote.
        if (!layout.footnoteLines.empty()) {
            if (!check(HPDF_Page_SetFontAndSize(page_, bodyFont_, G::kFootnoteFontSize)) ||
                !check(HPDF_Page_BeginText(page_)) ||
                !textLines(left, flow.footnoteLines, G::kFootnoteBaselineDrop, layout.footnoteLines) ||
                !check(HPDF_Page_EndText(page_))) {
                return false;
            }
        }
        // Caption and screenshot: within the text width, ending clear of the footer.
        if (!check(HPDF_Page_SetFontAndSize(page_, bodyFont_, G::kCaptionFontSize)) ||
            !check(HPDF_Page_BeginText(page_)) ||
            !textOut(left, flow.captionTop - G::kCaptionBaselineDrop, texts.caption) ||
            !check(HPDF_Page_EndText(page_))) {
            return false;
        }
        HPDF_Image shot = HPDF_LoadPngImageFromFile(pdf_.get(), files.screenshot.c_str());
        if (!check(shot)) {
            return false;
        }
        const float shotWidth = static_cast<float>(HPDF_Image_GetWidth(shot));
        const float shotHeight = static_cast<float>(HPDF_Image_GetHeight(shot));
        // An image without area is refused before its size is used to work out the scale.
        if (failed() || shotWidth <= 0 || shotHeight <= 0) {
            return false;
        }
        const float imageTop = flow.screenshotTop;
        const float f =
            reportScreenshotScale(shotWidth, shotHeight, W - 2 * G::kMargin, imageTop, G::kScreenshotFloor);
        // One factor for both directions keeps the proportions. A shot of 1000 by 500 at f = 0.5
        // becomes 500 by 250, so on a page 612 wide it starts at x = 56, with its lower edge 250
        // below imageTop.
        if (!check(HPDF_Page_DrawImage(page_, shot, (W - shotWidth * f) / 2, imageTop - shotHeight * f,
                                       shotWidth * f, shotHeight * f)) ||
            !black()) {
            return false;
        }
        // Footer.
        const std::vector<std::string>& footer = layout.footerLines;
        // The size comes from the layout and not from a constant, because the footer's lines were
        // broken for that size.
        if (!check(HPDF_Page_SetFontAndSize(page_, bodyFont_, layout.footerFontSize)) ||
            !check(HPDF_Page_BeginText(page_))) {
            return false;
        }
        for (std::size_t k = 0; k < footer.size(); ++k) {
            // The foot of a line depends on how many lines there are as well as on k, and the
            // baseline lies kFooterRise above it.
            const float foot = G::footerFoot(k, footer.size(), layout.footerFontSize);
            if (!textOut(left, foot + G::kFooterRise, footer[k])) {
                return false;
            }
        }
        return check(HPDF_Page_EndText(page_));
    }

    // The document's bytes.
    bool bytes(std::vector<unsigned char>* out) {
        HPDF_Doc pdf = pdf_.get();
        if (!check(HPDF_SaveToStream(pdf))) {
            return false;
        }
        // The stream has a size only after HPDF_SaveToStream, and an empty one counts as a
        // failure.
        const HPDF_UINT32 size = HPDF_GetStreamSize(pdf);
        if (failed() || size == 0) {
            return false;
        }
        out->assign(size, 0);
        // Goes in as the room in the buffer and comes back as the number of bytes delivered, so a
        // short read shows up as a difference from `size`.
        HPDF_UINT32 read = size;
        const HPDF_STATUS status = HPDF_ReadFromStream(pdf, out->data(), &read);
        // Reading up to the end may be told as the stream's end rather than as success.
        if (status == HPDF_STREAM_EOF && read == size) {
            // Reaching the end may have gone through the handler as well. Both records are cleared
            // so that failed() does not report a complete read as an error.
            if (errors_.error == HPDF_STREAM_EOF) {
                errors_ = PdfErrors();
            }
            HPDF_ResetError(pdf);
            return true;
        }
        return check(status) && read == size;
    }

  private:
    bool black() {
        // Text is painted with the fill colour and lines with the stroke colour, so both are set.
        return check(HPDF_Page_SetGrayFill(page_, 0)) && check(HPDF_Page_SetGrayStroke(page_, 0));
    }

    // Returns a bare number, so callers test failed() before they use the position worked out from
    // it.
    float textWidth(const std::string& text) { return HPDF_Page_TextWidth(page_, text.c_str()); }

    bool textOut(float x, float y, const std::string& text) {
        // An empty text succeeds without a call, so optional labels and values need no test at the
        // call site.
        return text.empty() || check(HPDF_Page_TextOut(page_, x, y, text.c_str()));
    }

    // Line k with its baseline `drop` below its top `tops[k]`.
    bool textLines(float x, const std::vector<float>& tops, float drop,
                   const std::vector<std::string>& lines) {
        // Stops at the shorter of the two vectors, so a line without a top is not drawn.
        for (std::size_t k = 0; k < lines.size() && k < tops.size(); ++k) {
            if (!textOut(x, tops[k] - drop, lines[k])) {
                return false;
            }
        }
        return true;
    }

    PdfErrors errors_;  // before the document, whose handler writes into it
    // HPDF_Free also releases the fonts, pages and images of the document, so the raw handles
    // below are borrowed and must not outlive it.
    cocos2d::OwnedHandle<std::remove_pointer_t<HPDF_Doc>, &HPDF_Free> pdf_;
    HPDF_Font titleFont_ = nullptr;
    HPDF_Font bodyFont_ = nullptr;
    HPDF_Page page_ = nullptr;
    float width_ = 0;
    float height_ = 0;
};

// Writes the bytes beside the path and renames them into place, so that the path holds
// either the whole document or nothing.
bool writeWhole(const std::vector<unsigned char>& bytes, const std::string& path) {
    const std::string partial = path + ".part";
    {
        cocos2d::FileHandle file(std::fopen(partial.c_str(), "wb"));
        if (!file) {
            return false;
        }
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size() &&
                             std::fflush(file.get()) == 0;
        // The file is closed before `written` is looked at, so it is no longer open when it is
        // removed. The result of closing counts too, as buffered data can still fail to reach the
        // disk then.
        if (!cocos2d::closeFile(file) || !written) {
            std::remove(partial.c_str());
            return false;
        }
    }
    // The file handle's scope has ended by now. If the rename fails, only the partial file is
    // removed and whatever stood at the path before stays.
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

}  // namespace

// Height of the grade letter's baseline above the bottom of the page, for a logo of the given
// height in points.
float SiteEvaluationPdf::gradeBaseline(float pageHeight, float logoHeight) {
    return ReportPageGeometry::paperGradeTop(pageHeight, logoHeight) - ReportPageGeometry::kGradeFontSize;
}

bool SiteEvaluationPdf::write(const ReportTexts& texts, const SiteEvaluationPdfFiles& files,
                              const std::string& path) {
    if (path.empty()) {
        return false;
    }
    std::vector<unsigned char> bytes;
    {
        // The inner block frees the libharu document before the disk is touched; `bytes` is a copy
        // and outlives it.
        Writer writer;
        if (!writer.made()) {
            return false;
        }
        // The short circuit keeps the order and skips the remaining steps after a failure, so the
        // report names the first error and nothing is written to the path.
        if (!writer.document(files) || !writer.page(texts, files) || !writer.bytes(&bytes)) {
            writer.report(path);
            return false;
        }
    }
    return writeWhole(bytes, path);
}
