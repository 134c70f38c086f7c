// The generated demo recordings, read back as the demo player reads them: every file the
// player can ask for exists, decodes with its model's protocol, loops on a packet boundary,
// and shows what the access-point scans and the power-trigger presets expect of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "accessory/AccessoryProtocol.h"
#include "accessory/DemoRecordings.h"
#include "core/AccessPoint.h"
#include "core/HardwareInfo.h"
#include "demo/DemoNetworks.h"
#include "demo/DemoRecordingSet.h"

namespace {

const std::filesystem::path kRoot = TAVIK_RESOURCE_ROOT;

std::vector<uint8_t> readRecording(const std::string& path) {
    std::ifstream in(kRoot / path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The model's protocol, made and filled from its device-information recording as the
// packet handler does.
struct DemoDevice {
    std::unique_ptr<AccessoryProtocol> protocol;
    HardwareInfo info;
};

std::unique_ptr<DemoDevice> deviceOf(uint8_t model) {
    std::vector<uint8_t> bytes = readRecording(demoRecordingPath(model, DemoRecording::DeviceInfo, 0, 0));
    if (bytes.size() < 3) {
        return nullptr;
    }
    auto device = std::make_unique<DemoDevice>();
    device->protocol = createAccessoryProtocol(bytes[2]);
    if (!device->protocol || device->protocol->parseDeviceInfo(
                                 bytes.data(), static_cast<uint32_t>(bytes.size()), &device->info) != 0) {
        return nullptr;
    }
    return device;
}

// Sweeps (or power traces) of a fixed-size recording, whole after de-interleaving.
std::vector<std::vector<float>> decodeAll(const DemoDevice& device, const std::vector<uint8_t>& bytes,
                                          uint32_t size, bool power, std::vector<bool>* triggered = nullptr) {
    std::vector<std::vector<float>> whole;
    std::vector<float> gathered;
    std::vector<uint8_t> order;
    float values[1000];
    for (size_t at = 0; at + size <= bytes.size(); at += size) {
        int32_t count = 0;
        int32_t band = 0;
        uint8_t segment = kNoSegment;
        uint8_t trig = 0;
        int32_t result =
            power ? device.protocol->parsePowerTrace(&bytes[at], size, values, 1000, &count, &segment, &trig)
                  : device.protocol->parseSpectrum(&bytes[at], size, values, 1000, &count, &band, &segment);
        EXPECT_EQ(result, 0) << "packet at " << at;
        int32_t segments =
            power ? device.protocol->powerSegmentCount() : device.protocol->spectrumSegmentCount(band);
        EXPECT_EQ(segment, order.size()) << "packet at " << at << " is out of step";
        gathered.insert(gathered.end(), values, values + count);
        order.push_back(segment);
        if (static_cast<int32_t>(order.size()) == segments) {
            EXPECT_TRUE(device.protocol->deinterleave(gathered.data(), static_cast<uint32_t>(gathered.size()),
                                                      order.data(), static_cast<uint8_t>(order.size())));
            whole.push_back(gathered);
            if (triggered != nullptr) {
                triggered->push_back(trig != 0);
            }
            gathered.clear();
            order.clear();
        }
    }
    EXPECT_TRUE(order.empty()) << "the recording ends inside a sweep or trace";
    return whole;
}

// The access points of every scan of a recording, cut as the player cuts it.
std::vector<std::vector<std::unique_ptr<AccessPoint>>> decodeScans(DemoDevice& device,
                                                                   const std::vector<uint8_t>& bytes) {
    std::vector<std::vector<std::unique_ptr<AccessPoint>>> scans;
    size_t at = 0;
    while (at < bytes.size()) {
        int32_t n = device.protocol->packetLength(&bytes[at], static_cast<uint32_t>(bytes.size() - at));
        EXPECT_GT(n, 0) << "no packet at " << at;
        if (n <= 0 || at + static_cast<size_t>(n) > bytes.size()) {
            ADD_FAILURE() << "packet at " << at << " runs past the end";
            break;
        }
        bool progress = true;
        bool complete = false;
        AccessPointList list;
        EXPECT_EQ(device.protocol->parseSsidRecords(&bytes[at], static_cast<uint32_t>(n), &progress,
                                                    &complete, &list),
                  0);
        EXPECT_FALSE(progress);
        if (complete) {
            scans.push_back(std::move(list));
        }
        at += static_cast<size_t>(n);
    }
    return scans;
}

// Every network the scans of a recording saw, each as its first sighting.
std::vector<const AccessPoint*> everyNetworkOf(
    const std::vector<std::vector<std::unique_ptr<AccessPoint>>>& scans) {
    std::map<std::array<uint8_t, 6>, const AccessPoint*> first;
    for (const auto& scan : scans) {
        for (const auto& ap : scan) {
            first.emplace(ap->bssid, ap.get());
        }
    }
    std::vector<const AccessPoint*> networks;
    for (const auto& entry : first) {
        networks.push_back(entry.second);
    }
    return networks;
}

// The demo models as the recording functions take them.
constexpr uint8_t kTavik = demoHardwareByte(DemoHardware::Tavik);
constexpr uint8_t kPro = demoHardwareByte(DemoHardware::TavikPro);
constexpr uint8_t kJ4x = demoHardwareByte(DemoHardware::TavikJ4x);
constexpr uint8_t kJ4xV2 = demoHardwareByte(DemoHardware::TavikJ4xV2);

// The accessory model each demo model's device information must name, by demo model.
const ModelCode kRecordedModels[kDemoHardwareCount] = {ModelCode::Tavik,    ModelCode::TavikPro,
                                                       ModelCode::TavikJ4x, ModelCode::TavikS1G,
                                                       ModelCode::TavikS1G, ModelCode::TavikQ7x};

// The plot and its waterfall show five minutes.
constexpr double kLongerThanAPlotS = 300.0;

// The root-mean-square difference between every row of `rows` and the row `lag` rows
// earlier, for every lag from 1 to `maxLag`. A recording that loops every L rows has a
// difference of zero at L. Computed over the columns' autocorrelations with a Fourier
// transform: a direct comparison of every row with every earlier one is too slow for a
// test.
void fourier(std::vector<std::complex<double>>& a, bool inverse) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        if (i < j) {
            std::swap(a[i], a[j]);
        }
    }
    for (size_t length = 2; length <= n; length <<= 1) {
        const double angle = (inverse ? 2 : -2) * 3.141592653589793 / static_cast<double>(length);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += length) {
            std::complex<double> w(1);
            for (size_t k = 0; k < length / 2; ++k) {
                std::complex<double> u = a[i + k];
                std::complex<double> v = a[i + k + length / 2] * w;
                a[i + k] = u + v;
                a[i + k + length / 2] = u - v;
                w *= step;
            }
        }
    }
    if (inverse) {
        for (auto& x : a) {
            x /= static_cast<double>(n);
        }
    }
}

