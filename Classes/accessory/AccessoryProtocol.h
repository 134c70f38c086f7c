#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "accessory/AccessoryModel.h"
#include "accessory/LevelScale.h"
#include "accessory/WireVocabulary.h"

class AccessPoint;
struct SettingsCommandValues;
struct HardwareInfo;

// The access points decoded from one SSID packet; the caller owns them.
using AccessPointList = std::vector<std::unique_ptr<AccessPoint>>;

// What a device can do: as its last device information said, and before that what the model
// assumes.
struct DeviceCapabilities {
    bool ssidScan = false;
    bool spectrum = false;
    bool power = false;
};
// What every model after the first assumes until its device information says otherwise: a scan may
// be asked for, and neither spectrum nor power meter is known yet.
inline constexpr DeviceCapabilities kAssumedBeforeDeviceInfo{true, false, false};

// The length of the packet at bytes[0] under a model's layout, or a PacketLengthResult.
int32_t packetLengthOf(const ModelLayout& layout, const uint8_t* bytes, uint32_t available);

// Decodes a level packet of `type` laid out as `layout` into `values`: the count (0 until decoded) and
// the segment (kNoSegment until decoded) when asked for. Checks in order: a packet, two bytes, the
// sync byte, the type, an output buffer, the whole packet and room for every value.
int32_t parseLevelPacket(const LevelPacketLayout& layout, PacketType type, const uint8_t* packet,
                         uint32_t length, float* values, uint32_t capacity, int32_t* count, uint8_t* segment,
                         const LevelScale& scale);

// The packet format of one accessory model. Packets are given as a pointer to their
// sync byte and the number of bytes available; command buffers as a pointer and a
// capacity. Every byte from the device is treated as hostile: nothing is read beyond
// the bytes given, whatever a length or count field claims.
//
// What is data (packet lengths, level-packet places, short commands, segment counts) comes
// from the model's ModelLayout; a model class holds what it has to compute.
//
// The object has no lock: the device session keeps two threads from using it at once.
// Only parseDeviceInfo, buildSettingsCommand and the fragment reassembly of
// parseSsidRecords change its state.
class AccessoryProtocol {
  public:
    virtual ~AccessoryProtocol();

    const ModelLayout& layout() const { return layout_; }
    const PacketRule& packetRule(PacketType type) const { return layout_.packets[static_cast<size_t>(type)]; }

    virtual void reset();
    // The length of the packet at bytes[0], or a PacketLengthResult.
    int32_t packetLength(const uint8_t* bytes, uint32_t available) const;
    // True when the stream command must be repeated on every pass (and no stop is sent).
    bool requiresPolling() const;
    bool supportsSsidScan() const { return capabilities_.ssidScan; }
    bool supportsSpectrum() const { return capabilities_.spectrum; }
    bool supportsPower() const { return capabilities_.power; }
    int32_t spectrumSegmentCount(int32_t bandCode) const;
    int32_t powerSegmentCount() const;
    virtual int32_t reservedQuery1() const;
    virtual int32_t reservedQuery2() const;
    // Checks the packet (checkPacketHead over the layout's length, then the model code of byte 2:
    // NotSupported for another model's packet); then fills the model's state and, when given,
    // `info` (a freshly constructed record).
    int32_t parseDeviceInfo(const uint8_t* packet, uint32_t length, HardwareInfo* info);
    virtual int32_t parseAck(const uint8_t* packet, uint32_t length) const;
    // Returns the bytes written or -1; advances the settings sequence counter.
    virtual int32_t buildSettingsCommand(uint8_t* buffer, uint32_t capacity,
                                         const SettingsCommandValues& settings) = 0;
    uint32_t settingsCommandLength() const { return layout_.settingsCommandLength; }
    // The level packets of the layout, scaled by the device's calibration; NotSupported for a model
    // without power traces.
    virtual int32_t parsePowerTrace(const uint8_t* packet, uint32_t length, float* samples, uint32_t capacity,
                                    int32_t* count, uint8_t* segment, uint8_t* triggered) const;
    int32_t buildPowerCommand(uint8_t* buffer, uint32_t capacity) const;
    uint32_t powerCommandLength() const;
    virtual int32_t parseSpectrum(const uint8_t* packet, uint32_t length, float* points, uint32_t capacity,
                                  int32_t* count, int32_t* bandCode, uint8_t* segment) const;
    int32_t buildSpectrumCommand(uint8_t* buffer, uint32_t capacity) const;
    uint32_t spectrumCommandLength() const;
    // Decodes the records of one SSID packet into `list` (emptied first). Without a
    // list nothing is decoded. For the models of 64-byte records the layout's header rule says
    // whether scanning goes on and whether the packet ends the list.
    virtual int32_t parseSsidRecords(const uint8_t* packet, uint32_t length, bool* inProgress, bool* complete,
                                     AccessPointList* list);
    virtual int32_t buildSsidScanCommand(uint8_t* buffer, uint32_t capacity, int32_t scanMode,
                                         const std::vector<uint8_t>& channels) const;
    virtual uint32_t ssidScanCommandLength() const;
    // NotSupported for a model that sends no stop reply.
    int32_t parseStopReply(const uint8_t* packet, uint32_t length) const;
    virtual int32_t buildStopCommand(uint8_t* buffer, uint32_t capacity) const;
    virtual uint32_t stopCommandLength() const;
    virtual int32_t parseAuthReply(const uint8_t* packet, uint32_t length, bool* accepted) const;
    virtual int32_t buildAuthResponse(uint8_t* buffer, uint32_t capacity) const;
    virtual uint32_t authResponseLength() const;
    virtual int32_t parseValueReply(const uint8_t* packet, uint32_t length, float* value) const;
    virtual int32_t buildValueRequest(uint8_t* buffer, uint32_t capacity) const;
    virtual uint32_t valueRequestLength() const;
    // Puts the values of a multi-segment sweep or trace into sweep order.
    bool deinterleave(float* values, uint32_t count, const uint8_t* segments, uint8_t segmentCount) const;
    // Lines describing the device information, each ended by a line feed.
    virtual std::string description() const = 0;

