#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/HardwareInfo.h"

class AccessoryProtocol;
class AppState;

// Makes whole measurements of the packets that carry them: gathers the segments
// of a power trace or of one band's sweep until the set is complete, thins the
// samples of the rolling strip to the time scale's step, and follows the power
// trigger.
//
// Not thread-safe: the session calls it with its mutex held.
class MeasurementAssembler {
  public:
    // One segment of a power trace, or of a sweep of the band in `slot`. When the
    // set holds every segment 0..count-1 once, `whole` receives its values in
    // sweep order and the set starts afresh (true). Segment 0 begins a new set,
    // dropping one that never completed; a segment out of range or already in the
    // set is dropped.
    bool gatherPowerSegment(int32_t count, uint8_t segment, const float* values, std::size_t n,
                            const AccessoryProtocol& protocol, std::vector<float>& whole);
    bool gatherSweepSegment(HardwareInfo::BandSlot slot, int32_t count, uint8_t segment, const float* values,
                            std::size_t n, const AccessoryProtocol& protocol, std::vector<float>& whole);

    // The samples the rolling strip keeps: one, then `step` skipped, the count
    // still to skip carried over to the next packet.
    std::vector<float> thinRollingSamples(const float* samples, std::size_t count, uint32_t step);
    // How many samples the rolling strip skips after each one it keeps, for the
    // current time scale; 0 where the scale tables give no step. Caller holds the
    // power-data lock (it reads the scale tables).
    static uint32_t rollingStep(const AppState& app);

    // Forgets every segment held and the rolling strip's skip count (new settings,
    // a connection change, a replay).
    void clear();
    // Segments held towards a set, and samples still to skip: for tests and diagnostics.
    std::size_t powerSegmentsHeld() const { return power_.order.size(); }
    std::size_t sweepSegmentsHeld(HardwareInfo::BandSlot slot) const { return sweeps_[slot].order.size(); }
    uint32_t rollingSkipCount() const { return rollingSkip_; }

    // The trigger status a power trace gives at `now`: 0 triggered, 1 automatic (no
    // trigger for 10 s, or a clock that went back), 2 uncertain (none for 2 s);
    // nothing when a trigger came less than 2 s ago. A triggered trace is the new
    // last trigger.
    std::optional<int32_t> triggerStatus(bool triggered, int64_t now);
    // New settings count as a trigger: the status starts uncertain, not automatic.
    void noteTrigger(int64_t now) { lastTriggerMs_ = now; }

  private:
    struct SegmentSet {
        std::vector<float> values;   // in arrival order
        std::vector<uint8_t> order;  // the segment numbers they came in
    };
    static bool gather(SegmentSet& set, int32_t count, uint8_t segment, const float* values, std::size_t n,
                       const AccessoryProtocol& protocol, std::vector<float>& whole);

    SegmentSet power_;
    std::array<SegmentSet, 3> sweeps_;  // by HardwareInfo::BandSlot
    uint32_t rollingSkip_ = 0;
    int64_t lastTriggerMs_ = 0;  // wall-clock milliseconds; 0 never
};
