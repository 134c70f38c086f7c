/*
 * Produces the demo recordings: demoRecordingFiles lists which ones each model has, and
 * demoRecordingBytes turns one entry of that list into a stream of encoded packets. Spectrum and
 * power recordings start as simulated levels in dBm, become one byte a point through the model's
 * calibration and then go to that model's packet encoder, while access-point recordings encode
 * simulated scans. The calibration used for the bytes is also written into the model's device
 * information, which is what lets the host turn them back into the simulated levels. A change to a
 * calibration or sweep geometry therefore has to reach both the recordings and the device
 * information.
 */
#include "demo/DemoRecordingSet.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "accessory/AccessoryProtocolTavik.h"
#include "accessory/ChallengeCipher.h"
#include "core/AccessPoint.h"
#include "demo/BandScene.h"
#include "demo/DemoNetworks.h"
#include "demo/DemoScenes.h"
#include "demo/PowerTraces.h"
#include "encoders/BeaconFrameBuilder.h"
#include "encoders/PacketEncoders.h"

namespace {

// The demo models as DemoRecordingFile::model stores them.
constexpr uint8_t kTavik = demoHardwareByte(DemoHardware::Tavik);
constexpr uint8_t kTavikPro = demoHardwareByte(DemoHardware::TavikPro);
constexpr uint8_t kTavikJ4x = demoHardwareByte(DemoHardware::TavikJ4x);
constexpr uint8_t kTavik900MHz = demoHardwareByte(DemoHardware::Tavik900MHz);
constexpr uint8_t kTavik433MHz = demoHardwareByte(DemoHardware::Tavik433MHz);
// The two names differ here: kTavikQ7 is the byte of the enumerator TavikJ4xV2.
constexpr uint8_t kTavikQ7 = demoHardwareByte(DemoHardware::TavikJ4xV2);

// The fixed spectrum pair of the first model: the host converts with it whatever the
// device reports.
constexpr float kFirstModelMultiplier = AccessoryProtocolTavik::kSpectrumMultiplier;
constexpr float kFirstModelOffset = AccessoryProtocolTavik::kSpectrumOffset;

// The demo's access-point packets come at the scan interval the recorded model's device
// information sets.
int scansPerLoop(uint8_t model) {
    const ModelLayout& layout = modelLayout(recordedModel(static_cast<DemoHardware>(model)));
    const double interval = layout.hardware.ssidIntervalSeconds;
    // Rounding up covers the end of a loop that is not a multiple of the interval: a loop of 100 s
    // with a scan every 30 s would give 4 scans, not 3.
    return static_cast<int>(std::ceil(kDemoSpectrumLoopS / interval));
}

// A power recording with a signal lasts three minutes, long enough for its traffic to
// drift; the meter's noise alone needs less.
constexpr double kPowerLoopS = 180;
// With kPowerLoopS this makes 180 / 0.6 = 300 traces, or 1,800 packets.
constexpr double kFirstModelTraceS = 0.6;    // 6 packets each, one every 0.1 s
constexpr double kProTraceS = 0.1;           // one packet each, one every 0.1 s
constexpr int kFirstModelNoiseTraces = 100;  // a minute
constexpr int kProNoiseTraces = 300;         // 30 s

// The inverse of the host's conversion, level = offset + multiplier * raw. With the power
// calibration (0.25, -60) a level of -31.7 dBm gives 28.3 / 0.25 = 113.2, stored as 113 and read
// back as -31.75 dBm. Levels outside the range stick at 0 or 255; the clamp has to come before the
// cast, because converting an out-of-range double to uint8_t is undefined.
uint8_t rawLevel(double dbm, const DemoCalibration& c) {
    double raw = std::round((dbm - c.offset) / c.multiplier);
    return static_cast<uint8_t>(std::clamp(raw, 0.0, 255.0));
}

void append(std::vector<uint8_t>& out, const std::vector<uint8_t>& packet) {
    out.insert(out.end(), packet.begin(), packet.end());
}

// An identifier that depends on the seed alone, so a model keeps the same one each time its device
// information is built. The factor 64 keeps the inputs of different seeds apart: seed 1 mixes 64
// to 75, seed 2 mixes 128 to 139.
std::array<uint8_t, 12> siliconId12(uint8_t seed) {
    std::array<uint8_t, 12> id{};
    for (size_t i = 0; i < id.size(); ++i) {
        id[i] = static_cast<uint8_t>(mixBits(seed * 64 + i) & 0xFF);
    }
    return id;
}

// How the model sweeps each band, as its device information tells the host.
SweepGeometry geometryOf(uint8_t model, DemoRecording band, int32_t region) {
    // Fields a case leaves alone keep the defaults of SweepGeometry; only the first model sets
    // segments and interleaved. The region matters only in the default case.
    SweepGeometry g;
    switch (band) {
        case DemoRecording::Spectrum2p4GHz:
            if (model == kTavik) {
                // 100 points of 1 MHz in two interleaved segments, one every 0.1 s.
                g.startMHz = 2400;
                g.stepMHz = 1.0;
                g.points = 100;
                g.sweepSeconds = 0.2;
                g.segments = 2;
                g.interleaved = true;
            } else {
                g.startMHz = 2400;
                // 256 points have 255 steps between them, so the last point falls exactly on 2500
                // MHz. Dividing by 256 would stop one step short.
                g.stepMHz = 100.0 / 255.0;
                g.points = 256;
                g.sweepSeconds = model == kTavikPro ? 0.2 : 0.25;
            }
            break;
        case DemoRecording::Spectrum5GHz:
            g.startMHz = 5145;
            // 511 steps for 512 points: the sweep ends at 5145 + 715 = 5860 MHz.
            g.stepMHz = 715.0 / 511.0;
            g.points = 512;
            g.sweepSeconds = 1.25;
            break;
        default: {
            RegionSpan span = subGHzRegionSpan(region);
            g.startMHz = span.lowMHz;
            // The region's limits are the first and the last point, so a narrower region gets
            // finer steps from the same 256 points.
            g.stepMHz = (span.highMHz - span.lowMHz) / 255.0;
            g.points = 256;
            g.sweepSeconds = 0.25;
            break;
        }
    }
    return g;
}

// The device information of a model, in that model's own format. Calibrations come from the
// functions the recordings use, so a pair typed in here by hand would shift the levels the host
// shows.
std::vector<uint8_t> deviceInfo(uint8_t model) {
    switch (model) {
        case kTavik: {
            TavikDeviceInfoFields f;
            f.version = 4;
            f.candidate = 2;
            f.triggerCount = 2;
            f.sampleRateMsps = 6;  // 240 samples over the 40 us of the finest time scale
            f.attenuation = {0.0f, 5.1f, 10.2f, 15.1f, 20.3f, 25.2f, 30.2f, 35.4f};
            DemoCalibration power = demoPowerCalibration(model);
            f.powerMultiplier = power.multiplier;
            f.powerOffset = power.offset;
            // The same constants demoSpectrumCalibration returns for this model, so the reported
            // pair agrees with the recorded bytes.
            f.spectrumMultiplier = kFirstModelMultiplier;
            f.spectrumOffset = kFirstModelOffset;
            f.deviceInfoWord = 0x00010203;
            // The noise floor is reported as a raw byte, not in dBm; it takes the multiplier and
            // offset to make a level of it.
            f.rawNoise = demoSpectrumCalibration(model, DemoRecording::Spectrum2p4GHz).rawNoise;
            return encodeTavikDeviceInfo(f);
        }
        case kTavikPro: {
            Tavik2DeviceInfoFields f;
            f.version = 7;
            f.candidate = 1;
            f.triggerCount = 2;
            f.sampleRateMsps = 10;                                // 1,000 samples over 100 us
            // The same function decides in demoRecordingFiles whether power recordings are listed,
            // so the device claims a meter exactly when there are traces to play.
            f.power = demoHasPowerMeter(DemoHardware::TavikPro);  // the Combo: spectrum and power meter
            for (size_t i = 0; i < f.siliconId.size(); ++i) {
                f.siliconId[i] = static_cast<uint8_t>(mixBits(0x7A0 + i) & 0xFF);
            }
            DemoCalibration power = demoPowerCalibration(model);
            f.powerMultiplier = power.multiplier;
            // The reported offset is -60 + 5 = -55, while powerRecording quantises with -60.
            // Without the 5 dB the host would show the traces 5 dB too low.
            f.powerOffset = power.offset + 5.0f;  // the device reports 5 dB above what the host uses
            DemoCalibration spectrum = demoSpectrumCalibration(model, DemoRecording::Spectrum2p4GHz);
            f.spectrumMultiplier = spectrum.multiplier;
            f.spectrumOffset = spectrum.offset;
            f.rawNoise = spectrum.rawNoise;
            return encodeTavik2DeviceInfo(f);
        }
        case kTavikJ4x:
        case kTavikQ7: {
            DualBandDeviceInfoFields f;
            f.version = model == kTavikQ7 ? 2 : 5;
            f.candidate = 3;
            f.siliconId = siliconId12(model);
            DemoCalibration c2 = demoSpectrumCalibration(model, DemoRecording::Spectrum2p4GHz);
            DemoCalibration c5 = demoSpectrumCalibration(model, DemoRecording::Spectrum5GHz);
            f.multiplier2p4 = c2.multiplier;
            f.offset2p4 = c2.offset;
            f.rawNoise2p4 = c2.rawNoise;
            f.multiplier5 = c5.multiplier;
            f.offset5 = c5.offset;
            f.rawNoise5 = c5.rawNoise;
            // Both dual-band models share the fields filled in above; only the other one goes on
            // to need a challenge.
            if (model == kTavikJ4x) {
                return encodeTavik25DeviceInfo(f);
            }
            // Demo playback never authenticates: any challenge under any key will do.
            std::array<uint8_t, 16> challenge{};
            for (size_t i = 0; i < challenge.size(); ++i) {
                challenge[i] = static_cast<uint8_t>(mixBits(0xC4A1 + i) & 0xFF);
            }
            return encodeTavik25v2DeviceInfo(f, challenge, AuthenticationSecrets{});
        }
        // Serves the 900 MHz and 433 MHz models, which the two flags m6x and m3x tell apart.
        default: {
            S1GDeviceInfoFields f;
            f.version = 3;
            f.candidate = 0;
            f.m6x = model == kTavik900MHz;
            f.m3x = model == kTavik433MHz;
            f.siliconId = siliconId12(model);
            DemoCalibration c = demoSpectrumCalibration(model, DemoRecording::SpectrumSubGHz);
            f.multiplier = c.multiplier;
            f.offset = c.offset;
            f.rawNoise = c.rawNoise;
            return encodeTavikS1GDeviceInfo(f);
        }
    }
}

// Builds one scene for the whole loop and asks it for sweep after sweep, so the signals carry on
// from one sweep to the next. Each sweep is quantised and then packed as the model sends it: two
// packets for the first model, one for the others.
std::vector<uint8_t> spectrumRecording(const DemoRecordingFile& file) {
    std::unique_ptr<BandScene> scene;
    if (file.recording == DemoRecording::Spectrum2p4GHz) {
        scene = scene2p4GHz(file.signal, demoSite(file.model), kDemoSpectrumLoopS);
    } else if (file.recording == DemoRecording::Spectrum5GHz) {
        scene = scene5GHz(file.signal, demoSite(file.model), kDemoSpectrumLoopS);
    } else {
        // Sub-GHz scenes are chosen by region; the signal number plays no part in them.
        scene = sceneSubGHz(file.region, kDemoSpectrumLoopS);
    }
    const SweepGeometry g = geometryOf(file.model, file.recording, file.region);
    const DemoCalibration c = demoSpectrumCalibration(file.model, file.recording);
    // Whole sweeps fill the loop exactly, so the recording starts again where it began.
    const int64_t sweeps = std::llround(kDemoSpectrumLoopS / g.sweepSeconds);
    std::vector<uint8_t> out;
    for (int64_t k = 0; k < sweeps; ++k) {
        std::vector<double> dbm = scene->sweep(g, k);
        std::vector<uint8_t> raw(dbm.size());
        std::transform(dbm.begin(), dbm.end(), raw.begin(), [&](double v) { return rawLevel(v, c); });
        if (file.model == kTavik) {
            // Segment s carries the points s, s + 2, s + 4, ...
            for (uint8_t s = 0; s < 2; ++s) {
                // 100 points make 50 bytes in each of the two packets. Segment 0 must come first:
                // a reader starts a new row there and has the row complete once both segments are
                // in.
                std::vector<uint8_t> segment;
                for (size_t i = s; i < raw.size(); i += 2) {
                    segment.push_back(raw[i]);
                }
                append(out, encodeTavikSpectrum(s, segment));
            }
        } else if (file.model == kTavikPro) {
            append(out, encodeTavik2Spectrum(raw));
        } else if (file.model == kTavikJ4x || file.model == kTavikQ7) {
            // One packet format serves both bands, so the first argument says which it is: 1 for 5
            // GHz, 0 for 2.4 GHz.
            append(out,
                   encodeDualBandSpectrum(file.recording == DemoRecording::Spectrum5GHz ? 1 : 0, 0, raw));
        } else {
            append(out, encodeTavikS1GSpectrum(0, raw));
        }
    }
    return out;
}

// Samples the simulated trace as the model's meter would, quantises it and splits it into that
// model's packets. Signal 0 is the meter's noise alone and gets the shorter count of traces.
std::vector<uint8_t> powerRecording(const DemoRecordingFile& file) {
    const DemoCalibration c = demoPowerCalibration(file.model);
    PowerTraceGeometry g;
    int traces;
    if (file.model == kTavik) {
        // 240 samples over 40 us (4 us a division); the demo trigger sits at 16 us before
        // the centre, a tenth of the way in, at -31.7 dBm.
        g.samples = 240;
        // One sample every 1/6 us, which matches the 6 Msps in the device information.
        g.samplePeriodS = 40e-6 / 240;
        // The centre lies at 20 us, so the trigger is at 4 us, and 4 us * 6 samples per us = 24.
        g.triggerIndex = 24;
        g.triggerDbm = -31.7;
        g.traceSeconds = kFirstModelTraceS;
        // 180 / 0.6 need not come out as exactly 300 in floating point; rounding keeps a result
        // just below it from losing a trace, as a plain cast would.
        traces = file.signal == 0 ? kFirstModelNoiseTraces
                                  : static_cast<int>(std::lround(kPowerLoopS / kFirstModelTraceS));
    } else {
        // 1,000 samples over 100 us (10 us a division); trigger 35.2 us before the centre.
        g.samples = 1000;
        g.samplePeriodS = 100e-6 / 1000;
        // The centre lies at 50 us, so the trigger is at 14.8 us, which at 10 samples per us is
        // sample 148.
        g.triggerIndex = 148;
        g.triggerDbm = -36.31;
        g.traceSeconds = kProTraceS;
        traces = file.signal == 0 ? kProNoiseTraces : static_cast<int>(std::lround(kPowerLoopS / kProTraceS));
    }
    // Taken from the number of traces rather than from kPowerLoopS, so it also fits the noise
    // recordings: 100 * 0.6 = 60 s for the first model, 300 * 0.1 = 30 s for the other.
    g.loopS = static_cast<double>(traces) * g.traceSeconds;
    std::vector<uint8_t> out;
    for (int k = 0; k < traces; ++k) {
        PowerTrace trace = powerTrace(file.signal, g, k);
        std::vector<uint8_t> raw(trace.dbm.size());
        std::transform(trace.dbm.begin(), trace.dbm.end(), raw.begin(),
                       [&](double v) { return rawLevel(v, c); });
        if (file.model == kTavik) {
            // Six interleaved segments: segment s carries the samples s, s + 6, ...
            for (uint8_t s = 0; s < 6; ++s) {
                // 240 samples make 40 bytes in each of the six packets, and all six carry the
                // trigger flag of the one trace they belong to.
                std::vector<uint8_t> segment;
                for (size_t i = s; i < raw.size(); i += 6) {
                    segment.push_back(raw[i]);
                }
                append(out, encodeTavikPowerTrace(s, trace.triggered, segment));
            }
        } else {
            append(out, encodeTavik2PowerTrace(0, trace.triggered, raw));
        }
    }
    return out;
}

// Simulates the scans of one loop and appends each in the format of the model: captured beacon
// frames for kTavikQ7, fixed-length records for the other two.
std::vector<uint8_t> accessPointRecording(uint8_t model) {
    std::vector<uint8_t> out;
    const DemoSite& site = demoSite(model);
    const int scans = scansPerLoop(model);
    for (int scan = 0; scan < scans; ++scan) {
        std::vector<std::unique_ptr<AccessPoint>> seen = demoScan(0, scan, scans, site);
        // The Pro reports the 2.4 GHz band only; for the other models the 5 GHz networks join the
        // same scan.
        if (model != kTavikPro) {
            std::vector<std::unique_ptr<AccessPoint>> seen5 = demoScan(1, scan, scans, site);
            for (auto& ap : seen5) {
                // The access points are held by unique_ptr, so they have to be moved; seen5 holds
                // only null pointers afterwards.
                seen.push_back(std::move(ap));
            }
        }
        if (model == kTavikQ7) {
            // The Q7x hands over the beacons it heard, each with the channel it listened on.
            std::vector<BeaconCapture> captures;
            for (const auto& ap : seen) {
                BeaconCapture capture;
                capture.channel = static_cast<uint8_t>(ap->channel);
                // The level travels as a whole number of dBm: -61.6 becomes -62.
                capture.rssiDbm = static_cast<int32_t>(std::lround(ap->rssi));
                capture.frame = encodeBeacon(*ap);
                captures.push_back(std::move(capture));
            }
            for (const auto& fragment : encodeScanFragments(encodeScanBlock(captures))) {
                append(out, fragment);
            }
            // This model's scan is complete, so the record encoding below must not run for it as
            // well.
            continue;
        }
        std::vector<std::array<uint8_t, kSsidRecordLength>> records;
        // The record layout and the packet encoder below are both picked by model and have to stay
        // in step.
        SsidRecordFlavour flavour = model == kTavikPro ? SsidRecordFlavour::Pro : SsidRecordFlavour::DualBand;
        for (const auto& ap : seen) {
            records.push_back(encodeSsidRecord(*ap, flavour));
        }
        append(out, model == kTavikPro ? encodeTavik2SsidRecords(records, false)
                                       : encodeTavik25SsidRecords(records, false));
    }
    return out;
}

}  // namespace