std::vector<double> differenceByLag(const std::vector<std::vector<float>>& rows, size_t maxLag) {
    const size_t n = rows.size();
    const size_t columns = rows.empty() ? 0 : rows.front().size();
    size_t size = 1;
    while (size < 2 * n) {
        size <<= 1;
    }
    std::vector<double> squares(maxLag + 1, 0.0);
    for (size_t c = 0; c < columns; ++c) {
        double mean = 0;
        for (const auto& row : rows) {
            mean += row[c] / static_cast<double>(n);
        }
        std::vector<std::complex<double>> a(size);
        std::vector<double> prefix(n + 1, 0.0);  // sums of squares of the first k rows
        for (size_t k = 0; k < n; ++k) {
            double x = rows[k][c] - mean;
            a[k] = x;
            prefix[k + 1] = prefix[k] + x * x;
        }
        fourier(a, false);
        for (auto& x : a) {
            x *= std::conj(x);
        }
        fourier(a, true);
        // Sum over k >= lag of (x[k] - x[k - lag])^2.
        for (size_t lag = 1; lag <= maxLag && lag < n; ++lag) {
            double later = prefix[n] - prefix[lag];
            double earlier = prefix[n - lag];
            squares[lag] += later + earlier - 2 * a[lag].real();
        }
    }
    std::vector<double> rms(maxLag + 1, 0.0);
    for (size_t lag = 1; lag <= maxLag && lag < n; ++lag) {
        rms[lag] = std::sqrt(std::max(0.0, squares[lag]) / static_cast<double>((n - lag) * columns));
    }
    return rms;
}

