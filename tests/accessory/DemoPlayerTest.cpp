// The demo player on its own: recordings of the test's own in a resource folder,
// played into a list instead of the session, with the clock handed in.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ProtocolTestSupport.h"
#include "accessory/DemoPlayer.h"
#include "accessory/DemoRecordings.h"
#include "platform/FileUtils.h"
#include "support/TempFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kProDemo = demoHardwareByte(DemoHardware::TavikPro);  // 60-byte device information
constexpr int64_t kStartMs = 1700000000000;

Bytes numbered(std::size_t packets, std::size_t size, std::size_t extra = 0) {
    Bytes bytes(packets * size + extra);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(i / size);  // each packet's bytes hold its number
    }
    return bytes;
}

class DemoPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resourceRoot = cocos2d::FileUtils::getInstance()->getDefaultResourceRootPath();
        cocos2d::FileUtils::getInstance()->setDefaultResourceRootPath(recordings.path() + "/");
        app.demoSettings.model = kProDemo;
        app.demoSettings.signal = 1;
        app.demoSettings.internalHardware = 0;
        app.demoSettings.option = 1;
        app.commonSettings.spectrumMode = 1;
        app.spectrumSettings.band = 0;
        app.spectrumSettings.ssidScanOn = 0;
        app.hardwareInfo.supports2p4GHz = 1;
        app.hardwareInfo.sweepSeconds[HardwareInfo::Band2p4GHz] = 0.25f;
        app.hardwareInfo.powerTraceSeconds = 0.1f;
        app.hardwareInfo.ssidDelaySeconds = 2.0f;
        app.hardwareInfo.ssidIntervalSeconds = 1.0f;
    }
    void TearDown() override { cocos2d::FileUtils::getInstance()->setDefaultResourceRootPath(resourceRoot); }

    void writeRecording(DemoRecording recording, const Bytes& bytes) {
        const std::string path = recordings / demoRecordingPath(kProDemo, recording, 1, 0);
        ASSERT_TRUE(cocos2d::FileUtils::getInstance()->createDirectory(path.substr(0, path.rfind('/'))));
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The first byte of each packet played: its number in a numbered recording.
    std::vector<int> playedNumbers() const {
        std::vector<int> numbers;
        for (const Bytes& p : played) {
            numbers.push_back(p.empty() ? -1 : p[0]);
        }
        return numbers;
    }

    tavik_test::TempFolder recordings;
    std::string resourceRoot;
    AppState& app = freshAppState();
    std::vector<Bytes> played;
    int32_t ssidPacketLength = 0;  // what the session's protocol would say; 0 without one
    DemoPlayer player{[this](const uint8_t* b, uint32_t n) { played.emplace_back(b, b + n); },
                      [this](const uint8_t*, uint32_t) { return ssidPacketLength; }};
};

