/*
 * Segments of a power trace and of each band's sweep pass through one routine, which appends them
 * as they arrive and, once enough distinct ones are held, has the protocol put the joined values
 * in order. The rolling strip combines a step worked out from the scale tables with a skip count
 * that lives across packets. The last trigger time is separate state, which clear() leaves alone.
 */
#include "accessory/MeasurementAssembler.h"

#include <algorithm>
#include <cmath>

#include "accessory/AccessoryModel.h"
#include "accessory/AccessoryProtocol.h"
#include "core/AppState.h"

namespace {

// Milliseconds without a triggered trace after which the trigger reads as
// automatic, and as uncertain.
constexpr int64_t kAutoTriggerMs = 10000;
constexpr int64_t kUncertainTriggerMs = 2000;
// A decimation step beyond this means a broken scale table, not a real ratio.
constexpr double kMaxDecimationStep = 1e6;

}  // namespace

bool MeasurementAssembler::gather(SegmentSet& set, int32_t count, uint8_t segment, const float* values,
                                  std::size_t n, const AccessoryProtocol& protocol,
                                  std::vector<float>& whole) {
    // Because segment 0 restarts a set that holds anything, the duplicate check below can only
    // reject non-zero segments.
    if (segment == 0 && !set.order.empty()) {
        set.values.clear();
        set.order.clear();
    }
    // A zero or negative count fails here too, since no segment number is below it. The limit of
    // 255 lets the set's size fit the uint8_t handed to deinterleave; 256 would become 0.
    if (count > 255 || segment >= count) {
        return false;
    }
    if (std::find(set.order.begin(), set.order.end(), segment) != set.order.end()) {
        return false;
    }
    set.order.push_back(segment);
    set.values.insert(set.values.end(), values, values + n);
    if (set.order.size() < static_cast<std::size_t>(count)) {
        return false;
    }
    // The swap hands over the joined values without a copy and leaves the caller's old storage in
    // the set for reuse. The set is emptied even when deinterleave fails, so the next segment
    // starts afresh.
    whole.swap(set.values);
    set.values.clear();
    const bool ordered = protocol.deinterleave(whole.data(), static_cast<uint32_t>(whole.size()),
                                               set.order.data(), static_cast<uint8_t>(set.order.size()));
    set.order.clear();
    return ordered;
}

bool MeasurementAssembler::gatherPowerSegment(int32_t count, uint8_t segment, const float* values,
                                              std::size_t n, const AccessoryProtocol& protocol,
                                              std::vector<float>& whole) {
    return gather(power_, count, segment, values, n, protocol, whole);
}

bool MeasurementAssembler::gatherSweepSegment(HardwareInfo::BandSlot slot, int32_t count, uint8_t segment,
                                              const float* values, std::size_t n,
                                              const AccessoryProtocol& protocol, std::vector<float>& whole) {
    return gather(sweeps_[slot], count, segment, values, n, protocol, whole);
}

std::vector<float> MeasurementAssembler::thinRollingSamples(const float* samples, std::size_t count,
                                                            uint32_t step) {
    std::vector<float> kept;
    for (std::size_t i = 0; i < count; ++i) {
        // With step 2 and seven samples, indexes 0, 3 and 6 are kept and a skip of 2 is left for
        // the next packet.
        if (rollingSkip_ > 0) {
            --rollingSkip_;
            continue;
        }
        kept.push_back(samples[i]);
        rollingSkip_ = step;
    }
    return kept;
}

uint32_t MeasurementAssembler::rollingStep(const AppState& app) {
    const HardwareInfo& hw = app.hardwareInfo;
    const std::vector<float>& scales = hw.timeScales;
    const int32_t base = hw.rollingBaseScaleIndex;
    if (base < 0) {
        return 0;
    }
    const ModelLayout* layout = modelLayout(hw.product);
    const bool ownScale = layout != nullptr && layout->rollingAgainstRollingScale;
    const int32_t index = ownScale ? static_cast<int32_t>(hw.rollingScaleIndex) : base;
    // The negated comparison refuses a NaN scale along with zero and negative ones before it is
    // divided by.
    if (index < 0 || static_cast<std::size_t>(index) >= scales.size() || !(scales[index] > 0.0f)) {
        return 0;
    }
    double step =
        std::floor(static_cast<double>(app.currentTimeScale()) / static_cast<double>(scales[index]));
    // NaN fails the first test, and the upper bound keeps the cast to uint32_t in range even after
    // the doubling below.
    if (!(step >= 0.0) || step > kMaxDecimationStep) {
        return 0;
    }
    if (ownScale && app.powerSettings.timeScaleIndex == index - 1) {
        step *= 2.0;
    }
    return static_cast<uint32_t>(step);
}

void MeasurementAssembler::clear() {
    // Cleared, not freed: the next set needs the same room.
    for (SegmentSet* set : {&power_, &sweeps_[0], &sweeps_[1], &sweeps_[2]}) {
        set->values.clear();
        set->order.clear();
    }
    rollingSkip_ = 0;
}

std::optional<int32_t> MeasurementAssembler::triggerStatus(bool triggered, int64_t now) {
    if (triggered) {
        lastTriggerMs_ = now;
        return 0;
    }
    const int64_t sinceTrigger = now - lastTriggerMs_;
    // After a trigger at 5000, 6500 gives no status, 7000 uncertain and 15000 automatic. The
    // longer limit is tested first, since the shorter one would also match.
    if (sinceTrigger < 0 || sinceTrigger >= kAutoTriggerMs) {
        return 1;
    }
    if (sinceTrigger >= kUncertainTriggerMs) {
        return 2;
    }
    return std::nullopt;
}