// Sweeps brought down to a few bands of their mean level: a repeat shows in them as it
// does in the points, and the comparison is the cheaper.
std::vector<std::vector<float>> inBands(const std::vector<std::vector<float>>& sweeps, size_t bands) {
    std::vector<std::vector<float>> out;
    for (const auto& sweep : sweeps) {
        std::vector<float> row(bands, 0.0f);
        for (size_t i = 0; i < sweep.size(); ++i) {
            row[i * bands / sweep.size()] +=
                sweep[i] * static_cast<float>(bands) / static_cast<float>(sweep.size());
        }
        out.push_back(row);
    }
    return out;
}

// The lag (in rows, from `minLag` to `maxLag`) at which the rows differ least from those
// one lag earlier, and how that difference compares with the median over the lags.
struct ClosestRepeat {
    size_t lag = 0;
    double ratio = 1;  // of its difference to the median difference
};
ClosestRepeat closestRepeat(const std::vector<std::vector<float>>& rows, size_t minLag, size_t maxLag) {
    std::vector<double> rms = differenceByLag(rows, maxLag);
    std::vector<double> considered(rms.begin() + static_cast<std::ptrdiff_t>(minLag), rms.end());
    std::vector<double> sorted = considered;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2),
                     sorted.end());
    const double median = sorted[sorted.size() / 2];
    ClosestRepeat closest;
    closest.ratio = 1e9;
    for (size_t lag = minLag; lag <= maxLag; ++lag) {
        double ratio = median > 0 ? rms[lag] / median : 0;
        if (ratio < closest.ratio) {
            closest = {lag, ratio};
        }
    }
    return closest;
}

size_t slotOf(DemoRecording band) {
    return band == DemoRecording::Spectrum2p4GHz ? HardwareInfo::Band2p4GHz
           : band == DemoRecording::Spectrum5GHz ? HardwareInfo::Band5GHz
                                                 : HardwareInfo::SubGHz;
}

}  // namespace

TEST(DemoRecordings, EveryRecordingThePlayerCanAskForExists) {
    // What the player asks for follows what the recorded device reports (band and meter
    // support) and the demo model, as the feeding step does.
    for (DemoHardware hardware : kAllDemoHardware) {
        const uint8_t model = demoHardwareByte(hardware);
        SCOPED_TRACE(demoRecordingPrefix(model));
        std::unique_ptr<DemoDevice> device = deviceOf(model);
        ASSERT_NE(device, nullptr);
        const HardwareInfo& info = device->info;
        EXPECT_EQ(info.product, productCodeOf(kRecordedModels[model]));
        std::vector<std::string> expected = {demoRecordingPath(model, DemoRecording::DeviceInfo, 0, 0),
                                             demoRecordingPath(model, DemoRecording::Settings, 0, 0)};
        if (info.supportsSsidScan[0] || info.supportsSsidScan[1] || info.supportsSsidScan[2]) {
            expected.push_back(demoRecordingPath(model, DemoRecording::AccessPoints, 0, 0));
        }
        for (uint8_t signal = 0; signal < 4; ++signal) {
            if (info.supports2p4GHz) {
                expected.push_back(demoRecordingPath(model, DemoRecording::Spectrum2p4GHz, signal, 0));
            }
            if (info.supports5GHz && (model == kJ4x || model == kJ4xV2)) {
                expected.push_back(demoRecordingPath(model, DemoRecording::Spectrum5GHz, signal, 0));
            }
            if (info.supportsPower && model != kJ4x) {
                expected.push_back(demoRecordingPath(model, DemoRecording::Power, signal, 0));
            }
        }
        for (int32_t region = 0; region < 8 && info.supportsSubGHz; ++region) {
            bool band = region <= 5   ? info.supports900MHz
                        : region == 6 ? info.supports315MHz
                                      : info.supports433MHz;
            if (band) {
                expected.push_back(demoRecordingPath(model, DemoRecording::SpectrumSubGHz, 0, region));
            }
        }
        for (const std::string& path : expected) {
            EXPECT_TRUE(std::filesystem::is_regular_file(kRoot / path)) << path;
        }
    }
    // And the generator writes nothing the player would not ask for.
    size_t expectedCount = 0;
    for (const DemoRecordingFile& file : demoRecordingFiles()) {
        ++expectedCount;
        EXPECT_TRUE(std::filesystem::is_regular_file(kRoot / file.path)) << file.path;
    }
    EXPECT_EQ(expectedCount, 55u);
}

