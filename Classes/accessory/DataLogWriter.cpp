/*
 * Turns each measurement handed to write into log lines, with app.dataLogState deciding what
 * happens first: a start request opens the file and moves the state to Logging, a stop request
 * closes it without logging that measurement, and any other state ignores it. Failures end in
 * abandon, which stops the log. The header depends on noteDataKind and scaleLineDue, which are
 * called from outside between writes.
 */
#include "accessory/DataLogWriter.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "accessory/DataLogLines.h"
#include "core/AppState.h"
#include "core/DataLogFile.h"
#include "core/Formatting.h"

namespace {

constexpr int kLogDecimals = 4;

// The data kind the settings expect next: what a change of band or mode shows up as.
int32_t expectedDataKind(const AppState& app) {
    // Uses the same numbering as noteDataKind so that write can compare the two: sub-GHz region 3
    // gives 7. A region above 7 or an unknown band gives kNoData.
    if (app.commonSettings.spectrumMode == 0) {
        return DataLogWriter::kPowerTrace;
    }
    switch (app.spectrumSettings.band) {
        case 0:
            return 2;
        case 1:
            return 3;
        case 2: {
            const int32_t region = app.spectrumSettings.subGHzRegion;
            return region <= 7 ? 4 + region : DataLogWriter::kNoData;
        }
        default:
            return DataLogWriter::kNoData;
    }
}

}  // namespace

bool DataLogWriter::open() {
    if (file_.isOpen()) {
        return true;
    }
    if (!createDataLogFile(file_, getAppDirectory(), localTimeOf(std::time(nullptr)))) {
        return false;
    }
    startMs_ = AppState::currentTimeMs();
    return true;
}

void DataLogWriter::close() {
    file_.close();
    startMs_ = 0;
}

void DataLogWriter::stop(AppState& app) {
    close();
    app.dataLogState = DataLogState::Idle;
}

void DataLogWriter::abandon(AppState& app, const char* reason) {
    // Taken before the stop, whose close could leave another errno behind.
    app.dataLogStopFault = folderFaultOfErrno(file_.lastError());
    stop(app);
    std::printf("Data log stopped: %s\n", reason);
    std::fflush(stdout);
}

std::string DataLogWriter::timeStamp(bool absolute, int64_t offsetMs) {
    if (absolute) {
        return dataLogAbsoluteTimeStamp(localTimeOf(std::time(nullptr)));
    }
    const int64_t now = AppState::currentTimeMs();
    // A base of zero means none is set, so this line becomes the origin. With a base of 1000, a
    // clock of 3500 and no offset the stamp reads 2.500.
    if (startMs_ == 0) {
        startMs_ = now;
    }
    return dataLogRelativeTimeStamp(offsetMs + now - startMs_);
}

void DataLogWriter::write(AppState& app, bool isSpectrum, int32_t bandIndex, const float* values,
                          std::size_t count, std::optional<int64_t> perSampleStepMs) {
    const int32_t region = isSpectrum ? static_cast<int32_t>(app.spectrumSettings.subGHzRegion) : 0;
    const int32_t headerBand = isSpectrum ? bandIndex : 0;
    std::string header;
    bool absolute = false;
    switch (app.dataLogState.load()) {
        case DataLogState::StopRequested:
            stop(app);
            return;
        case DataLogState::StartRequested:
            if (!open()) {
                abandon(app, "the file could not be created in the data folder");
                return;
            }
            app.dataLogState = DataLogState::Logging;
            header = dataLogHeader(app, true, isSpectrum, headerBand, region);
            absolute = true;
            break;
        case DataLogState::Logging:
            // Compares the settings with the last noted measurement, not with isSpectrum or
            // bandIndex. Nothing here updates lastDataKind_, so the header repeats until
            // noteDataKind catches up.
            if (expectedDataKind(app) == lastDataKind_) {
                header = scaleLinePending_ ? dataLogScaleLine(app) : std::string();
            } else {
                header = dataLogHeader(app, scaleLinePending_, isSpectrum, headerBand, region);
            }
            break;
        default:
            return;
    }
    if (!header.empty() && !file_.write(header)) {
        abandon(app, "a write to the file fell short");
        return;
    }
    if (!perSampleStepMs) {
        if (!file_.write(timeStamp(absolute, 0) + dataLogValues(values, count, kLogDecimals))) {
            abandon(app, "a write to the file fell short");
            return;
        }
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            // Added to the clock time read for that line: with a step of 20, sample 3 gets 60 ms
            // more. The absolute stamp of a new log's sample 0 ignores it.
            const int64_t offset = static_cast<int64_t>(i) * *perSampleStepMs;
            if (!file_.write(timeStamp(absolute && i == 0, offset) +
                             dataLogValues(values + i, 1, kLogDecimals))) {
                abandon(app, "a write to the file fell short");
                return;
            }
        }
    }
    // Cleared only once every line is written; a failed write returns earlier and leaves the scale
    // line due.
    scaleLinePending_ = false;
}
