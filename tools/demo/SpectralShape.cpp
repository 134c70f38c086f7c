#include "demo/SpectralShape.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

// A bell of full width at half maximum `fwhm`, with the slow skirts of a real
// modulation (phase noise and key clicks) 35 dB down.
double bellDb(double x, double fwhm) {
    double r = x / fwhm;
    double core = -12.041 * r * r;  // -3 dB at half the FWHM
    double skirt = -35.0 - 30.0 * std::log10(1.0 + std::fabs(r));
    return std::max(core, skirt);
}

// Linear interpolation in dB between the corner points of a mask.
double maskDb(double x, const double* at, const double* db, int n) {
    if (x <= at[0]) {
        return db[0];
    }
    for (int i = 1; i < n; ++i) {
        if (x <= at[i]) {
            double f = (x - at[i - 1]) / (at[i] - at[i - 1]);
            return db[i - 1] + f * (db[i] - db[i - 1]);
        }
    }
    return db[n - 1];
}

}  // namespace

double SpectralShape::relativeDb(double offsetMHz, double rbwMHz) const {
    const double x = std::fabs(offsetMHz);
    const double w = widthMHz;
    switch (kind) {
        case ShapeKind::Gaussian:
            return bellDb(x, std::hypot(w, rbwMHz));
        case ShapeKind::FlatTop: {
            if (w < 1.5 * rbwMHz) {
                return bellDb(x, std::hypot(w, rbwMHz));
            }
            const double half = w / 2;
            const double edge = std::max(0.08 * w, rbwMHz);
            if (x <= half - edge / 2) {
                return 0;
            }
            if (x <= half + edge / 2) {
                double f = (x - (half - edge / 2)) / edge;
                return -30.0 * (0.5 - 0.5 * std::cos(kPi * f));
            }
            return std::max(-30.0 - 25.0 * (x - half - edge / 2) / w, -80.0);
        }
        case ShapeKind::Ofdm: {
            // Occupied band 0.83 of the channel (52 of 64 subcarriers), then the shoulders
            // of a good transmitter: well inside the 802.11 mask.
            const double at[] = {0.40 * w, 0.44 * w, 0.50 * w, 0.56 * w, 1.0 * w, 1.5 * w, 2.5 * w};
            const double db[] = {0.0, -1.5, -18.0, -27.0, -36.0, -46.0, -80.0};
            double soft = std::max(rbwMHz - 0.1 * w, 0.0);  // a wide RBW rounds the shoulders
            return maskDb(std::max(0.0, x - soft / 2), at, db, 7);
        }
        case ShapeKind::Dsss: {
            // sinc^2 main lobe to the first null at the chip rate; the transmit filter
            // keeps the sidelobes some 30 dB down and falling.
            double r = x / w;
            if (r < 0.92) {
                double s = r < 1e-9 ? 1.0 : std::sin(kPi * r) / (kPi * r);
                return std::max(10.0 * std::log10(s * s + 1e-9), -30.0);
            }
            return std::max(-30.0 - 30.0 * (r - 0.92), -80.0);
        }
    }
    return -80;
}

double SpectralShape::reachMHz(double rbwMHz) const {
    switch (kind) {
        case ShapeKind::Gaussian:
            return 40.0 * std::hypot(widthMHz, rbwMHz);
        case ShapeKind::FlatTop:
            return widthMHz < 1.5 * rbwMHz ? 40.0 * std::hypot(widthMHz, rbwMHz) : 2.6 * widthMHz;
        case ShapeKind::Ofdm:
            return 2.5 * widthMHz + rbwMHz;
        case ShapeKind::Dsss:
            return 2.6 * widthMHz;
    }
    return 0;
}