TEST(DemoRecordings, DecodeWithTheirModelsProtocolAndEndOnAPacketBoundary) {
    for (const DemoRecordingFile& file : demoRecordingFiles()) {
        SCOPED_TRACE(file.path);
        std::unique_ptr<DemoDevice> device = deviceOf(file.model);
        ASSERT_NE(device, nullptr);
        std::vector<uint8_t> bytes = readRecording(file.path);
        ASSERT_FALSE(bytes.empty());
        switch (file.recording) {
            case DemoRecording::DeviceInfo:
                EXPECT_EQ(device->protocol->packetLength(bytes.data(), static_cast<uint32_t>(bytes.size())),
                          static_cast<int32_t>(bytes.size()));
                break;
            case DemoRecording::Settings:
                EXPECT_EQ(bytes.size(), 3u);
                EXPECT_EQ(device->protocol->parseAck(bytes.data(), 3), 0);
                break;
            case DemoRecording::AccessPoints:
                // The scans' levels and sightings do not repeat sooner than the spectrum.
                EXPECT_GE(static_cast<double>(decodeScans(*device, bytes).size()) *
                              device->info.ssidIntervalSeconds,
                          kLongerThanAPlotS);
                break;
            default: {
                const uint32_t size = demoPacketSize(file.model, file.recording);
                ASSERT_GT(size, 0u);
                EXPECT_EQ(bytes.size() % size, 0u);
                EXPECT_EQ(device->protocol->packetLength(bytes.data(), static_cast<uint32_t>(bytes.size())),
                          static_cast<int32_t>(size));
                const bool power = file.recording == DemoRecording::Power;
                std::vector<std::vector<float>> whole = decodeAll(*device, bytes, size, power);
                EXPECT_GE(whole.size(), 30u);
                if (!power) {
                    // A loop shorter than the plot's five minutes would show itself repeating.
                    // The player plays a packet every sweep period the device reports.
                    EXPECT_GE(static_cast<double>(bytes.size() / size) *
                                  device->info.sweepSeconds[slotOf(file.recording)],
                              kLongerThanAPlotS);
                }
                break;
            }
        }
    }
}

