// Reception: the framing of the received bytes, the choice of the
// model's protocol from the first device-information packet, and the dispatch of
// control, device-information and access-point packets. Everything here runs
// with the session mutex held.
#include <algorithm>

#include "accessory/AccessoryCommunicationDelegate.h"
#include "accessory/AccessoryCommunicationDelegatePrivate.h"
#include "accessory/AccessoryDevice.h"
#include "accessory/AccessoryProtocolTavik25_v2.h"
#include "accessory/AuthenticationSettings.h"
#include "core/AccessPoint.h"
#include "core/AppState.h"
#include "core/HardwareInfo.h"
#include "core/HistoryDatabaseManager.h"
#include "core/SpinLockGuard.h"

namespace {

// The partner's accessories announce this accessory protocol, or are USB devices of
// the partner's vendor id with this product id.
constexpr const char* kPartnerProtocolString = "com.ko-rel.air";
constexpr int32_t kPartnerProductId = 0xA500;

}  // namespace

bool AccessoryCommunicationDelegate::isExpectedSource(const AccessoryDevice* device) const {
    // A connected accessory speaks through its device; without one only the demo
    // player (no device) feeds the handler.
    return AppState::getInstance()->accessoryConnected ? device != nullptr : device == nullptr;
}

void AccessoryCommunicationDelegate::prepareNewProtocol(AccessoryDevice* device) {
    auto* model = dynamic_cast<AccessoryProtocolTavik25_v2*>(d_->protocol.get());
    if (model == nullptr) {
        return;
    }
    // The key must be in place before the device information deciphers its challenge.
    if (std::optional<AuthenticationSecrets> secrets = loadAuthenticationSecrets()) {
        model->setAuthenticationSecrets(*secrets);
    }
    if (device == nullptr) {
        return;
    }
    if (device->hasProtocolStrings()) {
        const std::vector<std::string> names = device->protocolStrings();
        if (std::find(names.begin(), names.end(), kPartnerProtocolString) != names.end()) {
            model->setPartnerVariant(true);
        }
        return;
    }
    const int32_t partner = d_->partnerVendorId;
    if (partner >= 0 && device->vendorId() == partner && device->productId() == kPartnerProductId) {
        model->setPartnerVariant(true);
    }
}

// Frames for the session: until a device-information packet identifies the device
// nothing else is looked at, and that packet chooses the protocol that frames the rest.
class AccessoryCommunicationDelegate::ReceiveClient final : public PacketFramer::Client {
  public:
    ReceiveClient(AccessoryCommunicationDelegate& session, AccessoryDevice* device)
        : session_(session), device_(device) {}

    PacketFramer::Start startAt(const uint8_t* frame) override {
        Private& d = *session_.d_;
        if (!d.machine.deviceIdentified()) {
            // One from a source the session does not expect must not replace the
            // protocol of the device it waits for.
            if (packetTypeOf(frame[1]) != PacketType::DeviceInfoPacket ||
                !session_.isExpectedSource(device_)) {
                return PacketFramer::Start::Skip;
            }
            d.protocol.reset();
            d.protocol = createAccessoryProtocol(frame[2]);
            if (!d.protocol) {
                return PacketFramer::Start::DropAll;  // a model no protocol knows
            }
            session_.prepareNewProtocol(device_);
        }
        // Identified without a protocol cannot happen; never frame blind.
        return d.protocol ? PacketFramer::Start::Frame : PacketFramer::Start::Skip;
    }

    int32_t packetLength(const uint8_t* frame, uint32_t available) override {
        return session_.d_->protocol->packetLength(frame, available);
    }

    void packet(const uint8_t* packet, uint32_t length) override {
        session_.dispatchPacket(device_, packet, length);
    }

  private:
    AccessoryCommunicationDelegate& session_;
    AccessoryDevice* device_;
};

void AccessoryCommunicationDelegate::receiveLocked(AccessoryDevice* device, const uint8_t* data,
                                                   uint32_t length) {
    ReceiveClient client(*this, device);
    d_->framer.receive(data, length, client);
}

