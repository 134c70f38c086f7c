/*
 * Turns measured levels, APP_STATE ids and access points into the bytes kept in history events,
 * and turns levels and access points back. A sweep's band code picks a calibration twice:
 * recordingCalibration supplies the pair it is encoded with, storedCalibration the pair it is
 * decoded with, so both must hold the same values for a level to survive the trip. The access
 * point encoder and decoder share fixed byte offsets and must change together. No state is kept
 * between calls.
 */
#include "core/HistoryEncoding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/AccessPoint.h"
#include "core/ByteOrder.h"
#include "core/HardwareInfo.h"

namespace {

constexpr uint8_t kUnknownCode = 255;

// Inverse of widthOfCode for the listed widths. Any other width, 320 for example, becomes 255 and
// reads back as -1.
uint8_t widthCode(int32_t widthMHz) {
    switch (widthMHz) {
        case 10:
            return 0;
        case 20:
            return 1;
        case 40:
            return 2;
        case 80:
            return 3;
        case 160:
            return 4;
        default:
            return kUnknownCode;
    }
}

// The order of the table must match the codes in widthCode, since recorded files hold the codes
// and not the widths.
int32_t widthOfCode(uint8_t code) {
    static const int32_t kWidths[] = {10, 20, 40, 80, 160};
    return code < 5 ? kWidths[code] : -1;
}

// -1 (unknown) is stored as its low byte, 255, like any value outside the known range.
uint8_t codeInRange(int32_t value, int32_t highest) {
    return (value >= -1 && value <= highest) ? static_cast<uint8_t>(value) : kUnknownCode;
}

}  // namespace

uint8_t historyBandCode(int32_t band, uint8_t subGHzRegion) {
    if (band == 1) {
        return 1;
    }
    if (band == 2) {
        // Region 0 gives code 2 and region 7 gives 9, the highest code that has a calibration.
        return subGHzRegion <= 7 ? static_cast<uint8_t>(subGHzRegion + 2) : 0;
    }
    return 0;
}

LevelCalibration recordingCalibration(const HardwareInfo& info, uint8_t bandCode) {
    const Calibration* pair = nullptr;
    if (bandCode == 0) {
        pair = &info.calib2p4GHz;
    } else if (bandCode == 1) {
        pair = &info.calib5GHz;
    } else if (bandCode <= 9) {
        // Codes 2 to 9 share one pair here, while storedCalibration splits them into three column
        // groups.
        pair = &info.calibSubGHz;
    }
    if (pair == nullptr) {
        return LevelCalibration{};
    }
    return LevelCalibration{pair->multiplier, pair->offset};
}

// A group stored as NULL reads back as zeros, so every byte of such a sweep then decodes to 0.
LevelCalibration storedCalibration(const HardwareInfoRow& row, uint8_t bandCode) {
    if (bandCode == 0) {
        return {row.calib_2p4GHz_multiplier, row.calib_2p4GHz_offset};
    }
    if (bandCode == 1) {
        return {row.calib_5GHz_multiplier, row.calib_5GHz_offset};
    }
    if (bandCode <= 7) {
        return {row.calib_900MHz_multiplier, row.calib_900MHz_offset};
    }
    if (bandCode == 8) {
        return {row.calib_315MHz_multiplier, row.calib_315MHz_offset};
    }
    if (bandCode == 9) {
        return {row.calib_433MHz_multiplier, row.calib_433MHz_offset};
    }
    return LevelCalibration{};
}

// With multiplier 0.5 and offset -100, a level of -70.2 gives 59.6, is stored as 60 and decodes to
// -70.
uint8_t encodeLevel(float value, LevelCalibration calibration) {
    if (!std::isfinite(value) || !std::isfinite(calibration.multiplier) ||
        !std::isfinite(calibration.offset) || calibration.multiplier == 0.0f) {
        return 0;
    }
    float q = (value - calibration.offset) / calibration.multiplier;
    // Finite inputs can still overflow to infinity; the comparisons below hold that to the ends, and
    // only a value inside 0..255 reaches the integer conversion.
    float rounded = std::round(q);
    if (!(rounded > 0.0f)) {
        return 0;
    }
    if (rounded >= 255.0f) {
        return 255;
    }
    return static_cast<uint8_t>(rounded);
}