TEST(DemoRecordings, EveryScannedNetworkShowsOnItsChannelAndQuietChannelsStayQuiet) {
    struct Case {
        uint8_t model;
        DemoRecording band;
        int apBand;
        float quietLowMHz;  // a stretch no network of the band uses
        float quietHighMHz;
    };
    const Case cases[] = {
        {kPro, DemoRecording::Spectrum2p4GHz, 0, 2485, 2500},
        {kJ4x, DemoRecording::Spectrum2p4GHz, 0, 2485, 2500},
        {kJ4x, DemoRecording::Spectrum5GHz, 1, 5300, 5480},
        {kJ4xV2, DemoRecording::Spectrum2p4GHz, 0, 2485, 2500},
        {kJ4xV2, DemoRecording::Spectrum5GHz, 1, 5300, 5480},
    };
    for (const Case& c : cases) {
        std::string path = demoRecordingPath(c.model, c.band, 1, 0);
        SCOPED_TRACE(path);
        std::unique_ptr<DemoDevice> device = deviceOf(c.model);
        ASSERT_NE(device, nullptr);
        std::vector<std::vector<float>> sweeps =
            decodeAll(*device, readRecording(path), demoPacketSize(c.model, c.band), false);
        ASSERT_FALSE(sweeps.empty());
        const size_t points = sweeps.front().size();
        const double start = c.band == DemoRecording::Spectrum5GHz ? 5145.0 : 2400.0;
        const double step = c.band == DemoRecording::Spectrum5GHz ? 715.0 / 511.0 : 100.0 / 255.0;
        std::vector<float> maxHold(points, -200.0f);
        std::vector<double> milliwatts(points, 0.0);
        for (const auto& sweep : sweeps) {
            for (size_t i = 0; i < points; ++i) {
                maxHold[i] = std::max(maxHold[i], sweep[i]);
                milliwatts[i] += std::pow(10.0, sweep[i] / 10.0) / static_cast<double>(sweeps.size());
            }
        }
        auto strongestIn = [&](double low, double high) {
            float strongest = -200.0f;
            for (size_t i = 0; i < points; ++i) {
                double f = start + step * static_cast<double>(i);
                if (f >= low && f <= high) {
                    strongest = std::max(strongest, maxHold[i]);
                }
            }
            return strongest;
        };
        // The loop's mean power over a stretch: Bluetooth hops and an oven's spray may touch
        // it now and then, but on average it stays near the noise.
        auto meanIn = [&](double low, double high) {
            double sum = 0;
            int n = 0;
            for (size_t i = 0; i < points; ++i) {
                double f = start + step * static_cast<double>(i);
                if (f >= low && f <= high) {
                    sum += milliwatts[i];
                    ++n;
                }
            }
            return 10.0 * std::log10(sum / std::max(n, 1));
        };
        auto scans = decodeScans(
            *device, readRecording(demoRecordingPath(c.model, DemoRecording::AccessPoints, 0, 0)));
        ASSERT_FALSE(scans.empty());
        int networks = 0;
        for (const AccessPoint* ap : everyNetworkOf(scans)) {
            if (ap->band != c.apBand) {
                continue;
            }
            ++networks;
            float low = 0;
            float high = 0;
            ASSERT_TRUE(ap->frequencySpan(&low, &high)) << "channel " << ap->channel;
            // The scan reports a beacon's level: the channel carries at least that much.
            EXPECT_GE(strongestIn(low, high), ap->rssi - 6.0f) << "channel " << ap->channel;
        }
        EXPECT_GE(networks, 5);
        EXPECT_LT(meanIn(c.quietLowMHz, c.quietHighMHz), -90.0);
    }
}

TEST(DemoRecordings, NoSpectrumRecordingRepeatsWithinItself) {
    // A demo left running shows its waterfall at spans of up to half an hour; a loop of a
    // few minutes inside a recording would show there as the same blocks again and again.
    constexpr size_t kBands = 32;
    for (const DemoRecordingFile& file : demoRecordingFiles()) {
        if (file.recording != DemoRecording::Spectrum2p4GHz &&
            file.recording != DemoRecording::Spectrum5GHz &&
            file.recording != DemoRecording::SpectrumSubGHz) {
            continue;
        }
        SCOPED_TRACE(file.path);
        std::unique_ptr<DemoDevice> device = deviceOf(file.model);
        ASSERT_NE(device, nullptr);
        const std::vector<std::vector<float>> rows = inBands(
            decodeAll(*device, readRecording(file.path), demoPacketSize(file.model, file.recording), false),
            kBands);
        // The first model plays a sweep as two packets, each after the period it reports.
        const double sweepS =
            device->info.sweepSeconds[slotOf(file.recording)] * device->protocol->spectrumSegmentCount(0);
        EXPECT_GE(static_cast<double>(rows.size()) * sweepS, 1800.0);
        const size_t minLag = static_cast<size_t>(std::ceil(60.0 / sweepS));
        const size_t maxLag = static_cast<size_t>(std::floor(600.0 / sweepS));
        ASSERT_GT(rows.size(), maxLag);
        ClosestRepeat closest = closestRepeat(rows, minLag, maxLag);
        EXPECT_GT(closest.ratio, 0.5)
            << "repeats after " << static_cast<double>(closest.lag) * sweepS << " s";

        if (file.model == kJ4xV2 && file.signal == 1 && file.recording == DemoRecording::Spectrum2p4GHz) {
            // The check itself: the same recording made to loop every 6 minutes.
            const size_t loop = static_cast<size_t>(std::llround(360.0 / sweepS));
            std::vector<std::vector<float>> looped;
            for (size_t k = 0; k < rows.size(); ++k) {
                looped.push_back(rows[k % loop]);
            }
            ClosestRepeat found = closestRepeat(looped, minLag, maxLag);
            EXPECT_EQ(found.lag, loop);
            EXPECT_LT(found.ratio, 0.01);
        }
    }
}

