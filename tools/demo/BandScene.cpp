#include "demo/BandScene.h"

#include <cmath>

SweepPlan SweepGeometry::plan(double sweepStart) const {
    SweepPlan plan;
    plan.frequencyMHz.resize(static_cast<size_t>(points));
    plan.timeS.resize(static_cast<size_t>(points));
    plan.dwellS = sweepSeconds / points;
    // The receiver's filter is a little wider than the point spacing, so that a narrow
    // carrier between two points still shows.
    plan.rbwMHz = stepMHz * 1.2;
    const int n = std::max(1, segments);
    const int perSegment = (points + n - 1) / n;
    for (int i = 0; i < points; ++i) {
        plan.frequencyMHz[static_cast<size_t>(i)] = frequencyOf(i);
        double slot;
        if (interleaved && n > 1) {
            slot = static_cast<double>((i % n) * perSegment + i / n);
        } else {
            slot = static_cast<double>(i);
        }
        plan.timeS[static_cast<size_t>(i)] = sweepStart + slot * plan.dwellS;
    }
    return plan;
}

void BurstEmitter::addTo(const SweepPlan& sweep, std::vector<double>& milliwatts) const {
    for (size_t i = 0; i < sweep.frequencyMHz.size(); ++i) {
        const double f = sweep.frequencyMHz[i];
        double strongest = -200;
        timeline_.forEachOverlapping(sweep.timeS[i], sweep.dwellS, [&](const Burst& b) {
            double offset = f - b.centreMHz;
            if (std::fabs(offset) > b.shape.reachMHz(sweep.rbwMHz)) {
                return;
            }
            double db = b.levelDbm + b.shape.relativeDb(offset, sweep.rbwMHz);
            if (b.rippleDb != 0 && std::fabs(offset) < 0.5 * b.shape.widthMHz) {
                db += b.rippleDb * std::sin(6.283185307179586 * offset / b.ripplePeriodMHz + b.ripplePhase);
            }
            if (b.scintillationDb != 0) {
                uint64_t key = static_cast<uint64_t>(std::llround(b.start * 1e7));
                db += b.scintillationDb * gaussianHash(0x5C1, key, i);
            }
            strongest = std::max(strongest, db);
        });
        if (strongest > -190) {
            milliwatts[i] += dbmToMilliwatts(strongest);
        }
    }
}

BandScene::BandScene(double period, NoiseFloor noise, double startS)
    : period_(period), start_(startS), noise_(noise), drift_(noise.seed * 7919 + 1, period, 1, 6) {}

std::vector<double> BandScene::sweep(const SweepGeometry& geometry, int64_t index) const {
    // An accessory's sweeps do not start on an exact clock; a few milliseconds of play keep
    // them from locking onto anything periodic, such as the mains cycle of an oven.
    const double jitter = 0.006 * unitHash(noise_.seed ^ 0x717, static_cast<uint64_t>(index));
    const double start =
        wrapTime(start_ + static_cast<double>(index) * geometry.sweepSeconds + jitter, period_);
    SweepPlan plan = geometry.plan(start);
    std::vector<double> mw(plan.frequencyMHz.size(), 0.0);
    for (const auto& emitter : emitters_) {
        emitter->addTo(plan, mw);
    }
    const double span = geometry.stepMHz * geometry.points;
    const double drift = noise_.driftDb * drift_.at(start);
    // The sweep number keys the noise by the loop's own sweep count, so that the noise of
    // the first sweep after the loop is a fresh draw like any other.
    const uint64_t sweepKey = static_cast<uint64_t>(index);
    std::vector<double> dbm(mw.size());
    for (size_t i = 0; i < mw.size(); ++i) {
        double x = (plan.frequencyMHz[i] - geometry.startMHz) / span;
        double ripple = noise_.rippleDb *
                        (0.6 * std::sin(6.2832 * 1.3 * x + 0.7) + 0.4 * std::sin(6.2832 * 3.1 * x + 2.1));
        // A log-detected noise reading is skewed a little upwards.
        double g = gaussianHash(noise_.seed, sweepKey, i);
        double spread = noise_.spreadDb * (g > 0 ? g * 1.25 : g * 0.8);
        double floorDbm = noise_.levelDbm + ripple + drift + spread;
        dbm[i] = milliwattsToDbm(mw[i] + dbmToMilliwatts(floorDbm));
    }
    return dbm;
}
