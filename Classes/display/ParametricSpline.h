#pragma once

#include <vector>

// Float arrays whose indexes run over any inclusive integer range, as the spline's
// 1-based rows and columns need. Each owns its storage; an allocation that fails
// ends the program through numericalFatalError, as the numerical routines always
// have (the caller has no way to go on without the work arrays).
class IndexedVector {
  public:
    // Indexed low to high; empty when high < low.
    IndexedVector(int low, int high);

    float& operator[](int i) { return values_[static_cast<std::size_t>(i - low_)]; }
    float operator[](int i) const { return values_[static_cast<std::size_t>(i - low_)]; }
    int low() const { return low_; }
    int high() const { return low_ + static_cast<int>(values_.size()) - 1; }

  private:
    int low_;
    std::vector<float> values_;
};

class IndexedMatrix {
  public:
    // Rows rowLow to rowHigh, each indexed colLow to colHigh.
    IndexedMatrix(int rowLow, int rowHigh, int colLow, int colHigh);

    float& at(int row, int col) { return rows_[static_cast<std::size_t>(row - rowLow_)][col]; }
    float at(int row, int col) const { return rows_[static_cast<std::size_t>(row - rowLow_)][col]; }

  private:
    int rowLow_;
    std::vector<IndexedVector> rows_;
};

// Writes the numerical routines' three-line run-time error with `message` to
// standard error and ends the process with exit status 1.
[[noreturn]] void numericalFatalError(const char* message);

// Fits a natural cubic spline through the n points of `points` (rows 0 to n - 1,
// column 0 x, column 1 y), parametrised by the cumulative chord length, and
// writes for segment k = 1 to n - 1 (from point k - 1 to point k) the
// coefficients c0..c3 of y(u) = c0 + c1 u + c2 u^2 + c3 u^3, u from 0 to 1, into
// rows 1 to 4 of column k of `result` (rows 1..4, columns 1..n; column n is left
// as it was). The x coordinates enter only through the chord lengths.
//
// The caller passes n >= 2 and no two consecutive equal points: a chord of
// length 0 divides by zero. Work is linear in n.
void fitParametricSpline(int n, const IndexedMatrix& points, IndexedMatrix& result);