TEST_F(DemoPlayerTest, WholeRecordingsArePlayedOnlyWhenTheyHoldTheirPacket) {
    struct Case {
        const char* name;
        DemoRecording recording;
        std::size_t size;
        bool played;
    };
    const Case cases[] = {
        {"device information", DemoRecording::DeviceInfo, 60, true},
        {"device information cut short", DemoRecording::DeviceInfo, 40, false},
        {"empty device information", DemoRecording::DeviceInfo, 0, false},
        {"acknowledgement", DemoRecording::Settings, 3, true},
        {"acknowledgement cut short", DemoRecording::Settings, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        played.clear();
        writeRecording(c.recording, Bytes(c.size, 0xAA));
        if (c.recording == DemoRecording::DeviceInfo) {
            player.playDeviceInfo(kProDemo);
        } else {
            player.playSettingsAck(kProDemo);
        }
        ASSERT_EQ(played.size(), c.played ? 1u : 0u);
        if (c.played) {
            EXPECT_EQ(played[0].size(), c.size);
        }
    }
    played.clear();
    player.playDeviceInfo(6);  // a model without recordings
    EXPECT_TRUE(played.empty());
}

TEST_F(DemoPlayerTest, SweepsPlayAtTheirPeriodAndWrapBeforeAnIncompletePacket) {
    const uint32_t size = demoPacketSize(kProDemo, DemoRecording::Spectrum2p4GHz);
    ASSERT_GT(size, 0u);
    writeRecording(DemoRecording::Spectrum2p4GHz, numbered(3, size, size / 2));
    for (int64_t t = 0; t <= 1000; t += 50) {  // 50 ms passes over a 250 ms sweep period
        player.playDuePackets(app, kStartMs + t);
    }
    EXPECT_EQ(playedNumbers(), (std::vector<int>{0, 1, 2, 0, 1}));
    for (const Bytes& p : played) {
        EXPECT_EQ(p.size(), size);
    }

    // A reset starts over from the first packet and reads the recording again.
    writeRecording(DemoRecording::Spectrum2p4GHz, numbered(3, size));
    player.reset();
    played.clear();
    player.playDuePackets(app, kStartMs + 1050);
    EXPECT_EQ(playedNumbers(), (std::vector<int>{0}));
}

TEST_F(DemoPlayerTest, WhatIsPlayedFollowsModeBandAndHardware) {
    const uint32_t sweep = demoPacketSize(kProDemo, DemoRecording::Spectrum2p4GHz);
    const uint32_t trace = demoPacketSize(kProDemo, DemoRecording::Power);
    writeRecording(DemoRecording::Spectrum2p4GHz, Bytes(sweep, 0x24));
    writeRecording(DemoRecording::Power, Bytes(trace, 0x50));
    struct Case {
        const char* name;
        uint8_t spectrumMode, band, internal, supports2p4GHz;
        std::vector<int> played;  // first bytes
    };
    const Case cases[] = {
        {"2.4 GHz sweep", 1, 0, 0, 1, {0x24}},
        {"power trace", 0, 0, 0, 1, {0x50}},
        {"a band the device lacks", 1, 0, 0, 0, {}},
        {"5 GHz on a model without its recording", 1, 1, 0, 1, {}},
        {"the built-in hardware plays no sweeps", 1, 0, 1, 1, {}},
        {"a sub-GHz band the device lacks", 1, 2, 0, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.commonSettings.spectrumMode = c.spectrumMode;
        app.spectrumSettings.band = c.band;
        app.demoSettings.internalHardware = c.internal;
        app.hardwareInfo.supports2p4GHz = c.supports2p4GHz;
        app.hardwareInfo.supports5GHz = 1;
        player.reset();
        played.clear();
        player.playDuePackets(app, kStartMs);
        EXPECT_EQ(playedNumbers(), c.played);
    }
}

TEST_F(DemoPlayerTest, AccessPointsAreCutWithTheProtocolAfterTheirDelay) {
    writeRecording(DemoRecording::Spectrum2p4GHz, Bytes());  // no sweeps, only access points
    writeRecording(DemoRecording::AccessPoints, numbered(2, 10));
    app.spectrumSettings.ssidScanOn = 1;
    ssidPacketLength = 10;
    std::vector<std::size_t> playedAt;  // seconds after the start
    for (int64_t t = 0; t <= 5000; t += 50) {
        const std::size_t before = played.size();
        player.playDuePackets(app, kStartMs + t);
        if (played.size() > before) {
            playedAt.push_back(static_cast<std::size_t>(t / 1000));
        }
    }
    // 2 s of delay, then one packet a second; the due time that finds the end of
    // the file starts it over for the next one.
    EXPECT_EQ(playedAt, (std::vector<std::size_t>{2, 3, 5}));
    EXPECT_EQ(playedNumbers(), (std::vector<int>{0, 1, 0}));

    // Without a protocol (length 0) nothing is played and the recording starts over.
    ssidPacketLength = 0;
    played.clear();
    player.playDuePackets(app, kStartMs + 7000);
    EXPECT_TRUE(played.empty());
    EXPECT_EQ(player.playback().ssidOffset, 0);

    // Access points play only with scans on and a signal that has them.
    ssidPacketLength = 10;
    app.demoSettings.option = 0;
    player.playDuePackets(app, kStartMs + 9000);
    EXPECT_TRUE(played.empty());
}

}  // namespace
