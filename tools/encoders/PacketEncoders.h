#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "accessory/ChallengeCipher.h"
#include "accessory/SsidRecord.h"

class AccessPoint;

// Packets as the accessories send them, built from values. Raw sample and point lists
// shorter than a packet holds are padded with 0; longer ones are cut.

using Packet = std::vector<uint8_t>;

// ---- Every model ----------------------------------------------------------
Packet encodeAck();
Packet encodeStopReply();
// The 4-byte spectrum status packet of the dual-band and sub-GHz models.
Packet encodeSpectrumStatus();

// ---- First model (code 2) -------------------------------------------------
struct TavikDeviceInfoFields {
    uint8_t version = 1;
    uint8_t candidate = 0;
    uint8_t triggerCount = 4;
    uint8_t sampleRateMsps = 10;
    bool spectrum = true;
    bool power = true;
    uint8_t fpgaProtocol = 1;
    uint8_t fpgaVersion = 1;
    std::array<float, 8> attenuation{};  // dB per step of the internal attenuator
    float powerMultiplier = 0.25f;
    float powerOffset = -60.0f;
    float spectrumMultiplier = 0.0f;  // sent by the device, replaced by the host's fixed pair
    float spectrumOffset = 0.0f;
    uint32_t deviceInfoWord = 0;
    uint8_t rawNoise = 0;
};
Packet encodeTavikDeviceInfo(const TavikDeviceInfoFields& fields);
// One of the 2 interleaved segments of a sweep: 50 raw points.
Packet encodeTavikSpectrum(uint8_t segment, const std::vector<uint8_t>& raw);
// One of the 6 interleaved segments of a trace: 40 raw samples.
Packet encodeTavikPowerTrace(uint8_t segment, bool triggered, const std::vector<uint8_t>& raw);

// ---- Pro family (code 6) --------------------------------------------------
struct Tavik2DeviceInfoFields {
    uint8_t version = 1;
    uint8_t candidate = 0;
    uint8_t rfCount = 1;
    uint8_t triggerCount = 4;
    uint8_t sampleRateMsps = 10;
    bool spectrum = true;
    bool power = false;
    uint8_t fpgaProtocol = 1;
    uint8_t fpgaVersion = 1;
    std::array<uint8_t, 17> siliconId{};
    float powerMultiplier = 0.25f;
    float powerOffset = -55.0f;  // as the device reports it: 5 dB above the readings
    float spectrumMultiplier = 0.5f;
    float spectrumOffset = -120.0f;
    uint8_t rawNoise = 0;
};
Packet encodeTavik2DeviceInfo(const Tavik2DeviceInfoFields& fields);
Packet encodeTavik2Spectrum(const std::vector<uint8_t>& raw);  // 256 raw points
Packet encodeTavik2PowerTrace(uint8_t segment, bool triggered, const std::vector<uint8_t>& raw);  // 1,000
// An SSID packet of up to 255 records; `scanRunning` marks a scan still in progress.
Packet encodeTavik2SsidRecords(const std::vector<std::array<uint8_t, kSsidRecordLength>>& records,
                               bool scanRunning);

// The 64-byte record of an access point, checksum included. The width, secondary
// channel, security and cipher are written as the record can say them (see
// securityWordFor); the J4x flavour carries the mode bits and the VHT segments.
std::array<uint8_t, kSsidRecordLength> encodeSsidRecord(const AccessPoint& ap, SsidRecordFlavour flavour);
// A security word that decodes to this security and cipher where the word can say it.
uint32_t securityWordFor(int32_t security, int32_t cipher);

// ---- Dual-band models (codes 7 and 10) ------------------------------------
struct DualBandDeviceInfoFields {
    uint8_t version = 1;
    uint8_t candidate = 0;
    bool ssidScan = true;
    bool band2p4 = true;
    bool band5 = true;
    std::array<uint8_t, 12> siliconId{};
    float multiplier2p4 = 0.5f;
    float offset2p4 = -120.0f;
    uint8_t rawNoise2p4 = 0;
    float multiplier5 = 0.5f;
    float offset5 = -120.0f;
    uint8_t rawNoise5 = 0;
};
Packet encodeTavik25DeviceInfo(const DualBandDeviceInfoFields& fields);
// A sweep of one band: band 0 is 2.4 GHz (256 points), 1 is 5 GHz (512 points).
Packet encodeDualBandSpectrum(uint8_t band, uint8_t segment, const std::vector<uint8_t>& raw);
// An SSID packet of the J4x: at most 20 records; fewer than 20 end the scan's list.
Packet encodeTavik25SsidRecords(const std::vector<std::array<uint8_t, kSsidRecordLength>>& records,
                                bool scanRunning);

// ---- Q7x model (code 10) --------------------------------------------------
// `challenge` is the plain challenge; it is sent enciphered with `secrets`.
Packet encodeTavik25v2DeviceInfo(const DualBandDeviceInfoFields& fields,
                                 const std::array<uint8_t, 16>& challenge,
                                 const AuthenticationSecrets& secrets);
// The response a device expects to `challenge` (what the host must send back).
Packet expectedAuthResponse(const std::array<uint8_t, 16>& challenge, const AuthenticationSecrets& secrets);
Packet encodeAuthReply(bool accepted);
// A value in units, sent in thousandths (limited to 0 to 65.535).
Packet encodeValueReply(float value);

// One captured 802.11 frame with the channel it was heard on and its level.
struct BeaconCapture {
    uint8_t channel = 0;
    int32_t rssiDbm = 0;
    std::vector<uint8_t> frame;
};
// A scan block: its 28-byte header and one 84-byte capture header per frame.
std::vector<uint8_t> encodeScanBlock(const std::vector<BeaconCapture>& captures);
// One fragment: 8-byte header with the payload's CRC-16, then the payload.
Packet encodeScanFragment(uint8_t index, uint8_t count, const uint8_t* payload, uint16_t length,
                          bool scanRunning);
// A block cut into fragments of at most `maxPayload` bytes (up to 10,000).
std::vector<Packet> encodeScanFragments(const std::vector<uint8_t>& block, uint32_t maxPayload = 10000,
                                        bool scanRunning = false);

// ---- Sub-GHz models (code 11) ---------------------------------------------
struct S1GDeviceInfoFields {
    uint8_t version = 1;
    uint8_t candidate = 0;
    bool m6x = true;   // 779 to 928 MHz
    bool m3x = false;  // 300 to 460 MHz
    std::array<uint8_t, 12> siliconId{};
    float multiplier = 0.5f;
    float offset = -120.0f;
    uint8_t rawNoise = 0;
};
Packet encodeTavikS1GDeviceInfo(const S1GDeviceInfoFields& fields);
Packet encodeTavikS1GSpectrum(uint8_t segment, const std::vector<uint8_t>& raw);  // 256 raw points
