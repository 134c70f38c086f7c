#include "core/Formatting.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/Utf8.h"
#include "platform/FileUtils.h"

namespace {

// The name of the data folder inside the documents folder.
const char* const kProductWord = "Tavik";

// printf takes its precision as an int; far beyond any float's decimal expansion.
constexpr uint32_t kMaxPrecision = 1000;

// "%.*f %s" into a buffer of precision + 50 bytes; empty if it would not fit.
std::string printScaled(uint32_t precision, double value, const char* prefix) {
    precision = precision > kMaxPrecision ? kMaxPrecision : precision;
    std::vector<char> buffer(precision + 50);
    int n =
        std::snprintf(buffer.data(), buffer.size(), "%.*f %s", static_cast<int>(precision), value, prefix);
    if (n < 0 || static_cast<std::size_t>(n) >= buffer.size()) {
        return "";
    }
    return std::string(buffer.data(), static_cast<std::size_t>(n));
}

// The text's length up to its first NUL.
std::size_t effectiveLength(const std::string& text) {
    std::size_t nul = text.find('\0');
    return nul == std::string::npos ? text.size() : nul;
}

std::string ensureFolder(const std::string& path) {
    cocos2d::FileUtils* files = cocos2d::FileUtils::getInstance();
    if (!files->isDirectoryExist(path) && !files->createDirectory(path)) {
        int error = errno;
        std::fprintf(stderr, "Tavik: cannot create the folder %s (%s); nothing can be saved there\n",
                     path.c_str(), std::strerror(error));
    }
    return path;
}

}  // namespace

