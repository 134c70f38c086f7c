// Writes the first corpus of every fuzz target from the packet encoders: well-formed
// packets and streams of each model, scan sets of beacon fragments, and beacons.
// Usage: fuzz_seed_corpus FOLDER (one sub-folder per target is created).

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CaptureFuzzInput.h"
#include "core/AccessPoint.h"
#include "core/ByteOrder.h"
#include "encoders/BeaconFrameBuilder.h"
#include "encoders/PacketEncoders.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Counts a write as good only if every byte was taken and the close succeeded too, since buffered
// bytes may reach the disk only at fclose. An empty vector writes nothing, compares 0 with 0 and
// gives a valid empty file.
bool writeFile(const std::string& path, const Bytes& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first in the condition, so the file is closed even after a short write.
    return std::fclose(file) == 0 && ok;
}

// The result of mkdir is not looked at: a folder that exists already is the normal case on a
// second run, and one that could not be made shows up when the first seed fails to open. mkdir
// makes one level only, so `folder` must exist by then. Seeds of an earlier run are overwritten by
// number, and higher numbers left from it stay.
bool writeSeeds(const std::string& folder, const std::string& target, const std::vector<Bytes>& seeds) {
    const std::string dir = folder + "/" + target;
    mkdir(dir.c_str(), 0755);
    for (size_t i = 0; i < seeds.size(); ++i) {
        if (!writeFile(dir + "/seed-" + std::to_string(i), seeds[i])) {
            std::fprintf(stderr, "cannot write %s\n", dir.c_str());
            return false;
        }
    }
    return true;
}

// Values wrap at 256, so ramp(512) is 0 to 255 twice, while ramp(50, 50) is 50 to 99 and continues
// ramp(50).
Bytes ramp(size_t count, uint8_t start = 0) {
    Bytes values(count);
    for (size_t i = 0; i < count; ++i)
        values[i] = static_cast<uint8_t>(start + i);
    return values;
}

Bytes joined(const std::vector<Bytes>& packets) {
    Bytes all;
    for (const Bytes& p : packets)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Each packet alone, and all of them as one stream.
std::vector<Bytes> seedsOf(const std::vector<Bytes>& packets) {
    std::vector<Bytes> seeds = packets;
    // With a single packet the framing loop of the decoder target is done after one step; the
    // joined stream makes it walk from one packet boundary to the next.
    seeds.push_back(joined(packets));
    return seeds;
}

// Three networks in band 0 and three in band 1, with different widths, security and cipher codes,
// so that the encoders fed from this list take varied values.
std::vector<AccessPoint> accessPoints() {
    std::vector<AccessPoint> list;
    const struct {
        int band;
        uint16_t channel;
        uint8_t protocols;
        int width, secondary, security, cipher;
        uint32_t segment1;
    } rows[] = {
        {0, 1, 1, 20, 0, 0, 0, 0},    {0, 6, 7, 40, 1, 4, 3, 0},      {0, 11, 6, 20, 0, 3, 1, 0},
        {1, 36, 28, 80, 1, 4, 2, 42}, {1, 100, 60, 160, 1, 1, 2, 50}, {1, 149, 12, 40, 2, 2, -1, 0},
    };
    uint8_t n = 0;
    for (const auto& r : rows) {
        AccessPoint ap;
        // n advances inside this initializer, so the address ends in 0 for the first entry while
        // its name is already "Network 1" and its rssi -41; the sixth ends in 5, with "Network 6"
        // and -46.
        ap.bssid = {0x02, 0x00, 0x5E, 0x10, 0x20, n++};
        const std::string name = "Network " + std::to_string(n);
        ap.ssidLength = static_cast<uint8_t>(name.size());
        std::copy(name.begin(), name.end(), ap.ssid.begin());
        ap.networkType = 1;
        ap.band = r.band;
        ap.channel = r.channel;
        ap.protocols = r.protocols;
        ap.channelWidth = r.width;
        ap.secondaryChannel = r.secondary;
        ap.security = r.security;
        ap.cipher = r.cipher;
        ap.channelSegment1 = r.segment1;
        ap.maxDataRate = 300000;
        ap.rssi = -40.0f - n;
        list.push_back(ap);
    }
    return list;
}

}  // namespace