void AccessoryCommunicationDelegate::dispatchPacket(AccessoryDevice* device, const uint8_t* packet,
                                                    uint32_t length) {
    Private& d = *d_;
    AccessoryProtocol& protocol = *d.protocol;
    switch (packetTypeOf(packet[1])) {
        case PacketType::AuthReplyPacket: {
            if (!d.machine.awaitsAuthReply()) {
                return;
            }
            bool accepted = false;
            if (protocol.parseAuthReply(packet, length, &accepted) != 0) {
                return;
            }
            d.machine.authReplied(accepted);
            return;
        }
        case PacketType::PowerTracePacket:
            handlePowerPacket(packet, length);
            return;
        case PacketType::AckPacket:
            if (protocol.parseAck(packet, length) != 0) {
                return;
            }
            emptyGatheringBuffers();
            d.machine.settingsAcknowledged();
            return;
        case PacketType::DeviceInfoPacket:
            if (d.machine.state() == SessionState::AwaitDeviceInfo) {
                handleDeviceInfoPacket(device, packet, length);
            }
            return;
        case PacketType::ValueReplyPacket: {
            float value = 0.0f;
            if (protocol.parseValueReply(packet, length, &value) != 0) {
                return;
            }
            AppState::getInstance()->batteryVoltage = value;
            d.machine.valueReplied();
            return;
        }
        case PacketType::SpectrumPacket:
            handleSpectrumPacket(packet, length);
            return;
        case PacketType::StopReplyPacket:
            if (protocol.parseStopReply(packet, length) != 0) {
                return;
            }
            d.machine.stopReplied();
            return;
        case PacketType::SsidRecordsPacket:
            handleSsidRecordsPacket(packet, length);
            return;
    }
}

void AccessoryCommunicationDelegate::handleDeviceInfoPacket(AccessoryDevice* device, const uint8_t* packet,
                                                            uint32_t length) {
    Private& d = *d_;
    // A demo packet while a device connects, or the reverse, changes nothing: it
    // must not replace the live device's calibration or clear its histories.
    if (!isExpectedSource(device)) {
        return;
    }
    HardwareInfo info;
    if (d.protocol->parseDeviceInfo(packet, length, &info) != 0) {
        return;
    }
    d.machine.deviceInfoAccepted();

    AppState& app = *AppState::getInstance();
    {
        AppState::AllLocksGuard locks(app);
        app.hardwareInfo = info;
        if (!app.hardwareInfo.timeScales.empty() && app.powerSettings.timeScaleIndex < 0) {
            app.powerSettings.timeScaleIndex = 14;
        }
        if (!app.hardwareInfo.amplitudeScales.empty() && app.powerSettings.amplitudeScaleIndex < 0) {
            app.powerSettings.amplitudeScaleIndex = 0;
        }
        const HardwareInfo& hw = app.hardwareInfo;
        if (app.commonSettings.spectrumMode != 0) {
            const bool measuresSpectrum = hw.supportsSubGHz || hw.supports2p4GHz || hw.supports5GHz ||
                                          hw.supportsSsidScan[0] || hw.supportsSsidScan[1] ||
                                          hw.supportsSsidScan[2];
            if (!measuresSpectrum) {
                app.commonSettings.spectrumMode = 0;
                app.menuBarNeedsUpdate = true;
            }
        } else if (!hw.supportsPower) {
            app.commonSettings.spectrumMode = 1;
            app.menuBarNeedsUpdate = true;
        }
        app.resetMeasurements(false);
    }
    app.displayRangeLow = app.bandAmplitudeMin();
    app.displayRangeHigh = app.spectrumSettings.autoScale ? app.autoScaleTop() : app.bandAmplitudeMax();
}

void AccessoryCommunicationDelegate::handleSsidRecordsPacket(const uint8_t* packet, uint32_t length) {
    Private& d = *d_;
    AppState& app = *AppState::getInstance();
    bool inProgress = false;
    bool complete = false;
    AccessPointList list;
    if (d.protocol->parseSsidRecords(packet, length, &inProgress, &complete, &list) != 0) {
        return;
    }
    if (!inProgress && app.spectrumSettings.ssidScanOn && app.hardwareInfo.scanAlongsideSpectrum &&
        app.ssidScanInProgress) {
        app.ssidScanInProgress = false;
    }
    d.machine.accessPointsArrived(app, inProgress, complete, AppState::currentTimeMs());
    // A packet without accepted records gives no list; the history loader merges
    // the stored lists into AppState's.
    if (!list.empty()) {
        if (app.liveHistory && app.liveHistory->isOpen()) {
            app.liveHistory->logAccessPoints(list);
        }
        ++app.ssidScanCount;
    }
}