TEST(DemoRecordings, PowerTracesTriggerWhereTheDemoPresetsExpect) {
    // The demo presets: the first model triggers at -31.7 dBm with the trigger a tenth of
    // the way into its 240 samples; the Pro at -36.31 dBm, 14.8 % into its 1,000.
    struct Case {
        uint8_t model;
        float triggerDbm;
        size_t triggerIndex;
    };
    for (const Case& c : {Case{kTavik, -31.7f, 24}, Case{kPro, -36.31f, 148}}) {
        std::unique_ptr<DemoDevice> device = deviceOf(c.model);
        ASSERT_NE(device, nullptr);
        for (uint8_t signal = 0; signal < 4; ++signal) {
            std::string path = demoRecordingPath(c.model, DemoRecording::Power, signal, 0);
            SCOPED_TRACE(path);
            std::vector<bool> triggered;
            std::vector<std::vector<float>> traces =
                decodeAll(*device, readRecording(path), demoPacketSize(c.model, DemoRecording::Power), true,
                          &triggered);
            ASSERT_FALSE(traces.empty());
            size_t triggeredCount = 0;
            for (size_t k = 0; k < traces.size(); ++k) {
                const std::vector<float>& t = traces[k];
                size_t first = 0;
                while (first < t.size() && t[first] < c.triggerDbm) {
                    ++first;
                }
                if (triggered[k]) {
                    ++triggeredCount;
                    EXPECT_NEAR(static_cast<double>(first), static_cast<double>(c.triggerIndex), 3.0)
                        << "trace " << k;
                } else {
                    EXPECT_EQ(first, t.size()) << "free-running trace " << k << " crosses the trigger level";
                }
            }
            if (signal == 0) {
                EXPECT_EQ(triggeredCount, 0u);
                continue;
            }
            EXPECT_GT(triggeredCount, traces.size() / 2);
            // However the traffic drifts, most traces of every ten seconds trigger: a paused
            // trace fades, and a demo that seldom triggers looks paused.
            const double traceS = device->info.powerTraceSeconds * device->protocol->powerSegmentCount();
            const size_t window = static_cast<size_t>(std::ceil(10.0 / traceS));
            for (size_t from = 0; from + window <= traces.size(); from += window / 2) {
                const auto first = triggered.begin() + static_cast<std::ptrdiff_t>(from);
                const size_t count =
                    static_cast<size_t>(std::count(first, first + static_cast<std::ptrdiff_t>(window), true));
                EXPECT_GE(2 * count, window) << "traces " << from << " to " << from + window;
            }
        }
    }
}

TEST(DemoRecordings, EachModelRecordsABandOfItsOwn) {
    // The demo menu lets a user compare models: no model may show another's band again.
    std::vector<DemoRecordingFile> spectra;
    for (const DemoRecordingFile& file : demoRecordingFiles()) {
        if (file.recording == DemoRecording::Spectrum2p4GHz ||
            file.recording == DemoRecording::Spectrum5GHz) {
            spectra.push_back(file);
        }
    }
    for (size_t i = 0; i < spectra.size(); ++i) {
        for (size_t j = i + 1; j < spectra.size(); ++j) {
            const DemoRecordingFile& a = spectra[i];
            const DemoRecordingFile& b = spectra[j];
            if (a.recording == b.recording && a.signal == b.signal && a.model != b.model) {
                EXPECT_NE(readRecording(a.path), readRecording(b.path)) << a.path << " and " << b.path;
            }
        }
    }
}

