#pragma once

#include <cstddef>
#include <cstdint>

class AccessPoint;
class AppState;

// Grades the Wi-Fi networks of the selected band: how busy each network's span
// is over the newest stored sweeps, how strong the network is, and how much the
// other networks of the band interfere with it on the same or an overlapping
// channel, folded into a percentage. For the networks of the utilisation table's
// optimisation section it also searches the band for a better channel and keeps
// the latest recommendations in the record's channel history.
//
// Everything here works on AppState alone. The caller holds
// AppState::measurementDataLock and then AppState::accessPointListLock for the
// whole call; nothing here takes a lock.
//
// A network whose level is not above the band's minimum has no usable level: it
// is left "not graded" (isGraded false, grade 0), weighs nothing on the others
// and gets no recommendation. Grades are always within 0 to 100.
class ChannelUtilization {
  public:
    // What the per-channel evaluations answer when they cannot grade.
    static constexpr float kNotGradable = -10000.0f;
    // A pass needs this many stored sweeps and sums over the newest of them.
    static constexpr std::size_t kSweepsPerPass = 100;
    // Calls that skip the pass before an unforced call runs it again.
    static constexpr uint8_t kCallsBetweenPasses = 100;

    // One grading pass over AppState::accessPoints for SpectrumSettings::band
    // (0 2.4 GHz, 1 5 GHz; any other band does nothing).
    static void computeChannelUtilization(AppState& state, bool force);
    static void gradeAccessPoints2p4GHz(AppState& state, bool force);
    static void gradeAccessPoints5GHz(AppState& state, bool force);

    // The grade a 2.4 GHz network would have with another primary channel, or
    // kNotGradable. Changes no record.
    static float gradeOnChannel2p4GHz(const AppState& state, const AccessPoint* ap, uint16_t channel);
    // The grade a 5 GHz network would have on another primary channel and centre
    // segments (above 255 counts as none), interference counted as free, or
    // kNotGradable. Changes no record.
    static float gradeOnChannel5GHz(const AppState& state, const AccessPoint* ap, uint16_t channel,
                                    uint16_t segment1, uint16_t segment2);

    // The network's BSSID is in the optimisation section (free all-zero slots
    // match nothing).
    static bool isOptimizationAccessPoint(const AppState& state, const AccessPoint& ap);
};
