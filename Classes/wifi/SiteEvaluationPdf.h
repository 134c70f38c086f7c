// The site-evaluation report as a one-page PDF (US Letter, portrait) written with libharu:
// border, logo, title, grade letter, SSID line, the table of figures, the footnote, the
// screenshot with its caption and the footer, in the embedded M+ TrueType faces (UTF-8,
// Japanese included). Main thread only.
#pragma once

#include <string>

#include "wifi/SiteEvaluationReport.h"

// The files the document is made from, as full paths.
struct SiteEvaluationPdfFiles {
    std::string regularFont;  // TrueType
    std::string boldFont;     // TrueType
    std::string logo;         // PNG
    std::string screenshot;   // PNG
};

class SiteEvaluationPdf {
  public:
    // Writes the document to `path`. True only when the whole file is there; on any failure
    // (an empty path, a file that cannot be read, a folder that cannot be written, any libharu
    // error) false, with nothing left at `path` and no partial file beside it. The libharu
    // error, when there is one, goes to standard error.
    static bool write(const ReportTexts& texts, const SiteEvaluationPdfFiles& files, const std::string& path);
    // The baseline of the grade letter on a page `pageHeight` points high under a logo
    // `logoHeight` points high.
    static float gradeBaseline(float pageHeight, float logoHeight);
};
