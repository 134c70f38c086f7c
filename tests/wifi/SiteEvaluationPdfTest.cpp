// The report's PDF as poppler reads it back: one Letter page, both M+ faces embedded as
// TrueType, the texts (Japanese too) findable, wrapping that ends however narrow the room; and
// every failure (nothing to write to, a file that cannot be read, a folder that cannot be
// written) told as failure with no file and no partial file left.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "core/AppState.h"
#include "platform/Image.h"
#include "support/TempFolder.h"
#include "wifi/SiteEvaluationPdf.h"

namespace {

namespace fs = std::filesystem;

const std::string kResources = TAVIK_RESOURCE_ROOT;

// The output of a poppler tool run on a file of ours (no shell: the path is one argument).
std::string run(const std::vector<std::string>& argv) {
    std::string command;
    for (const std::string& arg : argv) {
        command += "'" + arg + "' ";  // our own temporary paths: no quote in them
    }
    command += "2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            out.append(buffer, n);
        }
        pclose(pipe);
    }
    return out;
}

// The value of a "Name:   value" line of pdfinfo.
std::string field(const std::string& info, const std::string& name) {
    const std::size_t at = info.find("\n" + name + ":");
    if (at == std::string::npos) {
        return "";
    }
    const std::size_t start = info.find_first_not_of(' ', at + name.size() + 2);
    return info.substr(start, info.find('\n', start) - start);
}

// A screenshot-like picture: dark ground with a bright band.
std::string writeScreenshot(const std::string& path, int width, int height) {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            const bool band = y > height / 3 && y < height / 2;
            p[0] = band ? 240 : 20;
            p[1] = band ? 200 : 24;
            p[2] = band ? 40 : 30;
            p[3] = 255;
        }
    }
    cocos2d::Image image;
    EXPECT_TRUE(image.initWithRawData(rgba.data(), rgba.size(), width, height));
    EXPECT_TRUE(image.saveToFile(path));
    return path;
}

ReportTexts sampleTexts() {
    ReportTexts texts;
    texts.title = "Site Evaluation Report";
    texts.grade = "B";
    texts.gradeColor = ReportGradeColor::Good;
    texts.ssidLine =
        "SSID: Office-Network-With-A-Rather-Long-Name-That-Keeps-Going-And-Going-Past-The-Line  "
        "BSSID: [00:1a:2b:3c:4d:fe]";
    texts.rows[0] = {"RSSI: ", "-55.0 dBm (strong)", "Channel: ", "6 (2.437 GHz)"};
    texts.rows[1] = {"SNR: ", "35.0 dB", "Band: ", "2.4 GHz"};
    texts.rows[2] = {"SINR: ", "20.5 dB", "Co-channel networks: ",
                     "a value long enough to wrap inside its column over three lines of the table"};
    texts.rows[3] = {"Utilization grade: ", "B (87%)", "Adjacent-channel networks: ", "3"};
    // A label that fills its whole column leaves no room: the value still comes out.
    texts.rows[4] = {"A label as wide as its whole column and more than that, surely ", "-- *",
                     "Max. data rate: ", "54.0 Mbps"};
    texts.footnote =
        "* アクセサリ未接続のデモ記録から作成したレポートです。* 印の値は実測値ではありません。"
        "この注記は二行以上に折り返されるように十分な長さにしてあります。";
    texts.caption = "Spectrum when the report was made:";
    texts.accountLine = "Account: 株式会社ケルマー Acme";
    texts.addressLine = "Address: 1 Main St";
    texts.dateLine = "Created: 1/2/2026 3:04:05 PM";
    return texts;
}

class SiteEvaluationPdfTest : public ::testing::Test {
  protected:
    void SetUp() override {
        files.regularFont = kResources + "/" + AppState::kRegularFontPath;
        files.boldFont = kResources + "/" + AppState::kBoldFontPath;
        files.logo = kResources + "/res/pdf/kelmar_logo.png";
        files.screenshot = writeScreenshot(folder / "__TMP.png", 960, 640);
        ASSERT_TRUE(fs::exists(files.regularFont)) << "fonts not generated (scripts/setup)";
    }
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    tavik_test::TempFolder folder;
    SiteEvaluationPdfFiles files;
};

