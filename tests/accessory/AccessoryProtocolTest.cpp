/*
 * Checks what the protocol classes of the different models have in common, and the helpers for
 * segment order, CRC, cipher and calibration. Objects are created through the factory by product
 * code and used through the common interface, so differences between models appear as table rows
 * or as -99 from a decoder the model does not support. A caller asks a length query, sizes its
 * buffer by the answer and then calls the matching builder, which returns the number of bytes
 * written or -1. Decoders return 0 or a negative code that tells the kind of fault.
 */
#include "accessory/AccessoryProtocol.h"
#include "accessory/SettingsCommandValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "ProtocolTestSupport.h"
#include "accessory/AccessoryProtocolTavik.h"
#include "accessory/AccessoryProtocolTavik2.h"
#include "accessory/AccessoryProtocolTavik25.h"
#include "accessory/AccessoryProtocolTavik25_v2.h"
#include "accessory/AccessoryProtocolTavikS1G.h"
#include "accessory/ChallengeCipher.h"

namespace {

// Tests that loop over this list pick up a new model once its code is added here.
const uint8_t kEveryModel[] = {productCodeOf(ModelCode::Tavik), productCodeOf(ModelCode::TavikPro),
                               productCodeOf(ModelCode::TavikJ4x), productCodeOf(ModelCode::TavikQ7x),
                               productCodeOf(ModelCode::TavikS1G)};

// The product codes of the device-information packets, as the devices send them.
TEST(AccessoryProtocolFactory, ChoosesTheClassOfEachModelCodeAndNoneForOthers) {
    // The codes are written as numbers, so that renumbering an enumerator fails here. Each object
    // lives until the end of its statement, long enough for the cast to inspect its dynamic type.
    EXPECT_NE(dynamic_cast<AccessoryProtocolTavik*>(createAccessoryProtocol(2).get()), nullptr);
    EXPECT_NE(dynamic_cast<AccessoryProtocolTavik2*>(createAccessoryProtocol(6).get()), nullptr);
    EXPECT_NE(dynamic_cast<AccessoryProtocolTavik25*>(createAccessoryProtocol(7).get()), nullptr);
    EXPECT_NE(dynamic_cast<AccessoryProtocolTavik25_v2*>(createAccessoryProtocol(10).get()), nullptr);
    EXPECT_NE(dynamic_cast<AccessoryProtocolTavikS1G*>(createAccessoryProtocol(11).get()), nullptr);
    // Every code the model list does not name, so that a model added to the list needs no change here.
    for (int code = 0; code <= 255; ++code) {
        // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would
        // never end.
        const auto listed = std::find(kModelCodes.begin(), kModelCodes.end(), static_cast<ModelCode>(code));
        if (listed == kModelCodes.end()) {
            EXPECT_EQ(createAccessoryProtocol(static_cast<uint8_t>(code)), nullptr) << code;
        }
    }
}

// What each model can do and how long its commands are, as the session sizes them.
TEST(AccessoryProtocolFactory, CapabilitiesAndCommandLengthsOfEveryModel) {
    // A length of 0 means the model has no such command, and the matching builder then answers -1.
    struct Row {
        ModelCode model;
        bool polling;
        int32_t spectrumSegments, powerSegments;
        uint32_t settings, power, spectrum, scan, stop, auth, value;
    };
    // The first model is the polled one, and it splits a sweep into 2 segments and a power trace
    // into 6. The others report a count of 1 for both, even where they have no power command.
    const Row rows[] = {
        {ModelCode::Tavik, true, 2, 6, 32, 3, 3, 0, 0, 0, 0},
        {ModelCode::TavikPro, false, 1, 1, 20, 3, 3, 3, 3, 0, 0},
        {ModelCode::TavikJ4x, false, 1, 1, 8, 0, 3, 3, 3, 0, 0},
        {ModelCode::TavikQ7x, false, 1, 1, 12, 0, 3, 244, 4, 20, 3},
        {ModelCode::TavikS1G, false, 1, 1, 72, 0, 3, 0, 3, 0, 0},
    };
    for (const Row& row : rows) {
        // Cast to int so the trace prints a number; a uint8_t would be printed as a character.
        SCOPED_TRACE(int(productCodeOf(row.model)));
        auto p = createAccessoryProtocol(productCodeOf(row.model));
        EXPECT_EQ(p->requiresPolling(), row.polling);
        EXPECT_EQ(p->spectrumSegmentCount(1), row.spectrumSegments);
        EXPECT_EQ(p->powerSegmentCount(), row.powerSegments);
        EXPECT_EQ(p->settingsCommandLength(), row.settings);
        EXPECT_EQ(p->powerCommandLength(), row.power);
        EXPECT_EQ(p->spectrumCommandLength(), row.spectrum);
        EXPECT_EQ(p->ssidScanCommandLength(), row.scan);
        EXPECT_EQ(p->stopCommandLength(), row.stop);
        EXPECT_EQ(p->authResponseLength(), row.auth);
        EXPECT_EQ(p->valueRequestLength(), row.value);
        EXPECT_EQ(p->reservedQuery1(), 0);
        EXPECT_EQ(p->reservedQuery2(), 0);
    }
}

// Every builder writes exactly its length query's bytes, and refuses a buffer one byte
// short or missing; a command the model lacks is -1 with a length of 0.
TEST(AccessoryProtocolBuilders, CheckTheCapacityTheyAreGiven) {
    AppState& state = freshAppState();
    for (uint8_t model : kEveryModel) {
        SCOPED_TRACE(int(model));
        auto p = createAccessoryProtocol(model);
        // This is the model with an authentication reply, so it gets its secrets and a
        // device-information packet before its builders run. The downcast is not checked at run
        // time and relies on the factory returning this class for the code.
        if (isModel(model, ModelCode::TavikQ7x)) {
            static_cast<AccessoryProtocolTavik25_v2&>(*p).setAuthenticationSecrets(testSecrets());
            std::vector<uint8_t> info(72, 0);
            info[0] = 0xAA;
            info[1] = 0x60;
            info[2] = productCodeOf(ModelCode::TavikQ7x);
            ASSERT_EQ(p->parseDeviceInfo(info.data(), 72, nullptr), 0);
        }
        // Ties a length query's answer to its builder, so that one loop can apply the same
        // capacity checks to commands with different signatures.
        struct Builder {
            const char* name;
            uint32_t length;
            std::function<int32_t(uint8_t*, uint32_t)> build;
        };
        // The lambdas refer to p and state by reference, so the list must not outlive this round
        // of the loop.
        const std::vector<Builder> builders = {
            {"settings", p->settingsCommandLength(),
             [&](uint8_t* b, uint32_t c) {
                 return p->buildSettingsCommand(b, c, settingsCommandValues(state));
             }},
            {"power", p->powerCommandLength(),
             [&](uint8_t* b, uint32_t c) { return p->buildPowerCommand(b, c); }},
            {"spectrum", p->spectrumCommandLength(),
             [&](uint8_t* b, uint32_t c) { return p->buildSpectrumCommand(b, c); }},
            {"scan", p->ssidScanCommandLength(),
             [&](uint8_t* b, uint32_t c) { return p->buildSsidScanCommand(b, c, 0, {}); }},
            {"stop", p->stopCommandLength(),
             [&](uint8_t* b, uint32_t c) { return p->buildStopCommand(b, c); }},
            {"auth", p->authResponseLength(),
             [&](uint8_t* b, uint32_t c) { return p->buildAuthResponse(b, c); }},
            {"value", p->valueRequestLength(),
             [&](uint8_t* b, uint32_t c) { return p->buildValueRequest(b, c); }},
        };
        for (const Builder& builder : builders) {
            SCOPED_TRACE(builder.name);
            // 300 bytes are more than the longest command, 244, so there is always a byte behind
            // the command in which an overrun would show.
            std::vector<uint8_t> buffer(300, 0xEE);
            // Absent commands have to leave the loop here: length - 1 below is unsigned and would
            // wrap from 0 to the largest uint32_t.
            if (builder.length == 0) {
                EXPECT_EQ(builder.build(buffer.data(), 300), -1);
                continue;
            }
            EXPECT_EQ(builder.build(nullptr, 300), -1);
            EXPECT_EQ(builder.build(buffer.data(), builder.length - 1), -1);
            EXPECT_EQ(buffer[0], 0xEE) << "a refused build writes nothing";
            EXPECT_EQ(builder.build(buffer.data(), builder.length), static_cast<int32_t>(builder.length));
            EXPECT_EQ(buffer[0], 0xAA);
            EXPECT_EQ(buffer[builder.length], 0xEE) << "nothing written past the command";
        }
    }
}

TEST(AccessoryProtocolBuilders, ShortCommandsOfTheStreamedModels) {
    using Bytes = std::vector<uint8_t>;
    // Returns just the bytes the builder reports as written. A refused build gives -1, which max
    // turns into an empty vector; cast to size_t directly, it would ask resize for an impossible
    // length.
    const auto built = [](auto build) {
        Bytes b(8, 0);
        b.resize(static_cast<size_t>(std::max(0, build(b.data(), 8u))));
        return b;
    };
    auto pro = createAccessoryProtocol(productCodeOf(ModelCode::TavikPro));
    EXPECT_EQ(built([&](uint8_t* b, uint32_t c) { return pro->buildPowerCommand(b, c); }),
              (Bytes{0xAA, 3, 1}));
    EXPECT_EQ(built([&](uint8_t* b, uint32_t c) { return pro->buildSpectrumCommand(b, c); }),
              (Bytes{0xAA, 3, 5}));
    EXPECT_EQ(built([&](uint8_t* b, uint32_t c) { return pro->buildStopCommand(b, c); }),
              (Bytes{0xAA, 3, 6}));
    // The arguments 3 and {1, 6} leave no trace in the three bytes this model sends.
    EXPECT_EQ(built([&](uint8_t* b, uint32_t c) {
                  return pro->buildSsidScanCommand(b, c, 3, {1, 6});
              }),
              (Bytes{0xAA, 3, 7}));
    auto q7x = createAccessoryProtocol(productCodeOf(ModelCode::TavikQ7x));
    // Byte 1 is the length of the whole command, so this four-byte stop command has 4 where the
    // three-byte ones have 3.
    EXPECT_EQ(built([&](uint8_t* b, uint32_t c) { return q7x->buildStopCommand(b, c); }),
              (Bytes{0xAA, 4, 6, 3}));
    EXPECT_EQ(built([&](uint8_t* b, uint32_t c) { return q7x->buildValueRequest(b, c); }),
              (Bytes{0xAA, 3, 4}));
    auto s1g = createAccessoryProtocol(productCodeOf(ModelCode::TavikS1G));
    EXPECT_EQ(built([&](uint8_t* b, uint32_t c) { return s1g->buildStopCommand(b, c); }),
              (Bytes{0xAA, 3, 6}));
}

// Acknowledgement and stop reply decode alike in every model that has them.
TEST(AccessoryProtocolReplies, AckAndStopReplyResultCodes) {
    // The same bytes are given to both decoders, and each has its own expected result.
    struct Case {
        std::vector<uint8_t> bytes;
        int32_t ack, stop;
    };
    // An acknowledgement has type 0x40 and needs 3 bytes, a stop reply has type 0xC0 and needs 4;
    // extra bytes do no harm to the former. The rows also fix the order of the checks. Three bytes
    // of type 0x40 are both too short and of the wrong type for a stop reply, and the answer is
    // -2. A wrong start byte gives -1 even where the type is wrong as well.
    const Case cases[] = {
        {{0xAA, 0x40, 0x00}, 0, -2},
        {{0xAA, 0x40, 0x00, 0x00}, 0, -4},
        {{0xAA, 0xC0, 0x00, 0x00}, -4, 0},
        {{0xAB, 0xC0, 0x00, 0x00}, -1, -1},
        {{0xAA, 0x40}, -2, -2},
    };
    for (uint8_t model : kEveryModel) {
        auto p = createAccessoryProtocol(model);
        EXPECT_EQ(p->parseAck(nullptr, 3), -3);
        for (const Case& c : cases) {
            const auto n = static_cast<uint32_t>(c.bytes.size());
            EXPECT_EQ(p->parseAck(c.bytes.data(), n), c.ack) << int(model);
            // The first model has no stop command, so its decoder answers -99 whatever the bytes
            // are, malformed ones included.
            EXPECT_EQ(p->parseStopReply(c.bytes.data(), n), isModel(model, ModelCode::Tavik) ? -99 : c.stop)
                << int(model);
        }
    }
}

TEST(AccessoryProtocolReplies, ModelsWithoutAnOperationAnswerNotSupported) {
    // Filled with 0xAA so that the start byte is right, and long enough for the lengths passed
    // below.
    const std::vector<uint8_t> any(1300, 0xAA);
    float values[1000];
    int32_t count = 7;
    uint8_t segment = 7, triggered = 7;
    bool flag = false;
    float value = 0;
    AccessPointList list;
    // These are product codes. They match the zero lengths in the capability table: 7, 10 and 11
    // have no power command, 2 and 11 have no scan, and 10 is the one model with authentication
    // and value requests.
    for (uint8_t model : {7, 10, 11}) {
        auto p = createAccessoryProtocol(model);
        EXPECT_EQ(p->parsePowerTrace(any.data(), 1254, values, 1000, &count, &segment, &triggered), -99);
    }
    for (uint8_t model : {2, 11}) {
        EXPECT_EQ(createAccessoryProtocol(model)->parseSsidRecords(any.data(), 1300, &flag, &flag, &list),
                  -99);
    }
    for (uint8_t model : {2, 6, 7, 11}) {
        auto p = createAccessoryProtocol(model);
        EXPECT_EQ(p->parseAuthReply(any.data(), 4, &flag), -99);
        EXPECT_EQ(p->parseValueReply(any.data(), 4, &value), -99);
    }
    EXPECT_EQ(count, 7) << "an unsupported decoder does not look at the packet";
}

struct DeinterleaveCase {
    const char* name;
    SegmentOrder order;
    std::vector<float> values;
    // Entry i is the number of the segment that arrived as block i; a block is the i-th run of
    // values.size() / segments.size() values.
    std::vector<uint8_t> segments;
    bool result;
    // For a refused case this equals values, since the segment numbers must be checked before
    // anything is moved.
    std::vector<float> expected;
};

TEST(Deinterleave, PutsSegmentsIntoSweepOrderAndRefusesAnythingButAPermutation) {
    const std::vector<float> six = {0, 1, 2, 3, 4, 5};
    // With n segments of k values, value j of segment s belongs at j * n + s when interleaved and
    // at s * k + j when consecutive. For {2, 0, 1} and six values k is 2, so the first block, 0
    // and 1, lands at positions 4 and 5. One value for two segments makes k 0: nothing moves, and
    // that still counts as success.
    const DeinterleaveCase cases[] = {
        // Segment 1 arrived first: values 0-2 belong to segment 1, 3-5 to segment 0.
        {"interleaved, swapped", SegmentOrder::Interleaved, six, {1, 0}, true, {3, 0, 4, 1, 5, 2}},
        {"interleaved, in order", SegmentOrder::Interleaved, six, {0, 1}, true, {0, 3, 1, 4, 2, 5}},
        {"consecutive, in order", SegmentOrder::Consecutive, six, {0, 1, 2}, true, six},
        {"consecutive, reordered", SegmentOrder::Consecutive, six, {2, 0, 1}, true, {2, 3, 4, 5, 0, 1}},
        {"one segment", SegmentOrder::Interleaved, six, {0}, true, six},
        {"fewer values than segments", SegmentOrder::Interleaved, {7}, {1, 0}, true, {7}},
        {"values beyond n x k stay",
         SegmentOrder::Interleaved,
         {0, 1, 2, 3, 4},
         {0, 1},
         true,
         {0, 2, 1, 3, 4}},
        {"segment number equal to the count", SegmentOrder::Interleaved, six, {0, 2}, false, six},
        {"duplicate segment number", SegmentOrder::Interleaved, six, {1, 1}, false, six},
        {"duplicate, consecutive", SegmentOrder::Consecutive, six, {0, 0, 2}, false, six},
    };
    for (const DeinterleaveCase& c : cases) {
        // The function reorders in place, so each case works on a copy and six stays usable.
        std::vector<float> values = c.values;
        EXPECT_EQ(deinterleaveSegments(values.data(), static_cast<uint32_t>(values.size()), c.segments.data(),
                                       static_cast<uint8_t>(c.segments.size()), c.order),
                  c.result)
            << c.name;
        EXPECT_EQ(values, c.expected) << c.name;
    }
    // One valid value and one valid segment number; each call below spoils a single argument, so
    // that each refusal has one cause.
    float v = 1;
    uint8_t s = 0;
    EXPECT_FALSE(deinterleaveSegments(nullptr, 1, &s, 1, SegmentOrder::Consecutive));
    EXPECT_FALSE(deinterleaveSegments(&v, 1, nullptr, 1, SegmentOrder::Consecutive));
    EXPECT_FALSE(deinterleaveSegments(&v, 0, &s, 1, SegmentOrder::Consecutive));
    EXPECT_FALSE(deinterleaveSegments(&v, 1, &s, 0, SegmentOrder::Consecutive));
}

// Both models get the same blocks, {0, 1} for segment 1 and {2, 3} for segment 0. Interleaving
// puts segment 0 on the even positions, giving 2, 0, 3, 1, while the consecutive order swaps the
// blocks whole.
TEST(Deinterleave, TheFirstModelInterleavesAndTheOthersDoNot) {
    std::vector<float> values = {0, 1, 2, 3};
    const uint8_t segments[] = {1, 0};
    EXPECT_TRUE(createAccessoryProtocol(productCodeOf(ModelCode::Tavik))
                    ->deinterleave(values.data(), 4, segments, 2));
    EXPECT_EQ(values, (std::vector<float>{2, 0, 3, 1}));
    values = {0, 1, 2, 3};
    EXPECT_TRUE(createAccessoryProtocol(productCodeOf(ModelCode::TavikPro))
                    ->deinterleave(values.data(), 4, segments, 2));
    EXPECT_EQ(values, (std::vector<float>{2, 3, 0, 1}));
}

// 0xBB3D is the usual check value of CRC-16/ARC for these nine digits, so a changed polynomial,
// bit order or starting value fails here.
TEST(Crc16, CheckValueAndEmptyRange) {
    const std::string digits = "123456789";
    EXPECT_EQ(crc16(reinterpret_cast<const uint8_t*>(digits.data()), digits.size()), 0xBB3D);
    // An empty range is not read, so null is accepted, and the result is the starting value 0.
    EXPECT_EQ(crc16(nullptr, 0), 0);
}

TEST(ChallengeCipher, FixedVectorAndRoundTrip) {
    // Seventeen bytes leave one over after the last whole block. The fixed vector is needed beside
    // the round trip, which would still succeed if both directions changed in the same way.
    std::vector<uint8_t> bytes(17);
    std::iota(bytes.begin(), bytes.end(), 0);
    encipherBlocks(bytes.data(), bytes.size(), testSecrets());
    const std::vector<uint8_t> expected = {0x08, 0x27, 0x80, 0x7f, 0x0e, 0x81, 0xb6, 0x64, 0x02,
                                           0xdc, 0x25, 0x29, 0x29, 0x19, 0x04, 0xa8, 16};
    EXPECT_EQ(bytes, expected) << "the byte after the last whole block stays";
    decipherBlocks(bytes.data(), bytes.size(), testSecrets());
    std::vector<uint8_t> plain(17);
    std::iota(plain.begin(), plain.end(), 0);
    EXPECT_EQ(bytes, plain);
}

// Raw 0 calibrates to -120 dBm, and the spectrum function raises it to the floor of -110. Raw 100
// gives 100 * 0.5 - 120 = -70, above the floor and left alone. Power samples use the plain line
// and keep -120.
TEST(Calibration, SpectrumPointsNeverBelowTheFloorPowerSamplesUnbounded) {
    EXPECT_FLOAT_EQ(spectrumLevel(0, 0.5f, -120.0f, -110.0f), -110.0f);
    EXPECT_FLOAT_EQ(spectrumLevel(100, 0.5f, -120.0f, -110.0f), -70.0f);
    EXPECT_FLOAT_EQ(calibratedLevel(0, 0.5f, -120.0f), -120.0f);
}

}  // namespace
