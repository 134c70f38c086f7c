// Guards the two localisation files against the code: every key the code looks
// up is in both files, both files hold the same keys, and a format text has the
// printf conversions its callers pass.
//
// The code is read as text. A key is recognised when it is the literal argument
// of localizedString("..."), or a literal that is a key by its name (an alert's
// "..._ALERT_TITLE", "..._ALERT_MSG", and "ALERTVIEW_..." buttons, which the alert
// looks up itself). A format text is recognised in
// formatString(localizedString("KEY").c_str(), args...): write format lookups in
// that form so the arguments are counted here.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The printf conversions of a text in order, one entry per argument they take:
// "*" for a star width or precision, else length and conversion ("d", "lld", "s").
std::vector<std::string> conversions(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            continue;
        }
        std::size_t j = i + 1;
        if (j < text.size() && text[j] == '%') {
            i = j;
            continue;
        }
        std::vector<std::string> stars;
        while (j < text.size() && std::string("-+ #0'").find(text[j]) != std::string::npos) {
            ++j;
        }
        auto number = [&] {
            if (j < text.size() && text[j] == '*') {
                stars.push_back("*");
                ++j;
            }
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
                ++j;
            }
        };
        number();
        if (j < text.size() && text[j] == '.') {
            ++j;
            number();
        }
        std::string length;
        while (j < text.size() && std::string("hlLqjzt").find(text[j]) != std::string::npos) {
            length += text[j++];
        }
        if (j < text.size() && std::string("diouxXeEfFgGaAcspn").find(text[j]) != std::string::npos) {
            out.insert(out.end(), stars.begin(), stars.end());
            out.push_back(length + text[j]);
            i = j;
        }
    }
    return out;
}

struct KeyUse {
    std::set<std::string> keys;
    // Key -> the argument counts of each formatString call that uses it as format.
    std::map<std::string, std::vector<int>> formatArguments;
};

// Counts the arguments after the format, up to the formatString call's closing
// parenthesis: top-level commas, outside nested brackets and literals.
int countTrailingArguments(const std::string& source, std::size_t pos) {
    int depth = 0;
    int commas = 0;
    for (std::size_t i = pos; i < source.size(); ++i) {
        char c = source[i];
        if (c == '"' || c == '\'') {
            for (++i; i < source.size() && source[i] != c; ++i) {
                if (source[i] == '\\') {
                    ++i;
                }
            }
        } else if (c == '(' || c == '[' || c == '{') {
            ++depth;
        } else if (c == ')' || c == ']' || c == '}') {
            if (depth == 0) {
                return commas;
            }
            --depth;
        } else if (c == ',' && depth == 0) {
            ++commas;
        }
    }
    return -1;
}

// Reads a string literal without escapes at pos ('"' expected); npos when there is none.
std::size_t readLiteral(const std::string& source, std::size_t pos, std::string& literal) {
    if (pos >= source.size() || source[pos] != '"') {
        return std::string::npos;
    }
    std::size_t close = source.find_first_of("\"\\\n", pos + 1);
    if (close == std::string::npos || source[close] != '"') {
        return std::string::npos;
    }
    literal = source.substr(pos + 1, close - pos - 1);
    return close + 1;
}

std::size_t skipSpace(const std::string& source, std::size_t pos) {
    while (pos < source.size() && std::isspace(static_cast<unsigned char>(source[pos]))) {
        ++pos;
    }
    return pos;
}

// Matches text at pos (after white space); the position after it, or npos.
std::size_t expect(const std::string& source, std::size_t pos, const std::string& text) {
    pos = skipSpace(source, pos);
    return source.compare(pos, text.size(), text) == 0 ? pos + text.size() : std::string::npos;
}

// localizedString("KEY") at pos: the key and the position after the call, or npos.
std::size_t readLookup(const std::string& source, std::size_t pos, std::string& key) {
    pos = expect(source, pos, "localizedString(");
    if (pos == std::string::npos) {
        return pos;
    }
    pos = readLiteral(source, skipSpace(source, pos), key);
    return pos == std::string::npos ? pos : expect(source, pos, ")");
}

// A key by its name alone: an alert's title or message, or an alert button.
bool isKeyByName(const std::string& s) {
    auto endsWith = [&s](const std::string& tail) {
        return s.size() > tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    };
    for (char c : s) {
        if (!(std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) ||
              c == '_')) {
            return false;
        }
    }
    return endsWith("_ALERT_TITLE") || endsWith("_ALERT_MSG") ||
           (s.rfind("ALERTVIEW_", 0) == 0 && s.size() > 10);
}