TEST_F(SiteEvaluationPdfTest, OneLetterPageWithEmbeddedTrueTypeFacesAndFindableTexts) {
    // Kept in the build folder, with its rendering, for the eye.
    const std::string path = std::string(TAVIK_BINARY_DIR) + "/site_evaluation_report.pdf";
    std::remove(path.c_str());
    ASSERT_TRUE(SiteEvaluationPdf::write(sampleTexts(), files, path));
    EXPECT_FALSE(fs::exists(path + ".part"));

    const std::string info = run({"pdfinfo", path});
    EXPECT_EQ(field(info, "Pages"), "1") << info;
    EXPECT_EQ(field(info, "Page size"), "612 x 792 pts (letter)") << info;

    const std::string fonts = run({"pdffonts", path});
    int embeddedTrueType = 0;
    for (std::size_t at = fonts.find("CID TrueType"); at != std::string::npos;
         at = fonts.find("CID TrueType", at + 1)) {
        const std::size_t end = fonts.find('\n', at);
        if (fonts.substr(at, end - at).find("yes") != std::string::npos) {
            ++embeddedTrueType;
        }
    }
    EXPECT_EQ(embeddedTrueType, 2) << fonts;

    std::string textOut = run({"pdftotext", "-layout", path, "-"});
    for (const char* needle :
         {"Site Evaluation Report", "Office-Network", "[00:1a:2b:3c:4d:fe]", "株式会社ケルマー",
          "アクセサリ未接続", "54.0 Mbps", "three lines", "Created: 1/2/2026"}) {
        EXPECT_NE(textOut.find(needle), std::string::npos) << needle << "\n" << textOut;
    }

    const std::string png = std::string(TAVIK_BINARY_DIR) + "/site_evaluation_report";
    run({"pdftoppm", "-png", "-r", "72", "-singlefile", path, png});
    cocos2d::Image page;
    ASSERT_TRUE(page.initWithImageFile(png + ".png"));
    EXPECT_EQ(page.getWidth(), 612);
    EXPECT_EQ(page.getHeight(), 792);
    // The screenshot's bright band and the green grade letter are drawn.
    auto count = [&page](int r, int g, int b) {
        int n = 0;
        for (int i = 0; i < page.getWidth() * page.getHeight(); ++i) {
            const unsigned char* p = page.getData() + 4 * i;
            n += std::abs(p[0] - r) < 12 && std::abs(p[1] - g) < 12 && std::abs(p[2] - b) < 12;
        }
        return n;
    };
    EXPECT_GT(count(240, 200, 40), 3000);
    EXPECT_GT(count(25, 176, 0), 300);
}

// The grade letter's baseline under the logo, which counts as at least 30 points high.
TEST(SiteEvaluationPdfLayout, TheGradeStandsUnderTheLogo) {
    const float H = 792;
    EXPECT_FLOAT_EQ(SiteEvaluationPdf::gradeBaseline(H, 20), H - 61.2f - 30 + 18 - 75);
    EXPECT_FLOAT_EQ(SiteEvaluationPdf::gradeBaseline(H, 30), H - 61.2f - 30 + 18 - 75);
    EXPECT_FLOAT_EQ(SiteEvaluationPdf::gradeBaseline(H, 50), H - 61.2f - 50 + 18 - 75);
}