void encodeLevels(const float* values, size_t count, LevelCalibration calibration, uint8_t* out) {
    // Same result as encodeLevel gives for such a calibration. Testing it here lets the block loop
    // below check only the levels.
    if (!std::isfinite(calibration.multiplier) || !std::isfinite(calibration.offset) ||
        calibration.multiplier == 0.0f) {
        std::fill(out, out + count, uint8_t{0});
        return;
    }
    size_t i = 0;
#if defined(__SSE2__)
    // Four points at a time: the history encodes every sweep, and one point at a time this cost
    // more than the database's insert of the row. A non-finite level and anything that rounds
    // below 1 give 0; from 254.5 on, 255. In between, q less its integer part is exact, so adding
    // one from a half up rounds as std::round does in encodeLevel, which the rest goes through.
    const __m128 offsets = _mm_set1_ps(calibration.offset);
    const __m128 multipliers = _mm_set1_ps(calibration.multiplier);
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 topStart = _mm_set1_ps(254.5f);
    const __m128 largest = _mm_set1_ps(std::numeric_limits<float>::max());
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128i strongest = _mm_set1_epi32(255);
    // Full blocks only: for a count of 10, two blocks cover 0 to 7 and the loop at the end takes 8
    // and 9.
    for (; i + 4 <= count; i += 4) {
        const __m128 value = _mm_loadu_ps(values + i);
        const __m128 q = _mm_div_ps(_mm_sub_ps(value, offsets), multipliers);
        // Comparisons with a NaN are false, so a NaN level or step gives 0.
        const __m128 finite = _mm_cmple_ps(_mm_and_ps(value, magnitude), largest);
        // Lanes outside this mask end as code 0, because a quotient below 0.5 rounds to 0 or less.
        const __m128 kept = _mm_and_ps(finite, _mm_cmpge_ps(q, half));
        const __m128 top = _mm_and_ps(kept, _mm_cmpge_ps(q, topStart));
        // Lanes that are dropped or already at the top become 0.0, so the integer conversion never
        // meets an infinity or a value too large for it.
        const __m128 inside = _mm_and_ps(q, _mm_andnot_ps(top, kept));
        // Truncates and then adds the half step by hand: the rounding conversion would by default
        // take 2.5 to the even 2, where std::round gives 3.
        const __m128i whole = _mm_cvttps_epi32(inside);
        const __m128 up = _mm_cmpge_ps(_mm_sub_ps(inside, _mm_cvtepi32_ps(whole)), half);
        const __m128i rounded = _mm_sub_epi32(whole, _mm_castps_si128(up));  // a true lane is -1
        const __m128i topMask = _mm_castps_si128(top);
        const __m128i codes =
            _mm_or_si128(_mm_andnot_si128(topMask, rounded), _mm_and_si128(topMask, strongest));
        // Codes lie in 0..255, so neither saturating pack alters them; the low four bytes are the
        // four results in order.
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(codes, codes), _mm_setzero_si128());
        const int32_t four = _mm_cvtsi128_si32(bytes);
        // A copy instead of a pointer cast, since out + i need not be aligned for a 32-bit store.
        std::memcpy(out + i, &four, 4);
    }
#endif
    // Takes the last values that do not fill a block, or the whole array when SSE2 is not
    // available.
    for (; i < count; ++i) {
        out[i] = encodeLevel(values[i], calibration);
    }
}

// Code 0 decodes to the offset, so levels that were held at the bottom or not finite can't be told
// apart afterwards.
float decodeLevel(uint8_t code, LevelCalibration calibration) {
    return static_cast<float>(code) * calibration.multiplier + calibration.offset;
}

// The cast keeps the two's complement bits, so -1 becomes eight FF bytes.
std::vector<uint8_t> encodeAppStateId(int64_t id) {
    std::vector<uint8_t> data(8);
    putU64BE(data.data(), static_cast<uint64_t>(id));
    return data;
}