int64_t currentClockTicks() {
    return static_cast<int64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

float dbToLinear(float x) {
    return std::pow(10.0f, x / 10.0f);
}

float linearToDb(float x) {
    return std::log(x) / 2.3025851f * 10.0f;
}

std::string formatFixed(uint32_t precision, float value) {
    precision = precision > kMaxPrecision ? kMaxPrecision : precision;
    std::vector<char> buffer(precision + 50);
    int n = std::snprintf(buffer.data(), buffer.size(), "%.*f", static_cast<int>(precision),
                          static_cast<double>(value));
    if (n < 0) {
        return "";
    }
    return std::string(buffer.data());
}

std::string formatWithPrefix(uint32_t precision, float value) {
    if (value == 0.0f) {
        return printScaled(precision, value, "");
    }
    // The n, µ and m scalings are single precision, k, M and G double precision
    // rounded back to float: the read-outs have always shown these exact digits.
    double a = std::fabs(static_cast<double>(value));
    float scaled;
    const char* prefix;
    // Pico and femto: a power meter's watts sit at 1 nW (-60 dBm) and far below. Their
    // thresholds lie just under the floats nearest 1e-12 and 1e-9, so those print as 1.00.
    if (a < 9.999999e-13) {
        scaled = value * 1e15f;
        prefix = "f";
    } else if (a < 9.999999e-10) {
        scaled = value * 1e12f;
        prefix = "p";
    } else if (a < 9.9999999e-7) {
        scaled = value * 1e9f;
        prefix = "n";
    } else if (a < 0.00099999999) {
        scaled = value * 1e6f;
        prefix = "\xC2\xB5";  // U+00B5 MICRO SIGN
    } else if (a < 0.99999999) {
        scaled = value * 1000.0f;
        prefix = "m";
    } else if (a < 999.99999) {
        scaled = value;
        prefix = "";
    } else if (a < 999999.99) {
        scaled = static_cast<float>(static_cast<double>(value) * 0.001);
        prefix = "k";
    } else if (a < 999999990.0) {
        scaled = static_cast<float>(static_cast<double>(value) * 1e-6);
        prefix = "M";
    } else {
        scaled = static_cast<float>(static_cast<double>(value) * 1e-9);
        prefix = "G";
    }
    return printScaled(precision, scaled, prefix);
}

std::string formatWithPrefixDigits(bool truncate, float value) {
    if (value == 0.0f) {
        return "0 ";
    }
    struct Row {
        float atLeast;
        const char* prefix;
        bool doubleScale;
        double scale;
        int decimals;
    };
    static const char* const kMu = "\xCE\xBC";  // U+03BC GREEK SMALL LETTER MU
    static const Row kRows[] = {
        {1e8f, "M", true, 1e-6, 0},    {1e7f, "M", true, 1e-6, 1},    {1e6f, "M", true, 1e-6, 2},
        {1e5f, "k", true, 0.001, 0},   {1e4f, "k", true, 0.001, 1},   {1000.0f, "k", true, 0.001, 2},
        {100.0f, "", false, 1, 0},     {10.0f, "", false, 1, 1},      {1.0f, "", false, 1, 2},
        {0.1f, "m", false, 1000, 0},   {0.01f, "m", false, 1000, 1},  {0.001f, "m", false, 1000, 2},
        {1e-4f, kMu, false, 1e6, 0},   {1e-5f, kMu, false, 1e6, 1},   {1e-6f, kMu, false, 1e6, 2},
        {1e-7f, "n", false, 1e9, 0},   {1e-8f, "n", false, 1e9, 1},   {1e-9f, "n", false, 1e9, 2},
        {1e-10f, "p", false, 1e12, 0}, {1e-11f, "p", false, 1e12, 1}, {1e-12f, "p", false, 1e12, 2},
        {1e-13f, "f", false, 1e15, 0}, {1e-14f, "f", false, 1e15, 1}, {1e-15f, "f", false, 1e15, 2},
    };
    // The threshold is compared as a float so that a value typed as 0.001 lands in
    // its own row, not the one below it.
    float a = std::fabs(value);
    const char* prefix = "";
    float scaled = value * 0.0f;  // below 1e-15 (or NaN): "0 ", "-0 " or "nan "
    int decimals = 0;
    for (const Row& row : kRows) {
        if (a >= row.atLeast) {
            prefix = row.prefix;
            decimals = row.decimals;
            scaled = row.doubleScale ? static_cast<float>(static_cast<double>(value) * row.scale)
                                     : value * static_cast<float>(row.scale);
            break;
        }
    }
    if (truncate) {
        scaled = std::trunc(scaled);
    }
    return printScaled(static_cast<uint32_t>(decimals), scaled, prefix);
}

std::string formatDuration(int64_t seconds) {
    if (seconds < 0) {
        return "--:--";
    }
    long long s = seconds % 60;
    long long m = (seconds % 3600) / 60;
    long long h = seconds / 3600;
    if (seconds < 60) {
        return formatString("%llds", static_cast<long long>(seconds));
    }
    if (seconds < 3600) {
        return s == 0 ? formatString("%lldm", m) : formatString("%lldm %llds", m, s);
    }
    if (m == 0) {
        return s == 0 ? formatString("%lldhr", h) : formatString("%lldhr %llds", h, s);
    }
    return s == 0 ? formatString("%lldhr %lldm", h, m) : formatString("%lldhr %lldm %llds", h, m, s);
}

std::string formatString(const char* format, ...) {
    if (format == nullptr) {
        return "";
    }
    // An encoding error (vsnprintf < 0) never goes away with a larger buffer;
    // after a few doublings give up with an empty text instead of growing forever.
    constexpr std::size_t kErrorLimit = std::size_t{1} << 20;
    std::size_t size = std::strlen(format) * 2;
    size = size == 0 ? 1 : size;
    std::vector<char> buffer;
    for (;;) {
        buffer.resize(size);
        va_list args;
        va_start(args, format);
        int n = std::vsnprintf(buffer.data(), buffer.size(), format, args);
        va_end(args);
        if (n < 0) {
            if (size >= kErrorLimit) {
                return "";
            }
            size *= 2;
        } else if (static_cast<std::size_t>(n) >= size) {
            size = static_cast<std::size_t>(n) + 1;
        } else {
            return std::string(buffer.data());
        }
    }
}

std::string getAppDirectory() {
    return ensureFolder(cocos2d::FileUtils::getInstance()->getWritablePath() + kProductWord + "/");
}

std::string getTempDirectory() {
    return ensureFolder(cocos2d::FileUtils::getInstance()->getWritablePath() + kProductWord + "/TEMP/");
}

uint64_t utf8Length(const std::string& text) {
    std::size_t length = effectiveLength(text);
    uint64_t count = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (cocos2d::utf8::announcedLength(static_cast<unsigned char>(text[i])) != 0) {
            ++count;
        }
    }
    return count;
}

std::string utf8Substring(const std::string& text, uint64_t start, uint64_t count) {
    std::size_t length = effectiveLength(text);
    if (length == 0 || count == 0) {
        return "";
    }
    std::size_t first = std::string::npos;
    std::size_t end = 0;
    uint64_t index = 0;
    std::size_t i = 0;
    while (i < length) {
        unsigned sequence = cocos2d::utf8::announcedLength(static_cast<unsigned char>(text[i]));
        if (sequence == 0) {
            ++i;  // a stray byte belongs to no character
            continue;
        }
        std::size_t next = i + 1;
        while (next < length && next < i + sequence &&
               cocos2d::utf8::isContinuationByte(static_cast<unsigned char>(text[next]))) {
            ++next;
        }
        if (index == start) {
            first = i;
        }
        if (index >= start) {
            if (index - start >= count) {
                break;
            }
            end = next;
        }
        ++index;
        i = next;
    }
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, end - first);
}
