#include "accessory/DataLogLines.h"

#include <cerrno>
#include <cmath>
#include <cstdio>

#include "accessory/AccessoryModel.h"
#include "core/AppState.h"
#include "core/DataLogFile.h"
#include "core/Formatting.h"

namespace {

// A run of frequencies first + i * step, printed with `decimals` decimals.
std::string frequencyRow(bool blankFirst, int count, double first, double span, double divisor,
                         int decimals) {
    std::string row = "Freq (MHz):,";
    if (blankFirst) {
        row += ' ';
    }
    for (int i = 0; i < count; ++i) {
        if (i != 0) {
            row += ',';
        }
        row += formatString("%.*f", decimals, first + static_cast<double>(i) * span / divisor);
    }
    return row;
}

struct SubGHzRegion {
    double firstMHz;
    double lastMHz;
};
// US 900, China, Europe, Japan, Korea, Singapore, 315 MHz, 433 MHz.
constexpr SubGHzRegion kSubGHzRegions[] = {{902, 928}, {755, 787}, {862, 869}, {916, 928},
                                           {917, 924}, {866, 927}, {299, 345}, {387, 464}};

// No more than this many logs a second: a bound on the search for a free name.
constexpr int kMaxSuffix = 1000;

}  // namespace

std::string dataLogFileName(const std::tm& t, int suffix) {
    std::string name = formatString("Tavik_%d%.2d%.2d_%.2d%.2d%.2d", t.tm_year + 1900, t.tm_mon + 1,
                                    t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    if (suffix >= 2) {
        name += formatString("_%d", suffix);
    }
    return name + ".csv";
}

bool createDataLogFile(DataLogFile& file, const std::string& folder, const std::tm& localTime,
                       std::string* path) {
    if (file.isOpen()) {
        return true;
    }
    for (int suffix = 1; suffix <= kMaxSuffix; ++suffix) {
        const std::string candidate = folder + dataLogFileName(localTime, suffix);
        errno = 0;
        // "x": fails with EEXIST instead of emptying a log of the same second.
        if (file.open(candidate, "wx")) {
            if (path != nullptr) {
                *path = candidate;
            }
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

std::string dataLogFrequencyRow(int32_t bandIndex, int32_t region, uint8_t product) {
    // A frequency for each waterfall bin of the band: the model's own on 2.4 GHz; on 5 GHz and
    // sub-GHz every model that has the band has the same bins.
    switch (bandIndex) {
        case 0: {
            const ModelLayout* layout = modelLayout(product);
            if (layout == nullptr) {
                return "";
            }
            const DataLogFrequencies& row = layout->dataLogFrequencies;
            return frequencyRow(row.blankFirst, layout->hardware.waterfallBins[HardwareInfo::Band2p4GHz],
                                2400, row.spanMHz, row.divisor, row.decimals);
        }
        case 1:
            return frequencyRow(true, sharedWaterfallBins(HardwareInfo::Band5GHz), 5145, 715, 511, 1);
        case 2:
            if (region < 0 || region > 7) {
                return "";
            }
            {
                const SubGHzRegion& r = kSubGHzRegions[region];
                return frequencyRow(false, sharedWaterfallBins(HardwareInfo::SubGHz), r.firstMHz,
                                    r.lastMHz - r.firstMHz, 255, 2);
            }
        default:
            return "";
    }
}

std::string dataLogScaleLine(const AppState& state) {
    if (state.commonSettings.spectrumMode != 0) {
        return "Spectrum Mode :: Frequency: MHz :: Amplitude: dBm\n";
    }
    // dB per division of the 8-division power view.
    const float dbPerDivision =
        (state.hardwareInfo.powerRangeHigh - state.hardwareInfo.powerRangeLow) * 0.125f;
    return "time:," + formatWithPrefix(0, state.currentTimeScale()) + ",s/div," + " Power:," +
           formatWithPrefix(2, dbPerDivision) + ",dBm/div,\n";
}

std::string dataLogHeader(const AppState& state, bool withScaleLine, bool isSpectrum, int32_t bandIndex,
                          int32_t region) {
    std::string header = isSpectrum ? "Spectrum\n" : "Power\n";
    if (withScaleLine) {
        header += dataLogScaleLine(state);
    }
    if (isSpectrum) {
        const std::string row = dataLogFrequencyRow(bandIndex, region, state.hardwareInfo.product);
        if (!row.empty()) {
            header += row + "\n";
        }
    }
    return header;
}

std::string dataLogAbsoluteTimeStamp(const std::tm& t) {
    return formatString("%d-%.2d-%.2d %.2d:%.2d:%.2d.000,", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                        t.tm_hour, t.tm_min, t.tm_sec);
}

std::string dataLogRelativeTimeStamp(int64_t elapsedMs) {
    const float seconds = static_cast<float>(elapsedMs) / 1000.0f;
    return formatString("%0.3f,", static_cast<double>(seconds));
}

std::string dataLogValues(const float* values, std::size_t count, int decimals) {
    std::string text;
    if (values != nullptr) {
        for (std::size_t i = 0; i < count; ++i) {
            if (i != 0) {
                text += ',';
            }
            if (std::isnan(values[i])) {
                text += "nan";  // printf would write "-nan" for a NaN with its sign bit set
            } else {
                text += formatString("%.*f", decimals, static_cast<double>(values[i]));
            }
        }
    }
    return text + "\n";
}

std::tm localTimeOf(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    return local;
}