void scanSource(const std::string& source, KeyUse& use) {
    std::string key;
    for (std::size_t pos = source.find("localizedString("); pos != std::string::npos;
         pos = source.find("localizedString(", pos + 1)) {
        if (readLookup(source, pos, key) != std::string::npos) {
            use.keys.insert(key);
        }
    }
    for (std::size_t pos = source.find('"'); pos != std::string::npos; pos = source.find('"', pos)) {
        std::size_t after = readLiteral(source, pos, key);
        if (after == std::string::npos) {
            ++pos;
            continue;
        }
        if (isKeyByName(key)) {
            use.keys.insert(key);
        }
        pos = after;
    }
    for (std::size_t pos = source.find("formatString("); pos != std::string::npos;
         pos = source.find("formatString(", pos + 1)) {
        std::size_t after = readLookup(source, pos + std::string("formatString(").size(), key);
        if (after != std::string::npos) {
            after = expect(source, after, ".c_str()");
        }
        if (after != std::string::npos) {
            use.formatArguments[key].push_back(countTrailingArguments(source, after));
        }
    }
}

struct Table {
    std::vector<std::string> keysInOrder;
    std::map<std::string, std::string> texts;
    std::string error;
};

Table loadTable(const std::string& name) {
    Table table;
    std::string text = readFile(fs::path(TAVIK_RESOURCE_ROOT) / "localization" / name);
    rapidjson::Document doc;
    doc.Parse(text.data(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        table.error = name + " is not a JSON object";
        return table;
    }
    for (auto m = doc.MemberBegin(); m != doc.MemberEnd(); ++m) {
        std::string key(m->name.GetString(), m->name.GetStringLength());
        if (!m->value.IsString()) {
            table.error += name + ": " + key + " is not a string; ";
            continue;
        }
        if (table.texts.count(key) != 0) {
            table.error += name + ": " + key + " appears twice; ";
        }
        table.keysInOrder.push_back(key);
        table.texts.emplace(key, std::string(m->value.GetString(), m->value.GetStringLength()));
    }
    return table;
}

TEST(LocalizationFiles, ScannerFindsKeysAndFormatArguments) {
    KeyUse use;
    scanSource(R"src(
        label->setString(localizedString("MAIN_SCENE_TITLE"));
        showAlert("CAPTURE_MENU_SAVE_FAILED_ALERT_TITLE", "CAPTURE_MENU_SAVE_FAILED_ALERT_MSG", "ALERTVIEW_OK");
        text = formatString(localizedString("SETTINGS_COUNT").c_str(), count);
        text = formatString( localizedString( "SETTINGS_SPAN" ).c_str(), f(a, b), "x,y", ',', v[1]);
        sql = "SELECT * FROM HARDWARE_INFO";
    )src",
               use);
    EXPECT_EQ(use.keys, (std::set<std::string>{"MAIN_SCENE_TITLE", "CAPTURE_MENU_SAVE_FAILED_ALERT_TITLE",
                                               "CAPTURE_MENU_SAVE_FAILED_ALERT_MSG", "ALERTVIEW_OK",
                                               "SETTINGS_COUNT", "SETTINGS_SPAN"}));
    EXPECT_EQ(use.formatArguments["SETTINGS_COUNT"], std::vector<int>{1});
    EXPECT_EQ(use.formatArguments["SETTINGS_SPAN"], std::vector<int>{4});

    EXPECT_EQ(conversions("%d of %s, 100%% at %.*f %lld %zd"),
              (std::vector<std::string>{"d", "s", "*", "f", "lld", "zd"}));
    EXPECT_TRUE(conversions("50%オフ").empty());
}

TEST(LocalizationFiles, BothFilesHoldTheSameKeysWithMatchingConversions) {
    Table en = loadTable("en.json");
    Table jp = loadTable("jp.json");
    ASSERT_EQ(en.error, "");
    ASSERT_EQ(jp.error, "");
    for (const auto& [key, text] : en.texts) {
        ASSERT_EQ(jp.texts.count(key), 1u) << key << " is missing from jp.json";
        EXPECT_FALSE(text.empty()) << key << " is empty in en.json";
        EXPECT_FALSE(jp.texts[key].empty()) << key << " is empty in jp.json";
        EXPECT_EQ(conversions(text), conversions(jp.texts[key])) << key << ": en and jp take other arguments";
    }
    for (const auto& entry : jp.texts) {
        EXPECT_EQ(en.texts.count(entry.first), 1u) << entry.first << " is missing from en.json";
    }
}

