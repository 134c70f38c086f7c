// Framing, the choice of protocol, and the control, device-information and
// access-point packets, fed straight into the data-received handler.
#include <gtest/gtest.h>

#include <cmath>

#include "SessionTestSupport.h"
#include "accessory/AccessoryModel.h"
#include "core/AccessPoint.h"

namespace {

using namespace session_test;

// The fixture adds nothing of its own. It gives these tests their suite name, and the session and
// the app come from SessionTest.
class PacketReception : public SessionTest {};

TEST_F(PacketReception, PacketSplitOverCallsIsFramedWhenItsLastByteArrives) {
    const Packet info = tavik2Info();
    // The session must be waiting for device information, as in other states such a packet is
    // skipped.
    session->setState(SessionState::AwaitDeviceInfo);
    feed({info.begin(), info.begin() + 2});  // sync and type only: kept
    // One byte is still missing here, so the packet may not act yet. The state stays until the
    // last byte comes in.
    feed({info.begin() + 2, info.end() - 1});
    EXPECT_EQ(session->getState(), SessionState::AwaitDeviceInfo);
    feed({info.end() - 1, info.end()});
    EXPECT_EQ(session->getState(), SessionState::DeviceIdentified);
    EXPECT_EQ(app.hardwareInfo.product, productCodeOf(ModelCode::TavikPro));
}

TEST_F(PacketReception, BytesBeforeTheSyncByteAreDropped) {
    // This call has no sync byte at all, so nothing of it may stay in the buffer. The next call
    // puts noise directly in front of a packet.
    feed({0x01, 0x02, 0x03, 0x55});
    std::vector<uint8_t> bytes = {0x00, 0x13, 0x7F};
    const Packet info = tavik25Info();
    bytes.insert(bytes.end(), info.begin(), info.end());
    session->setState(SessionState::AwaitDeviceInfo);
    feed(bytes);
    EXPECT_EQ(session->getState(), SessionState::DeviceIdentified);
    EXPECT_EQ(app.hardwareInfo.product, productCodeOf(ModelCode::TavikJ4x));
}

TEST_F(PacketReception, BeforeIdentificationOnlyDeviceInformationIsLookedAt) {
    session->setState(SessionState::Streaming);
    // With a protocol chosen, the acknowledgement alone would move Streaming to SettingsApplied.
    // The unchanged state shows that none of the three packets was handled.
    feed(concat({encodeAck(), encodeTavik2Spectrum(ramp(256)), encodeStopReply()}));
    EXPECT_EQ(session->getState(), SessionState::Streaming);
    EXPECT_EQ(session->getDeviceDescription(), "");  // no protocol
    EXPECT_TRUE(events(EventType::Spectrum).empty());
}

TEST_F(PacketReception, UnknownModelCodeDropsEverythingAndLeavesNoProtocol) {
    identify(tavik2Info());
    session->setState(SessionState::SendDiscover);  // start over, as a model change does
    session->setState(SessionState::AwaitDeviceInfo);
    Packet unknown = tavik2Info();
    // Byte 2 is the model code, and 3 belongs to no known model. The rest of the packet is valid,
    // so the code alone decides.
    unknown[2] = 3;
    feed(concat({unknown, encodeAck()}));
    EXPECT_EQ(session->getState(), SessionState::AwaitDeviceInfo);
    EXPECT_EQ(session->getDeviceDescription(), "");  // no protocol
    // The next discovery finds the model.
    feed(s1gInfo());
    EXPECT_EQ(session->getState(), SessionState::DeviceIdentified);
    EXPECT_EQ(app.hardwareInfo.product, productCodeOf(ModelCode::TavikS1G));
}

TEST_F(PacketReception, LengthFieldOutOfRangeDropsTheBuffer) {
    identify(tavik25Info());
    Packet tooMany = {0xAA, 0xE0, 21, 0x00};  // a J4x packet holds at most 20 records
    session->setState(SessionState::AwaitStopReply);
    // The stop reply behind the bad header would end the wait if it were framed. The state
    // therefore shows that the whole buffer was dropped, and the same reply sent again shows that
    // reception goes on.
    feed(concat({tooMany, encodeStopReply()}));
    EXPECT_EQ(session->getState(), SessionState::AwaitStopReply);  // dropped with the bad packet
    feed(encodeStopReply());
    EXPECT_EQ(session->getState(), SessionState::Stopped);
}

TEST_F(PacketReception, EveryModelIsIdentifiedFromItsDeviceInformation) {
    struct Case {
        const char* name;
        Packet info;
        ModelCode product;
        std::string descriptionPart;
    };
    // An empty description part is found in any string, so for those models the test only asks
    // that there is a description. The Q7x alone has its text checked.
    const Case cases[] = {
        {"first model", tavikInfo(), ModelCode::Tavik, ""},
        {"Pro", tavik2Info(), ModelCode::TavikPro, ""},
        {"J4x", tavik25Info(), ModelCode::TavikJ4x, ""},
        {"Q7x", tavik25v2Info(), ModelCode::TavikQ7x, "Tavik Q7x"},
        {"sub-GHz", s1gInfo(), ModelCode::TavikS1G, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The session starts over for each model, since the protocol chosen for the last one would
        // otherwise stay in place.
        session->setState(SessionState::SendDiscover);
        identify(c.info);
        EXPECT_EQ(app.hardwareInfo.product, productCodeOf(c.product));
        const std::string description = session->getDeviceDescription();
        EXPECT_FALSE(description.empty());
        EXPECT_NE(description.find(c.descriptionPart), std::string::npos) << description;
    }
}

TEST_F(PacketReception, PartnerDevicesGetThePartnerVariant) {
    struct Case {
        const char* name;
        StubDevice device;
        bool partner;
    };
    const uint16_t partnerVendor = 0x4c4c;
    // The vendor id has to be set before a device is identified, because the variant is decided at
    // that point.
    session->setPartnerVendorId(partnerVendor);
    // Without protocol strings, both the vendor and the product 0xA500 must match. Where a device
    // lists protocol strings, these decide: the fourth case is a partner despite its foreign ids,
    // and the last is not one although both of its ids match.
    Case cases[] = {
        {"partner vendor, product 0xA500", StubDevice(partnerVendor, 0xA500), true},
        {"partner vendor, other product", StubDevice(partnerVendor, 10), false},
        {"family vendor", StubDevice(kFamilyVendorId, 0xA500), false},
        {"partner protocol string", StubDevice(1, 2, {"com.example.other", "com.ko-rel.air"}), true},
        {"other protocol strings", StubDevice(partnerVendor, 0xA500, {"com.example.other"}), false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        identify(tavik25v2Info(), &c.device);
        const std::string description = session->getDeviceDescription();
        EXPECT_EQ(description.find("Ko-Rel Air") != std::string::npos, c.partner) << description;
        // The device is disconnected so that the next case does not meet a session that still
        // holds this one.
        session->didDisconnect(nullptr, &c.device, 0);
    }
}

// A demo packet while a device connects, or device bytes while none is expected,
// must not take over the session.
TEST_F(PacketReception, DeviceInformationFromTheUnexpectedSourceIsIgnored) {
    StubDevice device(kFamilyVendorId, 7);
    session->didConnect(nullptr, &device);
    // The state is right for device information, so only the packet's source can be the reason for
    // a refusal.
    session->setState(SessionState::AwaitDeviceInfo);
    const uint8_t productBefore = app.hardwareInfo.product;
    // An accepted device information empties this list. The one entry therefore tells whether the
    // packet from the wrong source had any effect.
    app.accessPoints.push_back(std::make_unique<AccessPoint>());

    feed(tavik2Info(), nullptr);  // the demo player
    EXPECT_EQ(session->getState(), SessionState::AwaitDeviceInfo);
    EXPECT_EQ(session->getDeviceDescription(), "");  // no protocol
    EXPECT_EQ(app.hardwareInfo.product, productBefore);
    EXPECT_EQ(app.accessPoints.size(), 1u);  // no reset of the measurements

    feed(tavik25Info(), &device);  // the device it waits for
    EXPECT_EQ(session->getState(), SessionState::DeviceIdentified);
    EXPECT_EQ(app.hardwareInfo.product, productCodeOf(ModelCode::TavikJ4x));

    // Once identified, a demo device information cannot replace the device's either.
    session->setState(SessionState::AwaitDeviceInfo);
    feed(tavik2Info(), nullptr);
    EXPECT_EQ(app.hardwareInfo.product, productCodeOf(ModelCode::TavikJ4x));
    EXPECT_EQ(session->getState(), SessionState::AwaitDeviceInfo);

    session->didDisconnect(nullptr, &device, 0);
    session->setState(SessionState::AwaitDeviceInfo);
    // The pointer is the same as before, but after the disconnect it no longer counts as a source.
    feed(tavik2Info(), &device);  // no device is connected any more
    EXPECT_EQ(session->getState(), SessionState::AwaitDeviceInfo);
    EXPECT_EQ(app.hardwareInfo.product, productCodeOf(ModelCode::TavikJ4x));
}

TEST_F(PacketReception, DeviceInformationReplacesTheHardwareAndResetsMeasurements) {
    // A value of -1 marks an index as not chosen yet. Identification then fills in 14 for the time
    // scale and 0 for the amplitude scale, while an index already chosen is kept.
    app.powerSettings.timeScaleIndex = -1;
    app.powerSettings.amplitudeScaleIndex = -1;
    app.spectrumSettings.autoScale = 0;
    app.accessPoints.push_back(std::make_unique<AccessPoint>());
    app.powerTrace.rollingHistory.assign(5, -30.0f);
    identify(tavik2Info());
    EXPECT_EQ(app.powerSettings.timeScaleIndex, 14);
    EXPECT_EQ(app.powerSettings.amplitudeScaleIndex, 0);
    EXPECT_TRUE(app.accessPoints.empty());
    EXPECT_TRUE(app.powerTrace.rollingHistory.empty());
    // With automatic scaling off, the display range spans the whole amplitude range of the band.
    // With it on, as in the second half, the top comes from autoScaleTop.
    EXPECT_EQ(app.displayRangeLow, app.bandAmplitudeMin());
    EXPECT_EQ(app.displayRangeHigh, app.bandAmplitudeMax());

    app.powerSettings.timeScaleIndex = 3;  // indexes already set stay
    app.spectrumSettings.autoScale = 1;
    // Without starting over, the second device information would be skipped and the checks below
    // would say nothing about kept indexes.
    session->setState(SessionState::SendDiscover);
    identify(tavik2Info());
    EXPECT_EQ(app.powerSettings.timeScaleIndex, 3);
    EXPECT_EQ(app.displayRangeHigh, app.autoScaleTop());
}

TEST_F(PacketReception, DeviceInformationOutsideTheWaitIsSkipped) {
    // The first packet reports no power measurement and the second one does. As supportsPower
    // stays 0, the second was not taken over.
    identify(tavik2Info(false));
    session->setState(SessionState::Streaming);
    feed(tavik2Info(true));
    EXPECT_EQ(session->getState(), SessionState::Streaming);
    EXPECT_EQ(app.hardwareInfo.supportsPower, 0);
}

TEST_F(PacketReception, ModeFollowsWhatTheDeviceMeasures) {
    struct Case {
        const char* name;
        uint8_t mode;
        Packet info;
        uint8_t expectedMode;
        bool toolBarUpdate;
    };
    // Mode 1 is spectrum and mode 0 is power. The mode changes only when the device cannot measure
    // what is selected, and just then the menu bar is marked for an update.
    const Case cases[] = {
        {"power meter only, in spectrum mode", 1, tavikInfo(false, true), 0, true},
        {"spectrum and power, in spectrum mode", 1, tavikInfo(true, true), 1, false},
        {"no power, in power mode", 0, tavik25Info(), 1, true},
        {"power, in power mode", 0, tavikInfo(true, true), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.commonSettings.spectrumMode = c.mode;
        // The flag is cleared for each case, since one set by an earlier case would hide a missing
        // update.
        app.menuBarNeedsUpdate = false;
        session->setState(SessionState::SendDiscover);
        identify(c.info);
        EXPECT_EQ(app.commonSettings.spectrumMode, c.expectedMode);
        EXPECT_EQ(app.menuBarNeedsUpdate, c.toolBarUpdate);
    }
}

TEST_F(PacketReception, ControlPacketsMoveTheSession) {
    struct Case {
        const char* name;
        SessionState before;
        Packet packet;
        SessionState after;
    };
    // An acknowledgement moves the session even from Streaming. The stop, value and authentication
    // replies move it only while the session is asking for them or awaiting them, so a late or
    // stray reply cannot break off a running stream.
    const Case cases[] = {
        {"ack while streaming", SessionState::Streaming, encodeAck(), SessionState::SettingsApplied},
        {"ack while waiting for it", SessionState::AwaitSettingsAck, encodeAck(),
         SessionState::SettingsApplied},
        {"stop reply while stopping", SessionState::StopStreaming, encodeStopReply(), SessionState::Stopped},
        {"stop reply awaited", SessionState::AwaitStopReply, encodeStopReply(), SessionState::Stopped},
        {"stop reply while streaming", SessionState::Streaming, encodeStopReply(), SessionState::Streaming},
        {"value reply awaited", SessionState::AwaitValue, encodeValueReply(3.7f),
         SessionState::ValueReceived},
        {"value reply requested", SessionState::RequestValue, encodeValueReply(3.7f),
         SessionState::ValueReceived},
        {"value reply while streaming", SessionState::Streaming, encodeValueReply(3.7f),
         SessionState::Streaming},
        {"accepted authentication", SessionState::AwaitAuthResult, encodeAuthReply(true),
         SessionState::Authenticated},
        {"refused authentication", SessionState::AwaitAuthResult, encodeAuthReply(false),
         SessionState::AuthFailed},
        {"authentication reply unasked", SessionState::Streaming, encodeAuthReply(true),
         SessionState::Streaming},
    };
    // The Q7x accepts authentication and value replies. The first model and the Pro skip both
    // types, so these cases would not work with them.
    identify(tavik25v2Info());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session->setState(c.before);
        app.batteryVoltage = NAN;
        feed(c.packet);
        EXPECT_EQ(session->getState(), c.after);
    }
    // The value reply's value is the battery voltage in any state; the verdict makes the device ready.
    session->setState(SessionState::Streaming);
    // The voltage is stored although the state is Streaming. Only the step to ValueReceived
    // depends on the reply being awaited.
    feed(encodeValueReply(3.7f));
    EXPECT_NEAR(app.batteryVoltage, 3.7f, 1e-3f);
    // The order matters: the accepted verdict makes the device ready, and the return to Streaming
    // gives stopAcquisition something to stop. For a device that is not ready the state would stay
    // Streaming.
    session->setState(SessionState::AwaitAuthResult);
    feed(encodeAuthReply(true));
    session->setState(SessionState::Streaming);
    session->stopAcquisition();  // acts only for a ready device
    EXPECT_EQ(session->getState(), SessionState::StopStreaming);
}

TEST_F(PacketReception, AcknowledgementEmptiesTheGatheringBuffers) {
    identify(tavikInfo());  // six power segments, two spectrum segments
    // Five of six power segments and one of two spectrum segments are held when the
    // acknowledgement arrives, so each set lacks exactly one.
    for (uint8_t s = 0; s < 5; ++s) {
        feed(encodeTavikPowerTrace(s, true, ramp(40)));
    }
    feed(encodeTavikSpectrum(0, ramp(50)));
    feed(encodeAck());
    // The segments before the acknowledgement no longer complete a set.
    feed(encodeTavikPowerTrace(5, true, ramp(40)));
    feed(encodeTavikSpectrum(1, ramp(50)));
    EXPECT_TRUE(app.powerTrace.history.empty());
    EXPECT_TRUE(events(EventType::Spectrum).empty());
}

// The last byte of the bssid tells records apart. The flavour has to suit the model that receives
// the record: Pro for the Pro and DualBand for the J4x.
std::array<uint8_t, kSsidRecordLength> ssidRecord(uint8_t lastBssidByte, SsidRecordFlavour flavour) {
    AccessPoint ap;
    ap.bssid = {0x00, 0x11, 0x22, 0x33, 0x44, lastBssidByte};
    // The length must agree with the four characters set below.
    ap.ssidLength = 4;
    ap.ssid[0] = 'T';
    ap.ssid[1] = 'e';
    ap.ssid[2] = 's';
    ap.ssid[3] = 't';
    ap.channel = 6;
    ap.rssi = -50;
    return encodeSsidRecord(ap, flavour);
}

TEST_F(PacketReception, AccessPointRecordsAreStoredInTheLiveHistory) {
    identify(tavik2Info());
    session->setState(SessionState::Streaming);
    // The counter is compared with its value before the packet, so the test does not depend on
    // where it starts.
    const uint32_t scans = app.ssidScanCount;
    feed(encodeTavik2SsidRecords(
        {ssidRecord(1, SsidRecordFlavour::Pro), ssidRecord(2, SsidRecordFlavour::Pro)}, false));
    const auto stored = events(EventType::AccessPoints);
    ASSERT_EQ(stored.size(), 1u);
    std::vector<std::unique_ptr<AccessPoint>> decoded;
    // The event is read back through the history that stored it. The second record still ends in
    // 2, so the order of the packet is kept.
    app.liveHistory->decodeAccessPoints(decoded, stored[0]);
    ASSERT_EQ(decoded.size(), 2u);
    EXPECT_EQ(decoded[1]->bssid[5], 2);
    EXPECT_EQ(app.ssidScanCount, scans + 1);
    EXPECT_TRUE(app.accessPoints.empty());  // the history loader merges, not the handler

    // A packet of a running scan starts the stream.
    session->setState(SessionState::AwaitStream);
    // This packet has no records and is marked as part of a running scan. It moves the state on,
    // but leaves the one stored event from before as it is.
    feed(encodeTavik2SsidRecords({}, true));
    EXPECT_EQ(session->getState(), SessionState::Streaming);
    EXPECT_EQ(events(EventType::AccessPoints).size(), 1u);  // no records, no event
}

TEST_F(PacketReception, CompleteScanEndsTheScanPhaseOfADeviceThatInterruptsItsStream) {
    struct Case {
        const char* name;
        uint8_t displayMode;
        uint8_t scanOn;
        float interval;
        bool ends;
    };
    // The scan phase ends if only the waterfall is shown, or if scans are on with an interval
    // above 0. The third case has scans on but an interval of 0, and the fourth has an interval
    // but scans off, so both keep streaming.
    const Case cases[] = {
        {"waterfall only", 1, 0, 0.0f, true},
        {"refreshing scans", 0, 1, 30.0f, true},
        {"interval 0, real-time view", 0, 1, 0.0f, false},
        {"scans off, real-time view", 0, 0, 30.0f, false},
    };
    identify(tavik25Info());  // scans interrupt its spectrum stream
    // The rule under test applies to a model that cannot scan beside its spectrum stream, so the
    // test stops here if the J4x reports otherwise.
    ASSERT_EQ(app.hardwareInfo.scanAlongsideSpectrum, 0);
    app.commonSettings.spectrumMode = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.spectrumSettings.displayMode = c.displayMode;
        app.spectrumSettings.ssidScanOn = c.scanOn;
        app.spectrumSettings.ssidRefreshInterval = c.interval;
        // Cases that end the phase leave the session in StopStreaming, so the state is set anew
        // each time.
        session->setState(SessionState::Streaming);
        // Fewer than 20 records end the scan's list.
        feed(encodeTavik25SsidRecords({ssidRecord(7, SsidRecordFlavour::DualBand)}, false));
        EXPECT_EQ(session->getState(), c.ends ? SessionState::StopStreaming : SessionState::Streaming);
    }
}

}  // namespace
