// Fixtures of the device-session tests: a device stub, packets of each model from
// the encoders, and a session whose thread never runs a pass (no scene), so a test
// drives it alone through its callbacks.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ProtocolTestSupport.h"
#include "accessory/AccessoryCommunicationDelegate.h"
#include "accessory/AccessoryDevice.h"
#include "accessory/AuthenticationSettings.h"
#include "core/AppState.h"
#include "core/DataLogFile.h"
#include "core/HistoryDatabaseManager.h"
#include "encoders/PacketEncoders.h"
#include "platform/FileUtils.h"
#include "platform/UserDefault.h"
#include "support/TempFolder.h"

namespace session_test {

// An attached accessory as far as the session looks at it: its identity.
class StubDevice : public AccessoryDevice {
  public:
    StubDevice(int32_t vendorId, int32_t productId, std::vector<std::string> protocols = {})
        : vendorId_(vendorId), productId_(productId), protocols_(std::move(protocols)) {}
    int32_t open() override { return 0; }
    void close() override {}
    bool isOpen() const override { return true; }
    int32_t read(uint8_t*, int32_t, uint32_t) override { return 0; }
    int32_t write(const uint8_t*, int32_t length, uint32_t) override { return length; }
    int32_t vendorId() const override { return vendorId_; }
    int32_t productId() const override { return productId_; }
    std::vector<std::string> protocolStrings() const override { return protocols_; }
    bool hasProtocolStrings() const override { return !protocols_.empty(); }
    bool isSameDevice(const AccessoryDevice& other) const override { return &other == this; }

  private:
    int32_t vendorId_, productId_;
    std::vector<std::string> protocols_;
};

constexpr uint16_t kFamilyVendorId = 0x1a2b;
constexpr std::array<uint8_t, 16> kChallenge{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

inline Packet tavikInfo(bool spectrum = true, bool power = true) {
    TavikDeviceInfoFields f;
    f.spectrum = spectrum;
    f.power = power;
    return encodeTavikDeviceInfo(f);
}
inline Packet tavik2Info(bool power = true) {
    Tavik2DeviceInfoFields f;
    f.power = power;
    return encodeTavik2DeviceInfo(f);
}
inline Packet tavik25Info() {
    return encodeTavik25DeviceInfo(DualBandDeviceInfoFields());
}
inline Packet tavik25v2Info() {
    return encodeTavik25v2DeviceInfo(DualBandDeviceInfoFields(), kChallenge, testSecrets());
}
inline Packet s1gInfo() {
    return encodeTavikS1GDeviceInfo(S1GDeviceInfoFields());
}

// The test key in the settings store, where the session reads the Q7x key from.
inline void storeTestSecrets() {
    cocos2d::UserDefault* store = cocos2d::UserDefault::getInstance();
    store->setStringForKey(kAuthKeySetting, "0123456789abcdeffedcba9876543210");
    store->setIntegerForKey(kAuthRoundConstantSetting, testSecrets().roundConstant);
    store->setIntegerForKey(kAuthAddendSetting, testSecrets().addend);
}

inline std::vector<uint8_t> concat(const std::vector<Packet>& packets) {
    std::vector<uint8_t> bytes;
    for (const Packet& p : packets) {
        bytes.insert(bytes.end(), p.begin(), p.end());
    }
    return bytes;
}

// AppState as a session finds it at start-up: running, no log, no replay, a live
// history of its own in `home`, and the test key in the settings store.
inline void prepareSessionState(AppState& app, const tavik_test::TempHome& home) {
    DataLogFile::getInstance()->close();
    app.runState = 0;
    app.dataLogState = DataLogState::Idle;
    app.replayActive = false;
    app.inBackground = false;
    app.ssidScanCount = 0;
    app.menuBarNeedsUpdate = false;
    app.powerTrace.clear();
    app.liveHistory->close();
    ASSERT_TRUE(app.liveHistory->openOrCreate(home.folder() / "history.db", app.hardwareInfoRow(),
                                              app.appStateRow()));
    storeTestSecrets();
}

class SessionTest : public ::testing::Test {
  protected:
    void SetUp() override { prepareSessionState(app, home); }
    void TearDown() override {
        session.reset();
        app.liveHistory->close();
        DataLogFile::getInstance()->close();
        cocos2d::UserDefault::destroyInstance();
    }

    void feed(const std::vector<uint8_t>& bytes, AccessoryDevice* device = nullptr) {
        session->didReceiveData(nullptr, device, bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    // The session waits for and accepts the device information, from the demo
    // player or, with a device, from the connected accessory.
    void identify(const Packet& info, AccessoryDevice* device = nullptr) {
        if (device != nullptr) {
            session->didConnect(nullptr, device);
        }
        session->setState(SessionState::AwaitDeviceInfo);
        feed(info, device);
        ASSERT_EQ(session->getState(), SessionState::DeviceIdentified);
    }
    // A Q7x's accepted authentication: the identified device becomes ready, so the
    // acquisition operations act.
    void authenticate(AccessoryDevice* device = nullptr) {
        session->setState(SessionState::AwaitAuthResult);
        feed(encodeAuthReply(true), device);
        ASSERT_EQ(session->getState(), SessionState::Authenticated);
    }

    std::vector<EventRow> events(EventType type) {
        std::vector<EventRow> matching;
        for (EventRow& row : app.liveHistory->allEvents(true)) {
            if (row.event_type == type) {
                matching.push_back(std::move(row));
            }
        }
        return matching;
    }

    std::string dataFolder() { return home.path() + "/Documents/Tavik/"; }
    std::string fileText(const std::string& path) {
        return cocos2d::FileUtils::getInstance()->getStringFromFile(path);
    }

    tavik_test::TempHome home;
    AppState& app = freshAppState();
    std::unique_ptr<AccessoryCommunicationDelegate> session =
        std::make_unique<AccessoryCommunicationDelegate>([] { return false; });
};

}  // namespace session_test