DemoCalibration demoSpectrumCalibration(uint8_t model, DemoRecording band) {
    switch (model) {
        case kTavik:
            return {kFirstModelMultiplier, kFirstModelOffset, 2};  // floor -99.3 dBm
        case kTavikPro:
            return {0.5f, -120.0f, 38};  // floor -101 dBm
        case kTavikJ4x:
        case kTavikQ7:
            return band == DemoRecording::Spectrum5GHz ? DemoCalibration{0.5f, -118.0f, 40}   // -98 dBm
                                                       : DemoCalibration{0.5f, -120.0f, 38};  // -101 dBm
        default:
            return {0.5f, -130.0f, 28};  // floor -116 dBm, below the narrowest region's noise
    }
}

// One calibration for the power meters of all models, hence the unnamed parameter. The top of the
// range is -60 + 255 * 0.25 = +3.75 dBm; stronger samples are held there by rawLevel.
DemoCalibration demoPowerCalibration(uint8_t /*model*/) {
    return {0.25f, -60.0f, 0};  // -60 to +3.75 dBm
}

std::vector<DemoRecordingFile> demoRecordingFiles() {
    std::vector<DemoRecordingFile> files;
    // The path is made from the same four values that later choose the content, so a name and its
    // bytes cannot drift apart.
    auto add = [&](uint8_t model, DemoRecording recording, uint8_t signal, int32_t region) {
        DemoRecordingFile f;
        f.model = model;
        f.recording = recording;
        f.signal = signal;
        f.region = region;
        f.path = demoRecordingPath(model, recording, signal, region);
        files.push_back(f);
    };
    for (DemoHardware hardware : kAllDemoHardware) {
        const uint8_t model = demoHardwareByte(hardware);
        // Listed for each model, because a reader needs it to pick the protocol and the
        // calibration before it can decode the rest.
        add(model, DemoRecording::DeviceInfo, 0, 0);
        add(model, DemoRecording::Settings, 0, 0);
        const bool scans = model == kTavikPro || model == kTavikJ4x || model == kTavikQ7;
        if (scans) {
            add(model, DemoRecording::AccessPoints, 0, 0);
        }
        const bool subGHz = model == kTavik900MHz || model == kTavik433MHz;
        // The subGHz test sits in the loop condition, so those models skip the loop altogether;
        // they have one spectrum for each region instead of four signals.
        for (uint8_t signal = 0; signal < 4 && !subGHz; ++signal) {
            add(model, DemoRecording::Spectrum2p4GHz, signal, 0);
            if (model == kTavikJ4x || model == kTavikQ7) {
                add(model, DemoRecording::Spectrum5GHz, signal, 0);
            }
            if (demoHasPowerMeter(hardware)) {
                add(model, DemoRecording::Power, signal, 0);
            }
        }
        if (model == kTavik900MHz) {
            for (int32_t region = 0; region <= 5; ++region) {
                add(model, DemoRecording::SpectrumSubGHz, 0, region);
            }
        }
        if (model == kTavik433MHz) {
            // Regions 6 and 7 continue the numbering of the 900 MHz model's regions 0 to 5, so a
            // region number belongs to one model only.
            add(model, DemoRecording::SpectrumSubGHz, 0, 6);
            add(model, DemoRecording::SpectrumSubGHz, 0, 7);
        }
    }
    return files;
}

// Makes the content of one entry of demoRecordingFiles. It relies on the entry being a combination
// listed there, as the model, signal and region are passed on unchecked.
std::vector<uint8_t> demoRecordingBytes(const DemoRecordingFile& file) {
    switch (file.recording) {
        case DemoRecording::DeviceInfo:
            return deviceInfo(file.model);
        case DemoRecording::Settings:
            // The settings recording is a bare acknowledgement, the same for all models.
            return encodeAck();
        case DemoRecording::AccessPoints:
            return accessPointRecording(file.model);
        case DemoRecording::Power:
            return powerRecording(file);
        // Takes the three spectrum kinds; spectrumRecording tells them apart itself.
        default:
            return spectrumRecording(file);
    }
}