// Captures as the recorder writes them, in the capture target's layout: one device, one
// settings row of the given display mode and band, a settings event, sweeps of the band's
// width with a marker among them, and one access-point scan.
Bytes captureSeed(uint8_t displayMode, uint8_t bandCode, size_t points) {
    // The calls below follow the layout the capture target reads. Adding, dropping or swapping one
    // shifts the meaning of the values after it, so a change of layout has to be made on both
    // sides.
    capture_fuzz::Writer w;
    w.byte(0);     // one HARDWARE_INFO row
    w.byte(7);     // product
    w.byte(0x23);  // 2.4 GHz, 5 GHz, SSID scan
    w.byte(0x1c);  // the three sub-GHz groups NULL
    // The nine zeros in the middle keep the places of the groups marked NULL above: 17 values are
    // written whatever the flags say.
    const float calibrations[17] = {0.5f, -120.0f, 40.0f, 0.5f, -120.0f, 40.0f, 0,    0,      0,
                                    0,    0,       0,     0,    0,       0,     0.5f, -120.0f};
    for (float c : calibrations)
        w.f32(c);
    w.byte(0);  // no attenuation steps
    w.byte(0);  // one APP_STATE row
    w.byte(1);  // hardware_id
    w.byte(0);
    w.f32(0.0f);
    w.byte(displayMode);
    w.byte(bandCode);
    w.byte(0xff);
    w.byte(0xff);
    w.f32(0.0f);
    w.f32(-30.0f);
    for (int i = 0; i < 8; ++i)
        w.byte(0);
    w.u32(300000);  // visible span
    // An event is a 6-byte header (step, type, a constant 1, data length) and its data. The length
    // has 16 bits, so data must stay under 65536 bytes; the longest here is a sweep of 512.
    auto event = [&w](int16_t step, uint8_t type, const Bytes& data) {
        w.u16(static_cast<uint16_t>(step));
        w.byte(type);
        w.byte(1);
        w.u16(static_cast<uint16_t>(data.size()));
        w.bytes(data);
    };
    event(0, 0, Bytes{0, 0, 0, 0, 0, 0, 0, 1});
    // Twelve events 100 apart. The seventh (i == 6) is the marker, of type 1 and without data; the
    // others are sweeps whose first value is 60 + i, so no two sweeps are alike.
    for (int i = 0; i < 12; ++i) {
        event(100, i == 6 ? 1 : 2, i == 6 ? Bytes() : ramp(points, static_cast<uint8_t>(60 + i)));
    }
    // Four bytes of header and one record of 68, 72 bytes in all. Only band code 1 gets channel
    // 36; codes 0 and 4 both fall to channel 6.
    Bytes scan = {0x00, 0x01, 0x00, 0x01};
    Bytes record(68, 0);
    record[5] = 1;
    record[7] = 4;
    record[8] = 'T';
    record[40] = bandCode == 1 ? 1 : 0;
    record[42] = 1;                       // 40 MHz
    record[47] = bandCode == 1 ? 36 : 6;  // channel
    scan.insert(scan.end(), record.begin(), record.end());
    event(50, 4, scan);
    return w.data();
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    // Has to come before the first writeSeeds, which creates only the sub-folder.
    mkdir(folder.c_str(), 0755);
    const std::vector<AccessPoint> aps = accessPoints();
    std::vector<std::array<uint8_t, 64>> proRecords, dualBandRecords;
    std::vector<BeaconCapture> captures;
    std::vector<Bytes> beacons;
    // Each access point feeds four kinds of seed: a record in either flavour, a capture for the
    // scan block, and a beacon input, which is the channel in one byte followed by the frame.
    for (const AccessPoint& ap : aps) {
        proRecords.push_back(encodeSsidRecord(ap, SsidRecordFlavour::Pro));
        dualBandRecords.push_back(encodeSsidRecord(ap, SsidRecordFlavour::DualBand));
        captures.push_back(
            {static_cast<uint8_t>(ap.channel), static_cast<int32_t>(ap.rssi), encodeBeacon(ap)});
        Bytes seed = {static_cast<uint8_t>(ap.channel)};
        const Bytes frame = encodeBeacon(ap);
        seed.insert(seed.end(), frame.begin(), frame.end());
        beacons.push_back(seed);
    }
    AuthenticationSecrets secrets;
    const std::vector<Bytes> scan = encodeScanFragments(encodeScanBlock(captures), 400);

    // `ok &=` does not short-circuit, so a target that fails leaves the others to be written and
    // only the exit status tells of it.
    bool ok = true;
    ok &=
        writeSeeds(folder, "fuzz_decoders_tavik",
                   seedsOf({encodeTavikDeviceInfo({}), encodeAck(), encodeTavikSpectrum(0, ramp(50)),
                            encodeTavikSpectrum(1, ramp(50, 50)), encodeTavikPowerTrace(3, true, ramp(40))}));
    ok &= writeSeeds(folder, "fuzz_decoders_tavikpro",
                     seedsOf({encodeTavik2DeviceInfo({}), encodeAck(), encodeTavik2Spectrum(ramp(256)),
                              encodeTavik2PowerTrace(0, true, ramp(1000)),
                              encodeTavik2SsidRecords(proRecords, true), encodeStopReply()}));
    ok &=
        writeSeeds(folder, "fuzz_decoders_tavikj4x",
                   seedsOf({encodeTavik25DeviceInfo({}), encodeAck(), encodeDualBandSpectrum(0, 0, ramp(256)),
                            encodeDualBandSpectrum(1, 0, ramp(512)), encodeSpectrumStatus(),
                            encodeTavik25SsidRecords(dualBandRecords, false), encodeStopReply()}));
    std::vector<Bytes> q7x = {encodeTavik25v2DeviceInfo({}, {}, secrets),
                              encodeAuthReply(true),
                              encodeAck(),
                              encodeValueReply(3.7f),
                              encodeDualBandSpectrum(0, 0, ramp(256)),
                              encodeDualBandSpectrum(1, 0, ramp(512)),
                              encodeStopReply()};
    // The fragments go in one by one, in order, so seedsOf gives each of them a seed and its
    // joined stream carries the whole scan.
    q7x.insert(q7x.end(), scan.begin(), scan.end());
    ok &= writeSeeds(folder, "fuzz_decoders_tavikq7x", seedsOf(q7x));
    ok &= writeSeeds(folder, "fuzz_decoders_taviks1g",
                     seedsOf({encodeTavikS1GDeviceInfo({}), encodeAck(), encodeTavikS1GSpectrum(0, ramp(256)),
                              encodeSpectrumStatus(), encodeStopReply()}));

    // Reassembly chunks: flags 0 (the fragment is sent as built), then its length.
    const auto chunks = [](const std::vector<Bytes>& fragments) {
        // This is the framing the reassembly target takes apart. A fragment of 300 bytes (0x012C)
        // gets the head 00 2C 01; a length above 65535 would not fit.
        Bytes all;
        for (const Bytes& f : fragments) {
            uint8_t head[3] = {0, 0, 0};
            putU16LE(head + 1, static_cast<uint16_t>(f.size()));
            all.insert(all.end(), head, head + 3);
            all.insert(all.end(), f.begin(), f.end());
        }
        return all;
    };
    // Three seeds: the whole scan in order, its first and last fragments alone, and the same block
    // cut with a limit of 10000 instead of 400. front() and back() need at least one fragment.
    ok &= writeSeeds(folder, "fuzz_fragment_reassembly",
                     {chunks(scan), chunks({scan.front(), scan.back()}),
                      chunks(encodeScanFragments(encodeScanBlock(captures), 10000))});

    // A channel byte with no frame behind it, the shortest beacon seed.
    beacons.push_back({6});
    // One frame with the HT, VHT, HE, RSN, WPA and WPS elements together, so mutations start from
    // an input that already reaches their parsing. The DS element says channel 6 and the HT
    // operation 36.
    const Bytes rich = BeaconFrameBuilder()
                           .ssid("rich")
                           .rates({0x82, 0x84, 0x8B, 0x96, 0x0C, 0x12, 0x18, 0x24, 0x30, 0x48, 0x60, 0x6C})
                           .dsChannel(6)
                           .htCapabilities(0, {0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0, 0, 0, 0, 0})
                           .htOperation(36, 1, true)
                           .vhtCapabilities(0x60, 0xFFAA, 0, 0)
                           .vhtOperation(1, 42, 50)
                           .heOperation()
                           .rsn({BeaconFrameBuilder::rsnSuite(4), BeaconFrameBuilder::rsnSuite(2)})
                           .wpa({BeaconFrameBuilder::wpaSuite(2)})
                           .wps()
                           .build();
    Bytes richSeed = {36};
    richSeed.insert(richSeed.end(), rich.begin(), rich.end());
    beacons.push_back(richSeed);
    ok &= writeSeeds(folder, "fuzz_beacon_parser", beacons);
    ok &= writeSeeds(
        folder, "fuzz_capture_replay",
        {captureSeed(1, 0, 256), captureSeed(1, 1, 512), captureSeed(1, 4, 256), captureSeed(0, 0, 240)});
    return ok ? 0 : 1;
}
