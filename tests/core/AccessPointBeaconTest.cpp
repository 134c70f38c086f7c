/*
 * Tests the beacon parser by building 802.11 beacon frames byte by byte and checking the access
 * point read from them. Most tests are tables of cases: runCases builds each frame, parses it with
 * the case's fallback channel and hands the result to the case's check. The tables cover identity,
 * channel and width, data rates, and security, with malformed or truncated elements among them.
 * The last test goes the other way: it encodes access points and expects the parser to give them
 * back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/AccessPoint.h"
#include "encoders/BeaconFrameBuilder.h"

namespace {

using Bytes = std::vector<uint8_t>;
using B = BeaconFrameBuilder;

// The fallback stands for the channel being listened on and is used when the frame names no usable
// channel. The result is null when the frame is rejected.
std::unique_ptr<AccessPoint> parse(const Bytes& frame, uint8_t fallback = 1) {
    return AccessPoint::fromBeacon(frame.data(), static_cast<uint32_t>(frame.size()), fallback);
}

// The SSID array has a fixed size, so ssidLength decides how much of it counts.
std::string ssidOf(const AccessPoint& ap) {
    return std::string(ap.ssid.begin(), ap.ssid.begin() + ap.ssidLength);
}

// Protocols are bits that are OR-ed together, so a check for equality also proves that no further
// mode was set.
constexpr uint8_t kB = AccessPoint::Protocol80211b;
constexpr uint8_t kG = AccessPoint::Protocol80211g;
constexpr uint8_t kN = AccessPoint::Protocol80211n;
constexpr uint8_t kA = AccessPoint::Protocol80211a;
constexpr uint8_t kAc = AccessPoint::Protocol80211ac;
constexpr uint8_t kAx = AccessPoint::Protocol80211ax;

TEST(BeaconParser, OnlyBeaconFramesOfAtLeast36Bytes) {
    // A 24-byte header and 12 bytes of fixed fields, with no elements: the shortest frame
    // accepted.
    const Bytes fixedOnly = B().build();
    EXPECT_EQ(AccessPoint::fromBeacon(nullptr, 36, 1), nullptr);
    EXPECT_EQ(parse(Bytes(fixedOnly.begin(), fixedOnly.begin() + 35)), nullptr);
    Bytes probe = fixedOnly;
    // The first byte holds the version in bits 0-1, the type in bits 2-3 and the subtype in bits
    // 4-7. A beacon is 0x80; 0x40 is a probe request.
    probe[0] = 0x40;
    EXPECT_EQ(parse(probe), nullptr);
    Bytes version1 = fixedOnly;
    // Subtype 8 is still that of a beacon, but the version bits are now 1.
    version1[0] = 0x81;
    EXPECT_EQ(parse(version1), nullptr);
    Bytes typeBits = fixedOnly;
    typeBits[0] = 0x8C;  // the two type bits are not looked at
    EXPECT_NE(parse(typeBits), nullptr);

    // Without elements the channel is the fallback and the rest stays at its defaults, with a
    // width of 20 MHz.
    const auto ap = parse(fixedOnly, 11);
    ASSERT_NE(ap, nullptr);
    EXPECT_EQ(ap->channel, 11);
    EXPECT_EQ(ap->band, 0);
    EXPECT_EQ(ap->channelWidth, 20);
    EXPECT_EQ(ap->protocols, 0);
    EXPECT_EQ(ap->maxDataRate, 0u);
    EXPECT_EQ(ap->ssidLength, 0);
    EXPECT_EQ(ap->security, 0);
    EXPECT_EQ(ap->cipher, 0);
    EXPECT_EQ(ap->networkType, 1);
    // The band follows from the fallback channel as well: 14 still belongs to 2.4 GHz (0), 36 to 5
    // GHz (1).
    EXPECT_EQ(parse(fixedOnly, 14)->band, 0);
    EXPECT_EQ(parse(fixedOnly, 36)->band, 1);
}

struct BeaconCase {
    const char* name;
    std::function<Bytes()> frame;
    std::function<void(const AccessPoint&)> check;
    // Cases that expect the fallback to survive set it to a channel that the frame does not
    // otherwise yield.
    uint8_t fallback = 1;
};

void runCases(const std::vector<BeaconCase>& cases) {
    for (const BeaconCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto ap = parse(c.frame(), c.fallback);
        // A null result ends the whole table, since ASSERT returns from this function; failed
        // checks inside a case let the next one run.
        ASSERT_NE(ap, nullptr);
        c.check(*ap);
    }
}

TEST(BeaconParser, IdentityAndSsid) {
    runCases({
        {"BSSID from address 3",
         [] {
             return B().bssid({1, 2, 3, 4, 5, 6}).ssid("Home").build();
         },
         [](const AccessPoint& a) {
             EXPECT_EQ(a.bssid, (std::array<uint8_t, 6>{1, 2, 3, 4, 5, 6}));
             EXPECT_EQ(ssidOf(a), "Home");
         }},
        {"ad-hoc", [] { return B().capabilities(B::kIbss).build(); },
         [](const AccessPoint& a) { EXPECT_EQ(a.networkType, 0); }},
        {"both network bits", [] { return B().capabilities(B::kIbss | B::kEss).build(); },
         [](const AccessPoint& a) { EXPECT_EQ(a.networkType, 3); }},
        {"neither network bit", [] { return B().capabilities(0).build(); },
         [](const AccessPoint& a) { EXPECT_EQ(a.networkType, 3); }},
        {"SSID of length 0", [] { return B().ssid("").build(); },
         [](const AccessPoint& a) { EXPECT_EQ(a.ssidLength, 0); }},
        {"SSID starting with 0", [] { return B().ssid(std::string("\0abc", 4)).build(); },
         [](const AccessPoint& a) {
             // A leading zero byte marks a hidden network, so the length is 0 although the element
             // holds 4 bytes.
             EXPECT_EQ(a.ssidLength, 0);
             // This would be 'a' if the bytes had been copied before the length was set to 0.
             EXPECT_EQ(a.ssid[1], 0);
         }},
        {"SSID of 40 bytes is capped", [] { return B().ssid(std::string(40, 'x')).build(); },
         [](const AccessPoint& a) { EXPECT_EQ(ssidOf(a), std::string(32, 'x')); }},
        {"SSID running past the frame is absent",
         [] {
             Bytes f = B().ssid("abcdef").build();
             // The element still claims 6 bytes with 5 left, and it is dropped whole, not
             // shortened to "abcde".
             f.resize(f.size() - 1);
             return f;
         },
         [](const AccessPoint& a) { EXPECT_EQ(a.ssidLength, 0); }},
        {"only the first SSID element counts", [] { return B().ssid("one").ssid("two").build(); },
         [](const AccessPoint& a) { EXPECT_EQ(ssidOf(a), "one"); }},
    });
}

TEST(BeaconParser, ChannelsWidthsAndModes) {
    runCases({
        {"DSSS rates on channel 6",
         [] {
             // Rates count in units of 500 kb/s, with the top bit marking a basic rate: 0x96
             // without that bit is 22, so 11000 kb/s.
             return B().rates({0x82, 0x84, 0x8B, 0x96}).dsChannel(6).build();
         },
         [](const AccessPoint& a) {
             EXPECT_EQ(a.channel, 6);
             EXPECT_EQ(a.protocols, kB);
             EXPECT_EQ(a.maxDataRate, 11000u);
         }},
        {"extended rate 54 Mb/s adds g",
         [] {
             // 0x6C is 108 units, or 54000 kb/s. That is an OFDM rate, which in 2.4 GHz means g;
             // the DSSS rates beside it keep b.
             return B().rates({0x82, 0x84, 0x8B, 0x96, 0x0C, 0x12, 0x18, 0x24, 0x6C}).dsChannel(6).build();
         },
         [](const AccessPoint& a) {
             EXPECT_EQ(a.protocols, kB | kG);
             EXPECT_EQ(a.maxDataRate, 54000u);
         }},
        {"OFDM rates in 5 GHz add a",
         [] {
             // The fallback is channel 1, so the 5 GHz band comes from HT primary channel 36. The
             // same OFDM rates that mean g in 2.4 GHz mean a here, and the HT element adds n.
             return B().rates({0x8C, 0x6C}).htOperation(36, 0, false).build();
         },
         [](const AccessPoint& a) {
             EXPECT_EQ(a.band, 1);
             EXPECT_EQ(a.protocols, kN | kA);
         }},
        // Channel 14 is the last of 2.4 GHz, heard from the channel below it.
        {"DS channel 14 heard while listening on 13",
         [] {
             return B().rates({0x82, 0x84, 0x8B, 0x96}).dsChannel(14).build();
         },
         [](const AccessPoint& a) {
             EXPECT_EQ(a.band, 0);
             // The frame's own channel wins over the fallback of 13, and 14 must not tip the band
             // over to 5 GHz.
             EXPECT_EQ(a.channel, 14);
             EXPECT_EQ(a.protocols, kB);
         },
         13},
        {"HT primary 14 heard while listening on 13", [] { return B().htOperation(14, 0, false).build(); },
         [](const AccessPoint& a) {
             EXPECT_EQ(a.band, 0);
             EXPECT_EQ(a.channel, 14);
         },
         13},
        {"DS channel outside 1-14 is no channel", [] { return B().dsChannel(40).build(); },
         [](const AccessPoint& a) { EXPECT_EQ(a.channel, 3); }, 3},
        {"empty DS element is no channel", [] { return B().element(3, {}).build(); },
         [](const AccessPoint& a) { EXPECT_EQ(a.channel, 44); }, 44},
        {"HT 40 MHz secondary above", [] { return B().htOperation(36, 1, true).build(); },
         [](const AccessPoint& a) {
             EXPECT_EQ(a.band, 1);
             EXPECT_EQ(a.channel, 36);
             EXPECT_EQ(a.channelWidth, 40);
             // The element codes the secondary channel as 1 for above and 3 for below; the access
             // point stores these as 1 and 2, with 0 for none.
             EXPECT_EQ(a.secondaryChannel, 1);
             EXPECT_EQ(a.protocols, kN);
         }},
        {"HT 40 MHz secondary below", [] { return B().htOperation(40, 3, true).build(); },
         [](const AccessPoint& a) { EXPECT_EQ(a.secondaryChannel, 2); }},
        {"HT offset without the width bit", [] { return B().htOperation(6, 1, false).build(); },
         [](const AccessPoint& a) {
             EXPECT_EQ(a.channelWidth, 20);
             // An offset counts only together with the width bit, so the 1 in the element is
             // dropped.
             EXPECT_EQ(a.secondaryChannel, 0);
             EXPECT_EQ(a.band, 0);
         }},
        {"HT operation of one byte", [] { return B().element(61, {11}).build(); },
         [](const AccessPoint& a) {
             // The primary channel is the element's first byte and is used even when the byte with
             // offset and width is absent.
             EXPECT_EQ(a.channel, 11);
             EXPECT_EQ(a.channelWidth, 20);
         }},
        {"VHT 80 MHz", [] { return B().htOperation(36, 1, true).vhtOperation(1, 42, 0).build(); },
         [](const AccessPoint& a) {
             // VHT width 1 means 80 MHz, centred on channel 42, and replaces the 40 MHz of the HT
             // element.
             EXPECT_EQ(a.channelWidth, 80);
             EXPECT_EQ(a.channelSegment1, 42u);
             EXPECT_EQ(a.protocols, kN | kAc);
         }},
        {"VHT 160 MHz by segment 1",
         [] { return B().htOperation(36, 1, true).vhtOperation(1, 42, 50).build(); },
         [](const AccessPoint& a) {
             // The second centre, 50, lies 8 channels from 42, which makes one 160 MHz block. A
             // distance of 2, as with 44 in the next case, fits no block and leaves the HT width
             // of 40 MHz.
             EXPECT_EQ(a.channelWidth, 160);
             EXPECT_EQ(a.channelSegment2, 50u);
         }},
        {"VHT segment 1 of no block",
         [] { return B().htOperation(36, 1, true).vhtOperation(1, 42, 44).build(); },
         [](const AccessPoint& a) { EXPECT_EQ(a.channelWidth, 40); }},
        {"VHT width 0 on a 40 MHz centre",
         [] { return B().htOperation(36, 1, true).vhtOperation(0, 38, 0).build(); },
         [](const AccessPoint& a) {
             // With VHT width 0 the centre replaces the HT primary channel 36. Channel 38 is the
             // centre of the pair 36 and 40, so the width is 40 MHz.
             EXPECT_EQ(a.channel, 38);
             EXPECT_EQ(a.channelWidth, 40);
         }},
        {"VHT width 0 on a 20 MHz channel",
         [] { return B().htOperation(36, 1, true).vhtOperation(0, 40, 0).build(); },
         [](const AccessPoint& a) {
             // Channel 40 is a plain 20 MHz channel, so the width drops to 20 although HT
             // announced 40.
             EXPECT_EQ(a.channel, 40);
             EXPECT_EQ(a.channelWidth, 20);
         }},
        {"VHT widths 2 and 3", [] { return B().htOperation(36, 1, true).vhtOperation(2, 50, 0).build(); },
         [](const AccessPoint& a) { EXPECT_EQ(a.channelWidth, 160); }},
        {"VHT width 3", [] { return B().htOperation(36, 1, true).vhtOperation(3, 42, 155).build(); },
         [](const AccessPoint& a) { EXPECT_EQ(a.channelWidth, 80); }},
        {"VHT in 2.4 GHz changes nothing",
         [] {
             return B()
                 .htOperation(6, 0, false)
                 .vhtCapabilities(0, 0xFFFA, 0, 0)
                 .vhtOperation(1, 42, 0)
                 .build();
         },
         [](const AccessPoint& a) {
             // Both VHT elements are ignored in this band: no ac bit, no segment, and no rate from
             // the stream map.
             EXPECT_EQ(a.channelWidth, 20);
             EXPECT_EQ(a.protocols, kN);
             EXPECT_EQ(a.channelSegment1, 0u);
             EXPECT_EQ(a.maxDataRate, 0u);
         }},
        {"VHT without HT operation changes nothing", [] { return B().vhtOperation(1, 42, 0).build(); },
         [](const AccessPoint& a) {
             // The fallback already puts the access point in 5 GHz, so it is the absent HT
             // operation that keeps the VHT element from counting.
             EXPECT_EQ(a.protocols, 0);
             EXPECT_EQ(a.channel, 36);
         },
         36},
        {"HE operation adds ax", [] { return B().htOperation(36, 0, false).heOperation().build(); },
         [](const AccessPoint& a) { EXPECT_EQ(a.protocols, kN | kAx); }},
        {"empty extension element", [] { return B().htOperation(36, 0, false).element(255, {}).build(); },
         [](const AccessPoint& a) { EXPECT_EQ(a.protocols, kN); }},
        {"an element running past the frame hides the rest",
         [] {
             Bytes f = B().ssid("x").build();
             // One byte follows the claimed length, so parsing stops here. The 6 is not taken as a
             // channel and the fallback stays, while the SSID read earlier is kept.
             f.insert(f.end(), {3, 9, 6});  // DS element claiming 9 bytes
             return f;
         },
         [](const AccessPoint& a) {
             EXPECT_EQ(ssidOf(a), "x");
             EXPECT_EQ(a.channel, 9);
         },
         9},
    });
}

TEST(BeaconParser, DataRates) {
    // One bit per MCS, lowest bit first. The first two bytes cover MCS 0-15, and MCS 15 gives 130
    // Mb/s at 20 MHz with the long guard interval.
    std::array<uint8_t, 10> mcs0To15{};
    mcs0To15[0] = 0xFF;
    mcs0To15[1] = 0xFF;
    std::array<uint8_t, 10> mcs32And33{};
    mcs32And33[4] = 0x03;  // MCS 32 has no 20 MHz rate; the scan stops at 33
    // MCS 0 supplies the expected 6500 kb/s, which shows that MCS 32 neither raises the rate nor
    // wipes it out.
    mcs32And33[0] = 0x01;
    runCases({
        {"HT highest rate", [] { return B().htCapabilities(300).htOperation(6, 0, false).build(); },
         [](const AccessPoint& a) { EXPECT_EQ(a.maxDataRate, 300000u); }},
        {"HT MCS bitmask, two streams", [&] { return B().htCapabilities(0, mcs0To15).build(); },
         [](const AccessPoint& a) { EXPECT_EQ(a.maxDataRate, 130000u); }},
        {"HT MCS 32 counts as 0", [&] { return B().htCapabilities(0, mcs32And33).build(); },
         [](const AccessPoint& a) { EXPECT_EQ(a.maxDataRate, 6500u); }},
        {"HT capabilities too short for their fields",
         [] {
             // The MCS bytes start at offset 3 and are set here, but an element this short is not
             // read for rates at all.
             return B().element(45, {0, 0, 0, 0xFF, 0xFF}).build();
         },
         [](const AccessPoint& a) { EXPECT_EQ(a.maxDataRate, 0u); }},
        {"VHT two streams to MCS 9 at 80 MHz, short guard",
         [] {
             // The map has two bits per stream, stream 1 lowest: 0 is up to MCS 7, 1 to MCS 8, 2
             // to MCS 9, 3 is unsupported. 0xFFFA gives MCS 9 to two streams. Bit 5 of the
             // capabilities is the short guard interval at 80 MHz, so 2 x 433.35 Mb/s gives 866700
             // kb/s.
             return B()
                 .htOperation(36, 1, true)
                 .vhtCapabilities(1u << 5, 0xFFFA, 0, 0)
                 .vhtOperation(1, 42, 0)
                 .build();
         },
         [](const AccessPoint& a) { EXPECT_EQ(a.maxDataRate, 866700u); }},
        {"VHT two streams to MCS 9 at 80 MHz, long guard",
         [] {
             // The same streams without bit 5 use the long guard interval: 2 x 390 Mb/s.
             return B()
                 .htOperation(36, 1, true)
                 .vhtCapabilities(0, 0xFFFA, 0, 0)
                 .vhtOperation(1, 42, 0)
                 .build();
         },
         [](const AccessPoint& a) { EXPECT_EQ(a.maxDataRate, 780000u); }},
        {"VHT MCS 9 at 20 MHz with one stream is not allowed",
         [] {
             // 0xFFFE announces MCS 9 for one stream, a combination that does not exist at 20 MHz.
             // The rate is 0; the parser does not step down to MCS 8.
             return B()
                 .htOperation(36, 0, false)
                 .vhtCapabilities(0, 0xFFFE, 0, 0)
                 .vhtOperation(0, 0, 0)
                 .build();
         },
         [](const AccessPoint& a) { EXPECT_EQ(a.maxDataRate, 0u); }},
        {"VHT one stream to MCS 8 at 20 MHz",
         [] {
             // 0xFFFD ends in binary 01, so one stream reaches MCS 8, which is valid at 20 MHz and
             // gives 78 Mb/s.
             return B()
                 .htOperation(36, 0, false)
                 .vhtCapabilities(0, 0xFFFD, 0, 0)
                 .vhtOperation(0, 0, 0)
                 .build();
         },
         [](const AccessPoint& a) { EXPECT_EQ(a.maxDataRate, 78000u); }},
        {"VHT three streams to MCS 9 at 160 MHz is not allowed",
         [] {
             // 0xFFEA gives MCS 9 to three streams, and bit 6 is the short guard interval at 160
             // MHz. The invalid three-stream rate is passed over and the two-stream rate of 1733.3
             // Mb/s is used.
             return B()
                 .htOperation(36, 1, true)
                 .vhtCapabilities(1u << 6, 0xFFEA, 0, 0)
                 .vhtOperation(2, 50, 0)
                 .build();
         },
         [](const AccessPoint& a) { EXPECT_EQ(a.maxDataRate, 1733300u) << "two streams remain"; }},
        {"VHT highest long-GI rates",
         [] {
             // 0xFFFF supports no stream, so the rate comes from the two highest-rate fields, in
             // Mb/s; the larger, 2000, wins.
             return B()
                 .htOperation(36, 1, true)
                 .vhtCapabilities(0, 0xFFFF, 1733, 2000)
                 .vhtOperation(1, 42, 0)
                 .build();
         },
         [](const AccessPoint& a) { EXPECT_EQ(a.maxDataRate, 2000000u); }},
        {"rates ignore the basic-rate flag", [] { return B().rates({0xEC}).dsChannel(1).build(); },
         [](const AccessPoint& a) {
             // 0xEC without its top bit is 0x6C, again 108 units of 500 kb/s.
             EXPECT_EQ(a.maxDataRate, 54000u);
             EXPECT_EQ(a.protocols, kG);
         }},
    });
}

TEST(BeaconParser, SecurityAndCipher) {
    // Codes expected below: security is 0 open, 1 WPS, 2 WEP, 3 WPA, 4 RSN; cipher is 0 none, 1
    // TKIP, 2 CCMP, 3 both, -1 unknown. Suite type 2 is TKIP and 4 is CCMP.
    const auto rsn = B::rsnSuite;
    const auto wpa = B::wpaSuite;
    runCases({
        {"open", [] { return B().build(); },
         [](const AccessPoint& a) {
             EXPECT_EQ(a.security, 0);
             EXPECT_EQ(a.cipher, 0);
         }},
        {"privacy only is WEP", [] { return B().capabilities(B::kEss | B::kPrivacy).build(); },
         [](const AccessPoint& a) { EXPECT_EQ(a.security, 2); }},
        {"RSN with CCMP and TKIP",
         [&] {
             return B().rsn({rsn(4), rsn(2)}).build();
         },
         [](const AccessPoint& a) {
             EXPECT_EQ(a.security, 4);
             EXPECT_EQ(a.cipher, 3);
         }},
        {"RSN with CCMP", [&] { return B().rsn({rsn(4)}).build(); },
         [](const AccessPoint& a) { EXPECT_EQ(a.cipher, 2); }},
        {"RSN with TKIP", [&] { return B().rsn({rsn(2)}).build(); },
         [](const AccessPoint& a) { EXPECT_EQ(a.cipher, 1); }},
        {"RSN without suites", [&] { return B().rsn({}).build(); },
         [](const AccessPoint& a) {
             EXPECT_EQ(a.security, 4);
             EXPECT_EQ(a.cipher, 0);
         }},
        {"RSN suite of another OUI",
         [&] {
             // One foreign suite makes the cipher of the whole list unknown, even with CCMP beside
             // it.
             return B().rsn({rsn(4), wpa(4)}).build();
         },
         [](const AccessPoint& a) { EXPECT_EQ(a.cipher, -1); }},
        {"RSN too short for its count",
         [] {
             // Version, group suite and only half of the two-byte count. RSN is still recognised,
             // but the CCMP group suite does not count as a pairwise cipher.
             return B().element(48, {1, 0, 0, 0x0F, 0xAC, 4, 1}).build();
         },
         [](const AccessPoint& a) {
             EXPECT_EQ(a.security, 4);
             EXPECT_EQ(a.cipher, 0);
         }},
        {"RSN count beyond its length",
         [] {
             // The count claims 200 suites, but after the 8 bytes before the list there is room
             // for one whole suite, TKIP, and two stray bytes. The CCMP group suite would turn the
             // result into 3 if it counted.
             return B()
                 .element(48, {1, 0, 0, 0x0F, 0xAC, 4, 200, 0, 0x00, 0x0F, 0xAC, 2, 0x00, 0x0F})
                 .build();
         },
         [](const AccessPoint& a) { EXPECT_EQ(a.cipher, 1) << "only the one whole suite"; }},
        {"RSN and WPS", [&] { return B().rsn({rsn(4)}).wps().build(); },
         [](const AccessPoint& a) {
             // WPS takes precedence over RSN in the security code, while the cipher still comes
             // from the RSN element.
             EXPECT_EQ(a.security, 1);
             EXPECT_EQ(a.cipher, 2);
         }},
        {"RSN and WPA", [&] { return B().rsn({rsn(4)}).wpa({wpa(2)}).build(); },
         [](const AccessPoint& a) {
             // WPA replaces RSN as the security code, but its TKIP suite neither replaces nor
             // joins the CCMP of the RSN element.
             EXPECT_EQ(a.security, 3);
             EXPECT_EQ(a.cipher, 2) << "the RSN cipher is kept";
         }},
        {"WPA only takes the WPA cipher",
         [&] { return B().capabilities(B::kEss | B::kPrivacy).wpa({wpa(4)}).build(); },
         [](const AccessPoint& a) {
             // The privacy bit alone would mean WEP (2); the WPA element overrides that and, with
             // no RSN cipher present, supplies the cipher.
             EXPECT_EQ(a.security, 3);
             EXPECT_EQ(a.cipher, 2);
         }},
        {"WPA only, TKIP", [&] { return B().wpa({wpa(2)}).build(); },
         [](const AccessPoint& a) { EXPECT_EQ(a.cipher, 1); }},
        {"WPA of version 2 is not WPA",
         [] {
             // OUI 00-50-F2 with type 1 is WPA, but the two version bytes read 2, least
             // significant byte first.
             return B().element(221, {0x00, 0x50, 0xF2, 1, 2, 0}).build();
         },
         [](const AccessPoint& a) { EXPECT_EQ(a.security, 0); }},
        {"WPA too short for its version",
         [] {
             // Only one of the two version bytes is there, so the element is ignored although its
             // value would fit.
             return B().element(221, {0x00, 0x50, 0xF2, 1, 1}).build();
         },
         [](const AccessPoint& a) { EXPECT_EQ(a.security, 0); }},
        {"vendor element of another OUI",
         [] {
             // Type 4 means WPS under OUI 00-50-F2 only, so the OUI must be compared along with
             // the type.
             return B().element(221, {0x00, 0x10, 0x18, 4, 1, 0}).build();
         },
         [](const AccessPoint& a) { EXPECT_EQ(a.security, 0); }},
        {"WPS alone", [] { return B().wps().build(); },
         [](const AccessPoint& a) { EXPECT_EQ(a.security, 1); }},
    });
}

// What the encoder writes for an access point reads back as that access point.
TEST(BeaconParser, EncodedAccessPointsRoundTrip) {
    const auto make = [](int band, uint16_t channel, uint8_t protocols, int width, int secondary,
                         int security, int cipher, uint32_t rate) {
        AccessPoint ap;
        // The last byte carries the channel, so access points on different channels have different
        // addresses.
        ap.bssid = {0x0A, 0x0B, 0x0C, 0x0D, 0x0E, static_cast<uint8_t>(channel)};
        ap.ssidLength = 5;
        std::copy_n("Cafe!", 5, ap.ssid.begin());
        ap.networkType = 1;
        ap.band = band;
        ap.channel = channel;
        ap.protocols = protocols;
        ap.channelWidth = width;
        ap.secondaryChannel = secondary;
        ap.security = security;
        ap.cipher = cipher;
        ap.maxDataRate = rate;
        // Only an ac access point has a segment centre, and only at 80 or 160 MHz; other widths
        // leave it at 0.
        if (protocols & kAc) {
            ap.channelSegment1 = width == 80 ? 42 : width == 160 ? 50 : 0;
        }
        return ap;
    };
    const AccessPoint cases[] = {
        make(0, 1, kB, 20, 0, 0, 0, 11000),
        make(0, 6, kB | kG, 20, 0, 2, 0, 54000),
        make(0, 11, kB | kG | kN, 40, 2, 4, 3, 300000),
        make(0, 3, kG | kN, 20, 0, 3, 1, 144000),
        make(1, 36, kA | kN, 40, 1, 4, 2, 300000),
        make(1, 36, kA | kN | kAc, 80, 1, 1, 2, 866000),
        make(1, 100, kA | kN | kAc | kAx, 160, 1, 4, -1, 1733000),
        make(1, 149, kA, 20, 0, 0, 0, 54000),
    };
    for (const AccessPoint& want : cases) {
        // The wanted channel is also the fallback, so a frame that names no channel still reads
        // back with the right channel and band.
        const auto got = parse(encodeBeacon(want), static_cast<uint8_t>(want.channel));
        ASSERT_NE(got, nullptr);
        SCOPED_TRACE(want.description());
        // Fields without a check of their own below are compared only as far as description()
        // shows them, so a new field may need its own line here.
        EXPECT_EQ(got->description(), want.description());
        EXPECT_EQ(got->bssid, want.bssid);
        EXPECT_EQ(got->security, want.security);
        EXPECT_EQ(got->cipher, want.cipher);
        EXPECT_EQ(got->secondaryChannel, want.secondaryChannel);
    }
}

}  // namespace
