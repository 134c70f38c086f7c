/*
 * Fits a natural cubic spline by solving for second derivatives along the chord length and turning
 * them into one cubic in y for each segment. The chords fill a tridiagonal system, which is
 * eliminated downward and solved upward; the result is then rescaled so that each segment runs
 * from 0 to 1. The work arrays end the process when their allocation fails, so the fit needs no
 * error path.
 */
#include "display/ParametricSpline.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

void numericalFatalError(const char* message) {
    std::fprintf(stderr, "Numerical routines run-time error...\n");
    std::fprintf(stderr, "%s\n", message);
    std::fprintf(stderr, "...now exiting to system...\n");
    std::exit(1);
}

IndexedVector::IndexedVector(int low, int high) : low_(low) {
    // low_ is already set, so high() of an empty vector returns low - 1.
    if (high < low)
        return;
    try {
        values_.assign(static_cast<std::size_t>(high - low) + 1, 0.0f);
    } catch (const std::bad_alloc&) {
        numericalFatalError("allocation failure in vector()");
    }
}

IndexedMatrix::IndexedMatrix(int rowLow, int rowHigh, int colLow, int colHigh) : rowLow_(rowLow) {
    if (rowHigh < rowLow)
        return;
    try {
        rows_.reserve(static_cast<std::size_t>(rowHigh - rowLow) + 1);
    } catch (const std::bad_alloc&) {
        numericalFatalError("allocation failure 1 in matrix()");
    }
    for (int row = rowLow; row <= rowHigh; ++row) {
        try {
            rows_.emplace_back(colLow, colHigh);
        } catch (const std::bad_alloc&) {
            numericalFatalError("allocation failure 2 in matrix()");
        }
    }
}

void fitParametricSpline(int n, const IndexedMatrix& points, IndexedMatrix& result) {
    auto x = [&](int k) { return points.at(k, 0); };
    auto y = [&](int k) { return points.at(k, 1); };

    // h[k]: chord from point k - 1 to point k.
    IndexedVector h(1, n - 1);
    for (int k = 1; k <= n - 1; ++k) {
        const float dx = x(k) - x(k - 1);
        const float dy = y(k) - y(k - 1);
        h[k] = std::sqrt(dx * dx + dy * dy);
    }

    // Row j of the system belongs to point j - 1; M[j] is its second derivative.
    IndexedVector sub(1, n), diag(1, n), super(1, n), rhs(1, n), m(1, n);
    diag[1] = 1.0f;
    diag[n] = 1.0f;  // natural ends: M = 0 with nothing beside it
    for (int j = 2; j <= n - 1; ++j) {
        const float left = h[j - 1];
        const float right = h[j];
        const float lambda = right / (left + right);
        const float mu = 1.0f - lambda;
        sub[j] = mu;
        diag[j] = 2.0f;
        super[j] = lambda;
        rhs[j] = 6.0f *
                 (lambda * (y(j) - y(j - 1)) / (right * right) - mu * (y(j - 1) - y(j - 2)) / (left * left));
    }

    // Thomas elimination, then back substitution.
    for (int j = 2; j <= n; ++j) {
        // No pivoting is needed: mu + lambda = 1 beside a diagonal of 2 keeps the pivots away from
        // 0. With n = 2 only the end rows exist, and M = 0 gives a straight line.
        const float w = sub[j] / diag[j - 1];
        diag[j] -= w * super[j - 1];
        rhs[j] -= w * rhs[j - 1];
    }
    m[n] = rhs[n] / diag[n];
    for (int j = n - 1; j >= 1; --j)
        m[j] = (rhs[j] - super[j] * m[j + 1]) / diag[j];

    const float third = 1.0f / 3.0f;
    const float sixth = 1.0f / 6.0f;
    for (int k = 1; k <= n - 1; ++k) {
        // M is taken along the chord, so h squared rescales it to u. For (0,0), (3,4), (6,0) both
        // chords are 5 and M[2] = -0.48; segment 1 gets a = 0, b = -12 and y(u) = 6u - 2u^3, which
        // is 4 at u = 1.
        const float hh = h[k] * h[k];
        const float a = hh * m[k];
        const float b = hh * m[k + 1];
        result.at(1, k) = y(k - 1);
        result.at(2, k) = (y(k) - y(k - 1)) - a * third - b * sixth;
        result.at(3, k) = a * 0.5f;
        result.at(4, k) = (b - a) * sixth;
    }
}
