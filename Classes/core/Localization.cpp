#include "core/Localization.h"

#include <cstring>

#include "platform/FileUtils.h"
#include "platform/PlatformServices.h"

Localization* Localization::getInstance() {
    // The platform's language is what the application object reports; asking it
    // directly lets texts be looked up before (and without) the application loop.
    static Localization* instance = new Localization(cocos2d::platform::currentLanguage());
    return instance;
}

Localization::Localization(cocos2d::LanguageType language)
    : japanese_(language == cocos2d::LanguageType::JAPANESE) {
    parse(cocos2d::FileUtils::getInstance()->getStringFromFile(fileForLanguage(language)));
}

std::unique_ptr<Localization> Localization::fromText(const std::string& fileText) {
    std::unique_ptr<Localization> table(new Localization());
    table->parse(fileText);
    return table;
}

const char* Localization::fileForLanguage(cocos2d::LanguageType language) {
    return language == cocos2d::LanguageType::JAPANESE ? "localization/jp.json" : "localization/en.json";
}

void Localization::parse(std::string text) {
    // Whatever follows the last closing brace (an editor's stray bytes) is ignored.
    std::size_t lastBrace = text.rfind('}');
    text.resize(lastBrace == std::string::npos ? 0 : lastBrace + 1);
    // A failed parse leaves a document that is not an object: every lookup then
    // gives its key back.
    document_.Parse(text.data(), text.size());
}

std::string Localization::lookup(const std::string& key) const {
    if (key.empty() || document_.HasParseError() || !document_.IsObject()) {
        return key;
    }
    for (auto member = document_.MemberBegin(); member != document_.MemberEnd(); ++member) {
        const rapidjson::Value& name = member->name;
        if (name.GetStringLength() == key.size() &&
            std::memcmp(name.GetString(), key.data(), key.size()) == 0) {
            if (!member->value.IsString()) {
                return key;
            }
            return std::string(member->value.GetString(), member->value.GetStringLength());
        }
    }
    return key;
}

std::string localizedString(const std::string& key) {
    return Localization::getInstance()->lookup(key);
}

bool localizedDatesYearFirst() {
    return Localization::getInstance()->isJapanese();
}
