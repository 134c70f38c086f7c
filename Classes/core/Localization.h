// The interface texts of one language, looked up by key. The table is the JSON
// object of "localization/jp.json" when the user's language is Japanese and of
// "localization/en.json" otherwise, loaded on first use and kept for the run.
// A key the table lacks is shown as it is, so a missing or broken file leaves a
// usable, if untranslated, interface.
#pragma once

#include <memory>
#include <string>

#include <rapidjson/document.h>

#include "platform/ApplicationProtocol.h"

class Localization {
  public:
    // Created on first use with the user's current language; not thread-safe,
    // like every caller (the main thread).
    static Localization* getInstance();

    // The table of the language's file, read through the resource search paths.
    explicit Localization(cocos2d::LanguageType language);
    // A table parsed from a file's text.
    static std::unique_ptr<Localization> fromText(const std::string& fileText);

    Localization(const Localization&) = delete;
    Localization& operator=(const Localization&) = delete;

    // "localization/jp.json" for Japanese, "localization/en.json" for any other language.
    static const char* fileForLanguage(cocos2d::LanguageType language);

    // The text of the first member named key, or the key itself when there is no
    // such member or its value is not a string.
    std::string lookup(const std::string& key) const;

    // Whether the table is the Japanese one: dates then read year first ("2026/12/16 7:16:08").
    bool isJapanese() const { return japanese_; }

  private:
    Localization() = default;
    void parse(std::string text);

    rapidjson::Document document_;
    bool japanese_ = false;
};

// The interface text of a localisation key; the key itself when the table lacks it.
std::string localizedString(const std::string& key);
// Whether the interface speaks Japanese, and so writes dates year, month, day.
bool localizedDatesYearFirst();