TEST(LocalizationFiles, EveryKeyTheCodeUsesIsThere) {
    KeyUse use;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(TAVIK_SOURCE_DIR) / "Classes")) {
        std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h")) {
            scanSource(readFile(entry.path()), use);
        }
    }
    for (const char* file : {"en.json", "jp.json"}) {
        Table table = loadTable(file);
        ASSERT_EQ(table.error, "");
        for (const std::string& key : use.keys) {
            auto found = table.texts.find(key);
            if (found == table.texts.end()) {
                ADD_FAILURE() << key << " is used in the code but missing from " << file;
                continue;
            }
            std::size_t taken = conversions(found->second).size();
            auto calls = use.formatArguments.find(key);
            if (calls == use.formatArguments.end()) {
                EXPECT_EQ(taken, 0u) << key << " in " << file
                                     << " has printf conversions but is never a format";
                continue;
            }
            for (int passed : calls->second) {
                EXPECT_EQ(static_cast<int>(taken), passed) << key << " in " << file << " takes " << taken
                                                           << " arguments, a caller passes " << passed;
            }
        }
    }
}

// The counts above cannot tell %d from %s. Where the callers' argument types are
// known, each text must take exactly those: a channel number given to a %s would
// crash the popover.
TEST(LocalizationFiles, FormatTextsTakeTheTypesTheirCallersPass) {
    struct Family {
        const char* keyPrefix;  // every key starting with it
        std::vector<std::string> conversions;
    } families[] = {
        {"CHANNEL_GUIDE_POPOVER_", {"d"}},  // the channel number
        {"SPECTRUM_SSID_MEASURE_GRADE_LINE_2_2", {"s"}},
        {"SPECTRUM_SSID_MEASURE_GRADE_LINE_3", {"s", "s"}},
    };
    for (const char* file : {"en.json", "jp.json"}) {
        Table table = loadTable(file);
        ASSERT_EQ(table.error, "");
        for (const Family& family : families) {
            int matched = 0;
            for (const auto& [key, text] : table.texts) {
                if (key.rfind(family.keyPrefix, 0) != 0)
                    continue;
                ++matched;
                EXPECT_EQ(conversions(text), family.conversions) << key << " in " << file << ": " << text;
            }
            EXPECT_GT(matched, 0) << "no key starts with " << family.keyPrefix << " in " << file;
        }
    }
}

// The Japanese names one thing with one word. Each row is the word chosen for a thing and the
// words a translator reaches for instead; `keeps` are longer words that hold an alternative but
// name something else (減衰器, the attenuator, is no decay trace). A row may allow its
// alternatives in a few keys: バンド is the band menu's own title, and a text that names that
// title quotes it.
TEST(LocalizationFiles, JapaneseUsesOneWordPerThing) {
    struct Term {
        const char* chosen;
        std::vector<std::string> alternatives;
        std::vector<std::string> keeps;
        std::set<std::string> allowedIn;
    } terms[] = {
        {"BSSID", {"MACアドレス", "MAC アドレス"}, {}, {}},
        {"プリセット 1:", {"設定 1", "設定1", "設定 2", "設定2", "設定 3", "設定3", "構成"}, {}, {}},
        {"レポートの準備", {"レポート設定", "レポートの設定"}, {}, {}},
        {"ディケイ", {"減衰"}, {"減衰器"}, {}},
        {"減衰器", {"アッテネータ"}, {}, {}},
        {"周波数帯", {"帯域", "バンド"}, {"帯域幅", "「バンド」"}, {"SPECTRUM_MENU_BAND_TITLE"}},
        {"SINR", {"信号対干渉雑音比"}, {}, {}},
        {"ピリオド", {"ドット"}, {}, {}},
        {"使用できない名前", {"名前が無効", "無効な名前"}, {}, {}},
        {"すでに", {"既に"}, {}, {}},
        {"チャンネル %d", {"%dch", "%d ch", "Ch %d", "ch %d"}, {}, {}},
        {"Wi-Fi", {"無線LAN", "無線 LAN"}, {}, {}},
        {"アクセサリー", {"アクセサリ"}, {"アクセサリー"}, {}},
        {"パワーメーター", {"パワーメータ"}, {"パワーメーター"}, {}},
        {"トリガー", {"トリガ"}, {"トリガー"}, {}},
        {"キャプチャー", {"キャプチャ"}, {"キャプチャー"}, {}},
        {"フォルダー", {"フォルダ"}, {"フォルダー"}, {}},
        {"バッテリー", {"バッテリ"}, {"バッテリー"}, {}},
        {"コンピューター", {"コンピュータ"}, {"コンピューター"}, {}},
        {"メモリー", {"メモリ"}, {"メモリー"}, {}},
        {"？", {"?"}, {}, {}},
        {"「/」「\\」", {"/ 、", "/ や \\"}, {}, {}},
        // A desktop is clicked, not touched.
        {"クリック", {"タッチ", "タップ"}, {}, {}},
        {"すべての目盛り", {"目盛りすべて"}, {}, {}},
        {"目盛り", {"目盛"}, {"目盛り"}, {}},
        {"範囲指定", {"トリムガイド", "トリム"}, {}, {}},
    };
    Table jp = loadTable("jp.json");
    ASSERT_EQ(jp.error, "");
    for (const Term& term : terms) {
        for (const auto& [key, text] : jp.texts) {
            if (term.allowedIn.count(key) != 0) {
                continue;
            }
            std::string rest = text;
            for (const std::string& keep : term.keeps) {
                for (std::size_t at = rest.find(keep); at != std::string::npos; at = rest.find(keep, at)) {
                    rest.replace(at, keep.size(), "\n");
                }
            }
            for (const std::string& alternative : term.alternatives) {
                EXPECT_EQ(rest.find(alternative), std::string::npos)
                    << key << " says " << alternative << " where the Japanese writes " << term.chosen << ": "
                    << text;
            }
        }
    }
}

