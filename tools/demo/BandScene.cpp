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

namespace {

// The strongest reading of a timeline's bursts at point `i` of a sweep, in dBm (-200 none).
double strongestBurst(const BurstTimeline& timeline, const SweepPlan& sweep, size_t i, double strongest) {
    const double f = sweep.frequencyMHz[i];
    timeline.forEachOverlapping(sweep.timeS[i], sweep.dwellS, [&](const Burst& b) {
        double offset = f - b.centreMHz;
        if (std::fabs(offset) > b.shape.reachMHz(sweep.rbwMHz)) {
            return;
        }
        double db = b.levelDbm + b.shape.relativeDb(offset, sweep.rbwMHz);
        if (db + std::fabs(b.rippleDb) + 4 * b.scintillationDb <= strongest) {
            return;  // cannot beat what is already read
        }
        if (b.rippleDb != 0 && std::fabs(offset) < 0.5 * b.shape.widthMHz) {
            db += b.rippleDb * std::sin(6.283185307179586 * offset / b.ripplePeriodMHz + b.ripplePhase);
        }
        if (b.scintillationDb != 0) {
            uint64_t key = static_cast<uint64_t>(std::llround(b.start * 1e7));
            db += b.scintillationDb * gaussianHash(0x5C1, key, i);
        }
        strongest = std::max(strongest, db);
    });
    return strongest;
}

void addStrongest(double strongest, double& milliwatts) {
    if (strongest > -190) {
        milliwatts += dbmToMilliwatts(strongest);
    }
}

}  // namespace

void BurstEmitter::addTo(const SweepPlan& sweep, std::vector<double>& milliwatts) const {
    for (size_t i = 0; i < sweep.frequencyMHz.size(); ++i) {
        addStrongest(strongestBurst(timeline_, sweep, i, -200), milliwatts[i]);
    }
}

PiecewiseEmitter::PiecewiseEmitter(double period, double pieceS, Maker make)
    : period_(period),
      pieces_(std::max<int64_t>(1, std::llround(period / pieceS))),
      pieceS_(period / static_cast<double>(pieces_)),
      make_(std::move(make)) {}

std::shared_ptr<const PiecewiseEmitter::Piece> PiecewiseEmitter::piece(int64_t index) const {
    index = ((index % pieces_) + pieces_) % pieces_;
    for (const auto& kept : kept_) {
        if (kept->index == index) {
            return kept;
        }
    }
    auto made = std::make_shared<Piece>();
    made->index = index;
    made->timeline = BurstTimeline(period_);
    const double from = static_cast<double>(index) * pieceS_;
    make_(made->timeline, from, index + 1 == pieces_ ? period_ : from + pieceS_);
    made->latestEnd = from;
    for (const Burst& b : made->timeline.bursts()) {  // sorted once, here
        made->latestEnd = std::max(made->latestEnd, b.end);
    }
    constexpr size_t kKept = 4;
    if (kept_.size() < kKept) {
        kept_.push_back(made);
    } else {
        kept_[next_] = made;
        next_ = (next_ + 1) % kKept;
    }
    return made;
}

void PiecewiseEmitter::addTo(const SweepPlan& sweep, std::vector<double>& milliwatts) const {
    int64_t current = -1;
    std::shared_ptr<const Piece> before;
    std::shared_ptr<const Piece> here;
    std::shared_ptr<const Piece> after;
    for (size_t i = 0; i < sweep.frequencyMHz.size(); ++i) {
        const double t = wrapTime(sweep.timeS[i], period_);
        const int64_t index = std::min(pieces_ - 1, static_cast<int64_t>(std::floor(t / pieceS_)));
        if (index != current) {
            current = index;
            before = piece(index - 1);
            here = piece(index);
            after.reset();
        }
        // Bursts of the piece before may run on into this one; a dwell may reach the next.
        double strongest = -200;
        const double local = t - static_cast<double>(index) * pieceS_;
        if (local < before->latestEnd - (index == 0 ? period_ - pieceS_ : (index - 1) * pieceS_) - pieceS_) {
            strongest = strongestBurst(before->timeline, sweep, i, strongest);
        }
        strongest = strongestBurst(here->timeline, sweep, i, strongest);
        if (local + sweep.dwellS >= pieceS_) {
            if (!after) {
                after = piece(index + 1);
            }
            strongest = strongestBurst(after->timeline, sweep, i, strongest);
        }
        addStrongest(strongest, milliwatts[i]);
    }
}

BandScene::BandScene(double period, NoiseFloor noise, double startS)
    : period_(period), start_(startS), noise_(noise), drift_(noise.seed * 7919 + 1, period, 1, 6) {}

std::vector<double> BandScene::sweep(const SweepGeometry& geometry, int64_t index) const {
    // An accessory's sweeps do not start on an exact clock; the play of a mains cycle or so
    // keeps them from locking onto anything periodic, such as the firings of an oven.
    const double jitter = 0.021 * unitHash(noise_.seed ^ 0x717, static_cast<uint64_t>(index));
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