// The caller provides kAccessPointRecordSize writable bytes at record.
void encodeAccessPointRecord(const AccessPoint& point, uint8_t* record) {
    // Leaves zeros behind an SSID that is shorter than its field.
    std::memset(record, 0, kAccessPointRecordSize);
    std::memcpy(record, point.bssid.data(), 6);
    record[6] = static_cast<uint8_t>(point.networkType);
    // The SSID field runs from byte 8 to 39, so kMaxSsidLength must not exceed 32 or the text
    // would run into the band byte.
    size_t ssidLength = std::min<size_t>(point.ssidLength, AccessPoint::kMaxSsidLength);
    record[7] = static_cast<uint8_t>(ssidLength);
    std::memcpy(record + 8, point.ssid.data(), ssidLength);
    record[40] = static_cast<uint8_t>(point.band);
    record[41] = point.protocols;
    record[42] = widthCode(point.channelWidth);
    record[43] = static_cast<uint8_t>(point.secondaryChannel);
    // Width, security and cipher have 255 as their unknown code; the single bytes around them are
    // stored as they are.
    record[44] = codeInRange(point.security, 4);
    record[45] = codeInRange(point.cipher, 3);
    putU16BE(record + 46, point.channel);
    putU32BE(record + 48, point.reserved);
    putU32BE(record + 52, point.channelSegment1);
    putU32BE(record + 56, point.channelSegment2);
    putU32BE(record + 60, point.maxDataRate);
    putF32BE(record + 64, point.rssi);
}

std::vector<uint8_t> encodeAccessPoints(const std::vector<std::unique_ptr<AccessPoint>>& list) {
    // Sizes the buffer exactly; the loop below must skip the same null entries or it would write
    // past the end.
    size_t count = static_cast<size_t>(std::count_if(
        list.begin(), list.end(), [](const std::unique_ptr<AccessPoint>& p) { return p != nullptr; }));
    std::vector<uint8_t> data(kAccessPointHeaderSize + kAccessPointRecordSize * count, 0);
    data[0] = 0x00;
    data[1] = 0x01;
    // A list longer than the 16-bit count can say keeps all its records; the count wraps.
    putU16BE(data.data() + 2, static_cast<uint16_t>(count));
    uint8_t* record = data.data() + kAccessPointHeaderSize;
    for (const auto& point : list) {
        if (point != nullptr) {
            encodeAccessPointRecord(*point, record);
            record += kAccessPointRecordSize;
        }
    }
    return data;
}

void decodeAccessPointData(const std::vector<uint8_t>& data, std::vector<std::unique_ptr<AccessPoint>>& out) {
    // The size test comes first, so the header bytes are read only when they exist.
    if (data.size() < kAccessPointHeaderSize || data[0] != 0x00 || data[1] != 0x01) {
        return;
    }
    size_t count = getU16BE(data.data() + 2);
    // All or nothing: a count of 2 needs 4 + 2 * 68 = 140 bytes, and with 139 not even the first
    // record is added.
    if (count == 0 || data.size() < kAccessPointHeaderSize + kAccessPointRecordSize * count) {
        return;
    }
    const uint8_t* record = data.data() + kAccessPointHeaderSize;
    for (size_t i = 0; i < count; ++i, record += kAccessPointRecordSize) {
        auto point = std::make_unique<AccessPoint>();
        std::memcpy(point->bssid.data(), record, 6);
        point->networkType = record[6];
        // The stored length may be any byte value, so it is limited before it sizes the copy.
        point->ssidLength = std::min<uint8_t>(record[7], AccessPoint::kMaxSsidLength);
        std::memcpy(point->ssid.data(), record + 8, point->ssidLength);
        point->band = record[40];
        point->protocols = record[41];
        point->channelWidth = widthOfCode(record[42]);
        point->secondaryChannel = record[43];
        // Limits match those given to codeInRange when encoding (4 here, 3 for the cipher);
        // raising one side alone would turn new values into -1.
        point->security = record[44] < 5 ? record[44] : -1;
        point->cipher = record[45] < 4 ? record[45] : -1;
        point->channel = getU16BE(record + 46);
        point->reserved = getU32BE(record + 48);
        point->channelSegment1 = getU32BE(record + 52);
        point->channelSegment2 = getU32BE(record + 56);
        point->maxDataRate = getU32BE(record + 60);
        point->rssi = getF32BE(record + 64);
        out.push_back(std::move(point));
    }
}