  protected:
    // `layout` is the model's own, of static storage.
    AccessoryProtocol(const ModelLayout& layout, DeviceCapabilities beforeDeviceInfo);

    AccessoryProtocol(const AccessoryProtocol&) = delete;
    AccessoryProtocol& operator=(const AccessoryProtocol&) = delete;

    // The model's part of parseDeviceInfo, given a checked packet of the layout's length.
    virtual void decodeDeviceInfo(const uint8_t* packet, HardwareInfo* info) = 0;
    // Set by parseDeviceInfo from what the device said.
    void setCapabilities(DeviceCapabilities capabilities) { capabilities_ = capabilities; }
    // The device's calibration of the layout's level packets; 1 and 0 until it has described itself.
    void setLevelScales(const LevelScale& spectrum, const LevelScale& power) {
        spectrumScale_ = spectrum;
        powerScale_ = power;
    }
    // The head every settings command starts with (sync, length, command, marker) over a zeroed
    // command of the layout's length; false, with nothing written, without room for it.
    bool startSettingsCommand(uint8_t* buffer, uint32_t capacity) const;
    // The settings sequence number of the next command: 1 for the first, then counting on.
    uint8_t nextSettingsSequence() { return ++settingsSequence_; }
    // A short command (AA 03 id) when the layout lists it, else -1.
    int32_t writeListedShortCommand(uint8_t* buffer, uint32_t capacity, AccessoryCommand command) const;
    uint32_t listedShortCommandLength(AccessoryCommand command) const;

  private:
    const ModelLayout& layout_;
    DeviceCapabilities capabilities_;
    LevelScale spectrumScale_;
    LevelScale powerScale_;
    uint8_t settingsSequence_ = 0;
};

// The protocol object of a model code from a device-information packet, or null for a
// code no model uses (the receiver then drops its buffer). Made by the model's registration.
std::unique_ptr<AccessoryProtocol> createAccessoryProtocol(uint8_t modelCode);

// A registration's factory of the model class `Protocol`.
template <class Protocol>
std::unique_ptr<AccessoryProtocol> createProtocol() {
    return std::make_unique<Protocol>();
}

// How the segments of a sweep or trace lie in the whole.
enum class SegmentOrder {
    Interleaved,  // the j-th value of segment s is point s + j x n
    Consecutive,  // segment s holds points s x k to s x k + k - 1
};

// Reorders `count` values gathered from `segmentCount` segments whose numbers arrived
// in `segments`. Refuses (false, nothing changed) anything but a permutation of
// 0..segmentCount-1, so no point of the sweep is left unwritten.
bool deinterleaveSegments(float* values, uint32_t count, const uint8_t* segments, uint8_t segmentCount,
                          SegmentOrder order);