// A footer text too long for its line: every word of the page stays inside the border, and the
// whole text is there to find. The pages are kept in the build folder for the eye.
TEST_F(SiteEvaluationPdfTest, ALongAccountNameStaysWholeAndInsideThePage) {
    std::string hundred;
    while (hundred.size() < 100) {
        hundred += "Northwind Regional Facilities ";
    }
    hundred.resize(100);
    std::string seventyWide;
    for (int k = 0; k < 70; ++k) {
        seventyWide += k % 2 == 0 ? "株" : "会";
    }
    std::string hundredWide;
    for (int k = 0; k < 100; ++k) {
        hundredWide += "北";
    }
    struct Case {
        const char* name;
        std::string account;
        std::string address;
    };
    const Case cases[] = {
        {"hundred", hundred, "1 Main St"},
        {"seventy-wide", seventyWide, "1 Main St"},
        {"both-wide", hundredWide, hundredWide},
    };
    auto squeezed = [](std::string text) {
        text.erase(std::remove_if(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); }),
                   text.end());
        return text;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportTexts texts = sampleTexts();
        texts.accountLine = "Account: " + c.account;
        texts.addressLine = "Address: " + c.address;
        const std::string path = std::string(TAVIK_BINARY_DIR) + "/site_evaluation_footer_" + c.name + ".pdf";
        ASSERT_TRUE(SiteEvaluationPdf::write(texts, files, path));
        run({"pdftoppm", "-png", "-r", "72", "-singlefile", path, path.substr(0, path.size() - 4)});

        const std::string text = squeezed(run({"pdftotext", "-raw", path, "-"}));
        EXPECT_NE(text.find(squeezed(texts.accountLine)), std::string::npos) << text;
        EXPECT_NE(text.find(squeezed(texts.addressLine)), std::string::npos) << text;
        EXPECT_NE(text.find(squeezed(texts.dateLine)), std::string::npos) << text;

        // <word xMin="..." yMin="..." xMax="..." yMax="...">, y from the page's top.
        const std::string boxes = run({"pdftotext", "-bbox", path, "-"});
        const std::regex word(
            R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">)re");
        int words = 0;
        for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), word); it != std::sregex_iterator();
             ++it) {
            const float xMin = std::stof((*it)[1]);
            const float yMin = std::stof((*it)[2]);
            const float xMax = std::stof((*it)[3]);
            const float yMax = std::stof((*it)[4]);
            EXPECT_TRUE(xMin >= 36 && xMax <= 612 - 36 && yMin >= 36 && yMax <= 792 - 36)
                << it->str() << " lies outside the border";
            ++words;
        }
        EXPECT_GT(words, 20) << boxes;
    }
}

TEST_F(SiteEvaluationPdfTest, EveryFailureIsToldAndLeavesNoFile) {
    struct Case {
        const char* what;
        std::function<void(SiteEvaluationPdfFiles&, std::string&)> arrange;
    };
    const std::vector<Case> cases = {
        {"no path", [](SiteEvaluationPdfFiles&, std::string& path) { path.clear(); }},
        {"no screenshot", [](SiteEvaluationPdfFiles& f, std::string&) { f.screenshot += ".missing"; }},
        {"screenshot that is no PNG",
         [this](SiteEvaluationPdfFiles& f, std::string&) {
             f.screenshot = folder.write("broken.png", "not a png");
         }},
        {"no logo", [](SiteEvaluationPdfFiles& f, std::string&) { f.logo = "/nonexistent/logo.png"; }},
        {"font that is no TrueType",
         [this](SiteEvaluationPdfFiles& f, std::string&) { f.boldFont = folder.write("bold.ttf", "nope"); }},
        {"folder missing",
         [this](SiteEvaluationPdfFiles&, std::string& path) { path = folder / "gone/report.pdf"; }},
        // A folder where the file would go: also refused when the tests run as root.
        {"name taken by a folder",
         [this](SiteEvaluationPdfFiles&, std::string& path) {
             fs::create_directory(path = folder / "taken.pdf");
         }},
    };
    for (const Case& c : cases) {
        SiteEvaluationPdfFiles f = files;
        std::string path = folder / "report.pdf";
        const std::vector<std::string> before = folderEntries();
        c.arrange(f, path);
        const std::vector<std::string> arranged = folderEntries();
        EXPECT_FALSE(SiteEvaluationPdf::write(sampleTexts(), f, path)) << c.what;
        EXPECT_EQ(folderEntries(), arranged) << c.what << ": a file was left behind";
        EXPECT_FALSE(fs::is_regular_file(folder / "report.pdf")) << c.what;
    }
}

TEST_F(SiteEvaluationPdfTest, AReadOnlyDataFolderFailsWithNoFileLeft) {
    const std::string path = folder / "report.pdf";
    chmod(folder.path().c_str(), 0555);
    // Root writes anywhere: a root run writes as the unprivileged user for the attempt.
    const bool switched = geteuid() == 0 && seteuid(65534) == 0;
    const bool written = SiteEvaluationPdf::write(sampleTexts(), files, path);
    if (switched) {
        EXPECT_EQ(seteuid(0), 0);
    }
    chmod(folder.path().c_str(), 0700);
    EXPECT_FALSE(written);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"__TMP.png"});
}

}  // namespace
