// The text of the CSV data log: its file name, the header block that opens a
// log and comes again when the kind of data changes, the scale line, the fixed
// frequency row of each band and region, the time field and the value list.
// Every line ends in "\n".
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

class AppState;
class DataLogFile;

// "Tavik_" + "%d%.2d%.2d_%.2d%.2d%.2d" of the local time + ".csv"; a `suffix`
// of 2 or more goes before ".csv" as "_2", "_3", ...
std::string dataLogFileName(const std::tm& localTime, int suffix = 1);

// Opens a new log in `folder` (ending in "/") named after `localTime`. The file is
// created exclusively, so an earlier log is never overwritten: a name already
// taken (a second log in the same second) gets the next free suffix. True when
// `file` was already open (the current log continues) or a new file was created;
// then `path`, when given, names the new file.
bool createDataLogFile(DataLogFile& file, const std::string& folder, const std::tm& localTime,
                       std::string* path = nullptr);

// The fixed "Freq (MHz):,..." row of the frequencies of a sweep's points, without
// its newline; empty where the band (0 2.4 GHz, 1 5 GHz, 2 sub-GHz) or the
// sub-GHz region (0 to 7) has none. The 2.4 GHz row depends on the model code.
std::string dataLogFrequencyRow(int32_t bandIndex, int32_t region, uint8_t product);

// The scale line of the current mode (not of the data's kind). In power-meter
// mode it reads the time scale (seconds per division) and the device's power
// range: callers hold one of AppState's locks, which every replacement of the
// scale tables excludes.
std::string dataLogScaleLine(const AppState& state);

// "Spectrum" or "Power", the scale line when asked for, and for a spectrum the
// frequency row of the band (with the region for the sub-GHz band).
std::string dataLogHeader(const AppState& state, bool withScaleLine, bool isSpectrum, int32_t bandIndex,
                          int32_t region);

// "%d-%.2d-%.2d %.2d:%.2d:%.2d.000," of the local time: the first line of a log.
std::string dataLogAbsoluteTimeStamp(const std::tm& localTime);
// "%0.3f," of the seconds since the log started, in single precision.
std::string dataLogRelativeTimeStamp(int64_t elapsedMs);

// The values in fixed notation with `decimals` decimals, separated by ",", then
// "\n" (only "\n" without values). A NaN is "nan" whatever its sign bit.
std::string dataLogValues(const float* values, std::size_t count, int decimals);

// The local time of a C clock value.
std::tm localTimeOf(std::time_t time);
