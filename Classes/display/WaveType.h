#pragma once

#include <cstddef>
#include <cstdint>

#include "core/SpectrumRecord.h"

// What a spectrum trace slot (SpectrumSettings::waveTypes) shows.
//
// The five trace kinds come in two orders. The per-kind tables (peak tables,
// SpectrumSettings::traceColors and peakCounts, AppState::cursorTraceValues) are in
// wave-type order, table index = wave type - 1: raw, decay, average, max hold, min
// hold. SpectrumRecord::traces is stored raw, decay, max hold, min hold, average.
enum class WaveType : uint8_t {
    None = 0,
    Raw = 1,
    Decay = 2,
    Average = 3,
    MaxHold = 4,
    MinHold = 5,
    HeatMap = 6
};

namespace wave_type {

constexpr std::size_t kKindCount = 5;

// The kinds in the order the plot draws them (later ones on top).
constexpr WaveType kDrawOrder[kKindCount] = {WaveType::Raw, WaveType::Decay, WaveType::MaxHold,
                                             WaveType::MinHold, WaveType::Average};

// Index of a trace kind (Raw to MinHold) in the per-kind tables.
constexpr std::size_t tableIndex(WaveType kind) {
    return static_cast<std::size_t>(kind) - 1;
}

// Index of a trace kind (Raw to MinHold) in SpectrumRecord::traces.
constexpr std::size_t traceIndex(WaveType kind) {
    switch (kind) {
        case WaveType::Decay:
            return SpectrumRecord::Decay;
        case WaveType::Average:
            return SpectrumRecord::Average;
        case WaveType::MaxHold:
            return SpectrumRecord::MaxHold;
        case WaveType::MinHold:
            return SpectrumRecord::MinHold;
        default:
            return SpectrumRecord::Raw;
    }
}

// The wave type at a per-kind table index 0 to 4.
constexpr WaveType kindAtTableIndex(std::size_t index) {
    return static_cast<WaveType>(index + 1);
}

}  // namespace wave_type