// A Japanese text may equal the English one only where there is nothing to translate: the
// terms the Japanese also writes in Latin letters (Wi-Fi, BSSID, SINR), grades, modes, units.
// An English word in it (three lower-case letters in a row, as no such term has) is a text
// left untranslated.
TEST(LocalizationFiles, NoJapaneseTextIsLeftInEnglish) {
    Table en = loadTable("en.json");
    Table jp = loadTable("jp.json");
    ASSERT_EQ(en.error, "");
    ASSERT_EQ(jp.error, "");
    for (const auto& [key, text] : jp.texts) {
        const auto english = en.texts.find(key);
        if (english == en.texts.end() || english->second != text) {
            continue;
        }
        std::size_t run = 0;
        std::size_t longest = 0;
        for (char c : text) {
            run = c >= 'a' && c <= 'z' ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        EXPECT_LT(longest, 3u) << key << " reads as in English: " << text;
    }
}

// Two things, two words: the text of one key must not name the other.
TEST(LocalizationFiles, JapaneseNamesTwoThingsWithTwoWords) {
    const std::pair<const char*, const char*> pairs[] = {
        // The settings menu, the stored configurations and the report set-up.
        {"MENU_BAR_SETTINGS_BUTTON", "SETTINGS_CONFIG_1_TITLE"},
        {"MENU_BAR_SETTINGS_BUTTON", "SPECTRUM_MEASURE_SITE_EVAL_BUTTON"},
        // The decay trace and the attenuators.
        {"SPECTRUM_WAVE_DECAY", "POWER_INTERNAL_ATTEN_TITLE"},
        {"SPECTRUM_WAVE_DECAY", "POWER_EXTERNAL_ATTEN_TITLE"},
        // The utilisation table's grade in percent and its grade letter.
        {"SSID_UTILIZATION_TABLE_HEADER_GRADE", "SSID_UTILIZATION_TABLE_HEADER_GRADE_PERCENT"},
    };
    Table jp = loadTable("jp.json");
    ASSERT_EQ(jp.error, "");
    for (const auto& [one, other] : pairs) {
        ASSERT_EQ(jp.texts.count(one), 1u) << one;
        ASSERT_EQ(jp.texts.count(other), 1u) << other;
        EXPECT_EQ(jp.texts[other].find(jp.texts[one]), std::string::npos)
            << other << " (" << jp.texts[other] << ") takes the word of " << one << " (" << jp.texts[one]
            << ")";
    }
}

// A Japanese text keeps its round brackets one width, and a full-width one takes no blank
// beside it: the bracket carries its own.
TEST(LocalizationFiles, JapaneseBracketsAreOneWidthInAText) {
    Table jp = loadTable("jp.json");
    ASSERT_EQ(jp.error, "");
    for (const auto& [key, text] : jp.texts) {
        const bool half = text.find('(') != std::string::npos || text.find(')') != std::string::npos;
        const bool full = text.find("（") != std::string::npos || text.find("）") != std::string::npos;
        EXPECT_FALSE(half && full) << key << ": " << text;
        for (const char* gap : {" （", "） ", "（ ", " ）"}) {
            EXPECT_EQ(text.find(gap), std::string::npos) << key << ": " << text;
        }
    }
}

}  // namespace