TEST(DemoRecordings, AQuietStretchShowsTheBeaconsAlone) {
    struct Case {
        uint8_t model;
        DemoRecording band;
    };
    const Case cases[] = {
        {kPro, DemoRecording::Spectrum2p4GHz}, {kJ4x, DemoRecording::Spectrum2p4GHz},
        {kJ4x, DemoRecording::Spectrum5GHz},   {kJ4xV2, DemoRecording::Spectrum2p4GHz},
        {kJ4xV2, DemoRecording::Spectrum5GHz},
    };
    for (const Case& c : cases) {
        std::string path = demoRecordingPath(c.model, c.band, 1, 0);
        SCOPED_TRACE(path);
        std::unique_ptr<DemoDevice> device = deviceOf(c.model);
        ASSERT_NE(device, nullptr);
        const std::vector<std::vector<float>> sweeps =
            decodeAll(*device, readRecording(path), demoPacketSize(c.model, c.band), false);
        ASSERT_FALSE(sweeps.empty());
        const size_t points = sweeps.front().size();
        const bool fiveGHz = c.band == DemoRecording::Spectrum5GHz;
        const double start = fiveGHz ? 5145.0 : 2400.0;
        const double step = fiveGHz ? 715.0 / 511.0 : 100.0 / 255.0;
        const double sweepS = device->info.sweepSeconds[slotOf(c.band)];

        // Something on the air: 10 dB over the noise floor, the median reading.
        std::vector<float> all;
        for (const auto& sweep : sweeps) {
            all.insert(all.end(), sweep.begin(), sweep.end());
        }
        std::nth_element(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(all.size() / 2), all.end());
        const float onAir = all[all.size() / 2] + 10.0f;
        std::vector<double> occupancy;
        for (const auto& sweep : sweeps) {
            occupancy.push_back(static_cast<double>(std::count_if(sweep.begin(), sweep.end(),
                                                                  [&](float v) { return v >= onAir; })) /
                                static_cast<double>(points));
        }
        // The quiet stretch: the longest run of sweeps with next to nothing on the air.
        size_t bestFirst = 0;
        size_t bestLength = 0;
        for (size_t k = 0, first = 0; k <= occupancy.size(); ++k) {
            if (k == occupancy.size() || occupancy[k] > 0.06) {
                if (k - first > bestLength) {
                    bestFirst = first;
                    bestLength = k - first;
                }
                first = k + 1;
            }
        }
        ASSERT_GE(static_cast<double>(bestLength) * sweepS, 15.0) << "no quiet stretch";
        // The networks fall silent one by one and come back one by one: all of them are
        // silent in the stretch's quietest quarter of a minute.
        const size_t calmLength = static_cast<size_t>(std::ceil(15.0 / sweepS));
        size_t calmFirst = bestFirst;
        double calmest = 1e9;
        for (size_t k = bestFirst; k + calmLength <= bestFirst + bestLength; ++k) {
            double sum = 0;
            for (size_t j = k; j < k + calmLength; ++j) {
                sum += occupancy[j];
            }
            if (sum < calmest) {
                calmest = sum;
                calmFirst = k;
            }
        }
        std::vector<double> sorted = occupancy;
        std::sort(sorted.begin(), sorted.end());
        double quietMean = 0;
        for (size_t k = bestFirst; k < bestFirst + bestLength; ++k) {
            quietMean += occupancy[k] / static_cast<double>(bestLength);
        }
        EXPECT_GT(sorted[sorted.size() / 2], 2.0 * quietMean) << "the rest of the loop is as quiet";

        auto strongest = [&](size_t from, size_t count, double low, double high) {
            float level = -200.0f;
            for (size_t k = from; k < from + count; ++k) {
                for (size_t i = 0; i < points; ++i) {
                    double f = start + step * static_cast<double>(i);
                    if (f >= low && f <= high) {
                        level = std::max(level, sweeps[k][i]);
                    }
                }
            }
            return level;
        };
        // The beacons: every network of the band sounds on its primary channel throughout.
        auto scans = decodeScans(
            *device, readRecording(demoRecordingPath(c.model, DemoRecording::AccessPoints, 0, 0)));
        std::vector<const AccessPoint*> networks;
        for (const AccessPoint* ap : everyNetworkOf(scans)) {
            if (ap->band == (fiveGHz ? 1 : 0)) {
                networks.push_back(ap);
            }
        }
        ASSERT_GE(networks.size(), 5u);
        std::vector<double> primaries;
        for (const AccessPoint* ap : networks) {
            float low = 0;
            float high = 0;
            ASSERT_TRUE(AccessPoint::nominalFrequencySpan(ap->band, 20, 0, ap->channel, &low, &high));
            primaries.push_back(0.5 * (low + high));
            EXPECT_GE(strongest(calmFirst, calmLength, low, high), ap->rssi - 8.0f)
                << "no beacon on channel " << ap->channel;
        }
        // Data fills a wide channel; beacons keep to the primary 20 MHz. Where a wide
        // channel lies beyond the reach of every primary channel's beacons, the quiet
        // stretch leaves it dark.
        size_t darkPoints = 0;
        for (const AccessPoint* ap : networks) {
            float low = 0;
            float high = 0;
            if (ap->channelWidth <= 20 || !ap->frequencySpan(&low, &high)) {
                continue;
            }
            for (double f = low + 2.0; f <= high - 2.0; f += step) {
                bool nearBeacons = std::any_of(primaries.begin(), primaries.end(),
                                               [&](double centre) { return std::fabs(f - centre) < 25.0; });
                if (nearBeacons) {
                    continue;
                }
                ++darkPoints;
                EXPECT_LT(strongest(calmFirst, calmLength, f - step / 2, f + step / 2), onAir)
                    << f << " MHz, in the wide channel of " << ap->channel;
                EXPECT_GE(strongest(0, sweeps.size(), f - step / 2, f + step / 2), onAir)
                    << f << " MHz, in the wide channel of " << ap->channel << ", never carries data";
            }
        }
        if (fiveGHz) {
            EXPECT_GT(darkPoints, 0u);
        }
    }
}

