#include "platform/PlatformServices.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include "platform/FileUtils.h"
#include "support/TempFolder.h"

using cocos2d::LanguageType;
using tavik_test::ScopedEnv;
using tavik_test::TempFolder;
namespace platform = cocos2d::platform;

namespace {

using Env = std::optional<std::string>;

TEST(PlatformServices, LanguageAndCountryFromLocale) {
    struct Case {
        // An unset variable and an empty one are separate inputs, hence the optional.
        Env lcAll, lcMessages, lang;
        LanguageType language;
        const char* code;
        const char* country;
    };
    // The first variable that is not empty decides, in the order LC_ALL, LC_MESSAGES, LANG; "C"
    // counts as set and hides a Japanese LANG. An unsupported language answers ENGLISH but keeps
    // its own code, as pt does. The country is read only before a dot, so "de.UTF-8_DE" has none
    // and gives "--".
    const Case cases[] = {
        {std::nullopt, std::nullopt, "ja_JP.UTF-8", LanguageType::JAPANESE, "ja", "JP"},
        {"fr_FR.UTF-8", "de_DE", "ja_JP.UTF-8", LanguageType::FRENCH, "fr", "FR"},
        {"", "de_DE@euro", "ja_JP.UTF-8", LanguageType::GERMAN, "de", "DE"},
        {std::nullopt, "", "en_GB", LanguageType::ENGLISH, "en", "GB"},
        {std::nullopt, std::nullopt, "pt_BR.UTF-8", LanguageType::ENGLISH, "pt", "BR"},
        {std::nullopt, std::nullopt, "sr_RS@latin", LanguageType::ENGLISH, "sr", "RS"},
        {"ja", std::nullopt, std::nullopt, LanguageType::JAPANESE, "ja", "--"},
        {"C", std::nullopt, "ja_JP.UTF-8", LanguageType::ENGLISH, "en", "--"},
        {"POSIX", std::nullopt, std::nullopt, LanguageType::ENGLISH, "en", "--"},
        {"C.UTF-8", std::nullopt, std::nullopt, LanguageType::ENGLISH, "en", "--"},
        {"x_", std::nullopt, std::nullopt, LanguageType::ENGLISH, "en", "--"},
        {"de.UTF-8_DE", std::nullopt, std::nullopt, LanguageType::GERMAN, "de", "--"},
        {std::nullopt, std::nullopt, std::nullopt, LanguageType::ENGLISH, "en", "--"},
    };
    for (const Case& c : cases) {
        // These need names: unnamed temporaries would be destroyed before the calls below.
        ScopedEnv all("LC_ALL", c.lcAll), messages("LC_MESSAGES", c.lcMessages), lang("LANG", c.lang);
        std::string label =
            c.lcAll.value_or("-") + " " + c.lcMessages.value_or("-") + " " + c.lang.value_or("-");
        EXPECT_EQ(platform::currentLanguage(), c.language) << label;
        EXPECT_EQ(platform::currentLanguageCode(), c.code) << label;
        EXPECT_EQ(platform::countryCode(), c.country) << label;
    }
}

TEST(PlatformServices, OsVersionFromKernelRelease) {
    struct Case {
        const char* release;
        const char* expected;
    };
    // Up to three leading numbers count and missing ones become 0. Reading ends at the first part
    // that is no number, so "6.x.1" gives 6.0.0 and not 6.0.1.
    const Case cases[] = {
        {"6.1.0-18-amd64", "6.1.0"},
        {"5.15", "5.15.0"},
        {"4", "4.0.0"},
        {"10.2.3.4", "10.2.3"},
        {"6.1.0+", "6.1.0"},
        {"abc", "0.0.0"},
        {"", "0.0.0"},
        {nullptr, "0.0.0"},
        {"6.x.1", "6.0.0"},
        {"-1.2.3", "0.0.0"},
        {"2.6.32-rc1", "2.6.32"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::osVersionFromRelease(c.release), c.expected)
            << (c.release ? c.release : "(null)");
    }

    struct utsname info;
    ASSERT_EQ(uname(&info), 0);
    std::string running = platform::osVersionString();
    EXPECT_EQ(running, platform::osVersionFromRelease(info.release));
    unsigned major = 0, minor = 0, patch = 0;
    char rest = 0;
    // The %c would catch anything after the third number and make the result 4, so 3 means exactly
    // three numbers.
    EXPECT_EQ(std::sscanf(running.c_str(), "%u.%u.%u%c", &major, &minor, &patch, &rest), 3) << running;
}

TEST(PlatformServices, EmailIsNeverSent) {
    const unsigned char bytes[] = {'a', ',', 'b'};
    // Both an empty request and a complete one with an attachment must answer false.
    EXPECT_FALSE(platform::sendEmailWithAttachment({}, "", "", nullptr, 0, "", ""));
    EXPECT_FALSE(platform::sendEmailWithAttachment({"a@example.com", "b@example.com"}, "Log", "Attached",
                                                   bytes, sizeof bytes, "text/csv",
                                                   "Tavik_20240101_120000.csv"));
}

// A stand-in xdg-open on PATH that records each argument it got on its own line.
class OpenUrlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The script writes to a temporary name and then renames it, so once "args" exists it is
        // complete.
        script = bin.write("xdg-open",
                           "#!/bin/sh\n"
                           "out=\"$(dirname \"$0\")/args\"\n"
                           "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.tmp\"\n"
                           "mv \"$out.tmp\" \"$out\"\n");
        // Without the execute permission the script could not be run as a command.
        chmod(script.c_str(), 0755);
    }

    // The recorded arguments, waiting for the opener to finish.
    std::string recordedArguments() {
        // Waits at most 1000 x 10 ms, about ten seconds. If the file never comes, the caller's
        // comparison fails.
        for (int i = 0; i < 1000 && !cocos2d::FileUtils::getInstance()->isFileExist(bin / "args"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return cocos2d::FileUtils::getInstance()->getStringFromFile(bin / "args");
    }

    TempFolder bin;
    std::string script;
};

TEST_F(OpenUrlTest, UrlIsOneArgumentAndNeverShellText) {
    ScopedEnv path("PATH", bin.path() + ":/usr/bin:/bin");
    const std::string url = "https://example.com/a b;touch pwned$(id)`id`&q='x'|y";
    ASSERT_TRUE(platform::openURL(url));
    // One line for each argument, so a URL split at its space or changed by a shell would not
    // match.
    EXPECT_EQ(recordedArguments(), url + "\n");
    EXPECT_FALSE(cocos2d::FileUtils::getInstance()->isFileExist(bin / "pwned"));
}

TEST_F(OpenUrlTest, RefusesOptionsAndEmptyAndMissingOpener) {
    {
        // The opener can be found here, so the refusals come from the URLs themselves.
        ScopedEnv path("PATH", bin.path());
        EXPECT_FALSE(platform::openURL(""));
        EXPECT_FALSE(platform::openURL("--help"));
    }
    // Now the URL is good and only the opener is missing.
    TempFolder empty;
    ScopedEnv path("PATH", empty.path());
    EXPECT_FALSE(platform::openURL("https://example.com/"));
}

}  // namespace
