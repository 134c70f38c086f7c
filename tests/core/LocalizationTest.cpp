#include "core/Localization.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

#include "platform/FileUtils.h"
#include "support/TempFolder.h"

using cocos2d::LanguageType;
using tavik_test::ScopedEnv;
using tavik_test::TempFolder;

namespace {

// A string literal with any NUL bytes inside it.
template <std::size_t N>
std::string bytes(const char (&literal)[N]) {
    return std::string(literal, N - 1);
}

TEST(Localization, LookupRules) {
    struct Case {
        std::string file;
        std::string key;
        std::string expected;
    };
    const Case cases[] = {
        {R"({"MAIN_SCENE_TITLE": "Spectrum"})", "MAIN_SCENE_TITLE", "Spectrum"},
        {R"({"A": "a"} trailing bytes, even { braces)", "A", "a"},
        {bytes("{\"A\": \"a\"}\n\0\xff junk"), "A", "a"},
        {R"({"A": "first", "A": "second"})", "A", "first"},
        {R"({"A": 1, "A": "second"})", "A", "A"},  // the first match is not a string
        {R"({"A": "a"})", "a", "a"},
        {R"({"A": "a"})", "", ""},
        {R"({"": "empty name"})", "", ""},
        {R"({"AB": "ab", "A": "a"})", "A", "a"},
        {R"({"A": "a", "AB": "ab"})", "AB", "ab"},
        {R"({"A": "a",})", "A", "A"},            // strict JSON: no trailing comma
        {R"({/* note */ "A": "a"})", "A", "A"},  // ... and no comments
        {R"(["A", "a"])", "A", "A"},
        {R"("A")", "A", "A"},
        {"", "A", "A"},
        {"no braces at all", "A", "A"},
        {R"({"A": "x\u0000y"})", "A", std::string("x\0y", 3)},
        {"{\"A\": \"\xff\xfe bad UTF-8\"}", "A", "\xff\xfe bad UTF-8"},
        {R"({"A": "日本語"})", "A", "日本語"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Localization::fromText(c.file)->lookup(c.key), c.expected) << c.file << " / " << c.key;
    }
}

TEST(Localization, JapaneseOnlyForJapanese) {
    EXPECT_STREQ(Localization::fileForLanguage(LanguageType::JAPANESE), "localization/jp.json");
    for (LanguageType other : {LanguageType::ENGLISH, LanguageType::FRENCH, LanguageType::GERMAN,
                               LanguageType::CHINESE, LanguageType::KOREAN}) {
        EXPECT_STREQ(Localization::fileForLanguage(other), "localization/en.json");
    }
}

// The language's file is found through the resource search paths; without it
// every key shows as it is.
TEST(Localization, LoadsTheLanguagesFile) {
    cocos2d::FileUtils* files = cocos2d::FileUtils::getInstance();
    const std::string savedRoot = files->getDefaultResourceRootPath();
    {
        TempFolder root;
        mkdir((root / "localization").c_str(), 0755);
        root.write("localization/en.json", R"({"HELLO": "Hello"})");
        root.write("localization/jp.json", R"({"HELLO": "こんにちは"})");
        files->setDefaultResourceRootPath(root.path());

        EXPECT_EQ(Localization(LanguageType::JAPANESE).lookup("HELLO"), "こんにちは");
        EXPECT_EQ(Localization(LanguageType::FRENCH).lookup("HELLO"), "Hello");

        std::remove((root / "localization/jp.json").c_str());
        EXPECT_EQ(Localization(LanguageType::JAPANESE).lookup("HELLO"), "HELLO");
    }
    files->setDefaultResourceRootPath(savedRoot);
}

// The one test that creates the process-wide table: a French locale reads the
// English texts of the application's own resources.
TEST(Localization, LocalizedStringUsesTheUsersLanguage) {
    ScopedEnv all("LC_ALL", std::string("fr_FR.UTF-8"));
    EXPECT_EQ(localizedString("ALERTVIEW_OK"), "OK");
    EXPECT_EQ(localizedString("EMAIL_FAIL_ALERT_TITLE"), "E-mail Not Sent");
    EXPECT_EQ(localizedString("NO_SUCH_KEY"), "NO_SUCH_KEY");
}

}  // namespace
