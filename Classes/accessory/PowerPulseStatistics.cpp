/*
 * A first pass over the trace finds its extremes and sums; the 10 %, 50 % and 90 % levels derived
 * from them drive a second pass that tracks edges, mid-level segments and one pulse period side by
 * side. The second pass depends on the finished extremes, so the two cannot be merged. Sample
 * counts become times only at the end, by multiplying with the sample period.
 */
#include "accessory/PowerPulseStatistics.h"

#include <cmath>
#include <limits>

#include "core/Formatting.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Mean power of a run of samples, in mW, back to dBm.
float meanPowerLevel(double sumMilliwatts, std::size_t count) {
    // Both callers make sure that count is not zero. Samples of 0 and -40 dBm average to about 0.5
    // mW, so the result is near -3 dBm, not -20.
    return linearToDb(static_cast<float>(sumMilliwatts / static_cast<double>(count)));
}

}  // namespace

void computePulseStatistics(PowerMeasurements* measurements, const float* samples, std::size_t count,
                            float samplePeriod) {
    // Written as a negated comparison so that a NaN period is refused as well.
    if (measurements == nullptr || samples == nullptr || count == 0 || !(samplePeriod > 0.0f)) {
        return;
    }
    PowerMeasurements& m = *measurements;
    auto set = [&m](PowerMeasurement id, float value) { powerMeasurement(m, id) = value; };

    // Whole-trace levels. A NaN sample joins the sums (the mean of a trace with a
    // hole is unknown) but never becomes the minimum or maximum.
    float low = std::numeric_limits<float>::infinity();
    float high = -std::numeric_limits<float>::infinity();
    double sum = 0.0;
    double sumMilliwatts = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const float v = samples[i];
        if (v < low) {
            low = v;
        }
        if (v > high) {
            high = v;
        }
        sum += v;
        sumMilliwatts += dbToLinear(v);
    }
    if (low > high) {  // no sample was a number
        low = kNaN;
        high = kNaN;
    }
    // For a trace between -40 and 0 dBm the range is 40, mid is -20, lo is -36 and hi is -4. A
    // flat trace has all three levels equal, so no edge or crossing is found and the results that
    // need one become NaN.
    const float range = std::fabs(high - low);
    const float mid = (high + low) * 0.5f;
    const float lo = low + 0.1f * range;
    const float hi = low + 0.9f * range;
    set(PowerMeasurement::Min, low);
    set(PowerMeasurement::Max, high);
    set(PowerMeasurement::PeakToPeak, range);
    set(PowerMeasurement::Mean, static_cast<float>(sum / static_cast<double>(count)));
    set(PowerMeasurement::Rms, meanPowerLevel(sumMilliwatts, count));

    // Rising edge from lo to hi and falling edge from hi to lo, each measured once.
    bool riseStarted = false, riseDone = false, fallStarted = false, fallDone = false;
    std::size_t riseStart = 0, riseEnd = 0, fallStart = 0, fallEnd = 0;
    // Mid-level segments: every odd-numbered crossing closes the running one.
    double segmentSum = samples[0];
    // The first sample is counted here because the loop below starts at index 1, where a previous
    // sample exists.
    double segmentMilliwatts = dbToLinear(samples[0]);
    std::size_t segmentCount = 1;
    std::size_t crossings = 0;
    std::size_t segments = 0;
    double segmentMeans = 0.0;
    double segmentMilliwattMeans = 0.0;
    // One period from the first upward crossing to the next: c samples, b of them above mid.
    bool counting = false, periodComplete = false;
    std::size_t c = 0, b = 0;

    for (std::size_t i = 1; i < count; ++i) {
        const float prev = samples[i - 1];
        const float cur = samples[i];

        // The trace must first be seen below lo, so one that begins inside a pulse waits for the
        // next rise. The end is looked for only from the following sample on, which makes a
        // measured rise at least one sample period long.
        if (!riseStarted) {
            if (prev < lo && cur >= lo) {
                riseStarted = true;
                riseStart = i;
            }
        } else if (!riseDone && cur >= hi) {
            riseDone = true;
            riseEnd = i;
        }
        // Tracked independently of the rise, so the falling edge may come first in the trace.
        if (!fallStarted) {
            if (prev > hi && cur <= hi) {
                fallStarted = true;
                fallStart = i;
            }
        } else if (!fallDone && cur <= lo) {
            fallDone = true;
            fallEnd = i;
        }

        segmentSum += cur;
        segmentMilliwatts += dbToLinear(cur);
        ++segmentCount;
        // A sample exactly at mid counts as below it, in agreement with the strict comparisons
        // further down.
        const bool crossed = (mid >= prev) != (mid >= cur);
        if (crossed) {
            ++crossings;
            // Skipping even crossings makes a segment after the first span a whole cycle. For -40,
            // -40, 0, 0, -40, -40, 0 the crossings are at 2, 4 and 6, and segments of 3 and 4
            // samples close at 2 and 6. The crossing sample belongs to the segment it closes, and
            // samples after the last odd crossing are left out.
            if (crossings % 2 == 1) {
                segmentMeans += segmentSum / static_cast<double>(segmentCount);
                segmentMilliwattMeans += segmentMilliwatts / static_cast<double>(segmentCount);
                ++segments;
                segmentSum = 0.0;
                segmentMilliwatts = 0.0;
                segmentCount = 0;
            }
        }

        const bool upward = crossed && cur > mid;
        if (!periodComplete) {
            // The sample of the second upward crossing belongs to the next period and is not
            // counted. In the same seven samples the period runs from index 2 to 5, giving c = 4,
            // b = 2 and a duty cycle of 50 %.
            if (counting && upward) {
                counting = false;
                periodComplete = true;
            } else if (counting || upward) {
                counting = true;
                ++c;
                if (cur > mid) {
                    ++b;
                }
            }
        }
    }

    const float dt = samplePeriod;
    if (periodComplete) {
        set(PowerMeasurement::Period, static_cast<float>(c) * dt);
        set(PowerMeasurement::Frequency, 1.0f / (static_cast<float>(c) * dt));
    } else {
        set(PowerMeasurement::Period, kNaN);
        set(PowerMeasurement::Frequency, kNaN);
    }
    // Without a second upward crossing, c and b cover the stretch from the first one to the end of
    // the trace; duty cycles and widths are then given although Period and Frequency are NaN.
    if (c != 0) {
        const float ratio = static_cast<float>(b) / static_cast<float>(c);
        set(PowerMeasurement::PosDutyCycle, 100.0f * ratio);
        set(PowerMeasurement::NegDutyCycle, 100.0f * (1.0f - ratio));
        set(PowerMeasurement::PosPulseWidth, static_cast<float>(b) * dt);
        set(PowerMeasurement::NegPulseWidth, static_cast<float>(c - b) * dt);
    } else {
        set(PowerMeasurement::PosDutyCycle, kNaN);
        set(PowerMeasurement::NegDutyCycle, kNaN);
        set(PowerMeasurement::PosPulseWidth, kNaN);
        set(PowerMeasurement::NegPulseWidth, kNaN);
    }
    // Each segment weighs the same whatever its length, as these are means of segment means.
    if (segments != 0) {
        const double k = static_cast<double>(segments);
        set(PowerMeasurement::CycleMean, static_cast<float>(segmentMeans / k));
        set(PowerMeasurement::CycleRms, meanPowerLevel(segmentMilliwattMeans, segments));
    } else {
        set(PowerMeasurement::CycleMean, kNaN);
        set(PowerMeasurement::CycleRms, kNaN);
    }
    set(PowerMeasurement::RiseTime, riseDone ? static_cast<float>(riseEnd - riseStart) * dt : kNaN);
    set(PowerMeasurement::FallTime, fallDone ? static_cast<float>(fallEnd - fallStart) * dt : kNaN);
}