TEST(DemoRecordings, ScansCarryEveryNetworkThroughTheirModelsFormat) {
    // Hidden, 40 and 80 MHz networks, a 32-byte name and one in kana and kanji: each model's
    // record or beacon format must bring every network of its bands across as the list has it.
    for (uint8_t model : {kPro, kJ4x, kJ4xV2}) {
        SCOPED_TRACE(demoRecordingPrefix(model));
        std::unique_ptr<DemoDevice> device = deviceOf(model);
        ASSERT_NE(device, nullptr);
        auto scans =
            decodeScans(*device, readRecording(demoRecordingPath(model, DemoRecording::AccessPoints, 0, 0)));
        std::map<std::array<uint8_t, 6>, const AccessPoint*> seen;
        for (const AccessPoint* ap : everyNetworkOf(scans)) {
            seen[ap->bssid] = ap;
        }
        size_t expected = 0;
        for (const DemoNetwork& n : demoNetworks()) {
            if (n.band == 1 && !device->info.supports5GHz) {
                continue;
            }
            ++expected;
            SCOPED_TRACE(n.ssid.empty() ? "hidden network" : n.ssid);
            auto found = seen.find(n.bssid);
            ASSERT_NE(found, seen.end()) << "never in a scan";
            const AccessPoint& ap = *found->second;
            EXPECT_EQ(std::string(ap.ssid.begin(), ap.ssid.begin() + ap.ssidLength), n.ssid);
            EXPECT_EQ(ap.band, n.band);
            EXPECT_EQ(ap.channel, n.channel);
            EXPECT_EQ(ap.channelWidth, n.widthMHz);
            EXPECT_EQ(ap.secondaryChannel, n.secondary);
        }
        EXPECT_EQ(seen.size(), expected);
    }
}
