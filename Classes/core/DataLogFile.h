// The one CSV data-log file being written. The device session opens it when a
// log starts, appends a line per measurement and closes it when the log stops
// or the device goes away.
//
// No lock: the threads that use it (USB I/O, session, main) never do so at the
// same time, and the first getInstance must not race either.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "base/OwnedHandle.h"

class DataLogFile {
  public:
    static DataLogFile* getInstance();

    DataLogFile(const DataLogFile&) = delete;
    DataLogFile& operator=(const DataLogFile&) = delete;

    // Opens path with the C library's mode ("w", "a"). When a file is already open
    // nothing changes and the result is true, so a second start continues the
    // current log. False when the path is empty or the file cannot be opened.
    bool open(const std::string& path, const std::string& mode);
    bool isOpen() const { return file_ != nullptr; }
    // Closes the file if one is open, and forgets the path.
    void close();

    // Appends the text and pushes it to the system, so a crash loses no line that
    // was reported written. False when no file is open or not every byte reached
    // the file (a full disk): the file is then closed, and removed when this open
    // created it (mode "x") and no write ever went through: a log started on a full
    // disk leaves no empty file in the list.
    bool write(const std::string& text);
    // As write, for raw bytes; no bytes at all is refused (false).
    bool writeBytes(const void* bytes, std::size_t length);
    // The errno of the last open or write that failed (0 when it failed without one, as a write
    // with no file open); what the writer tells the user the log stopped for.
    int lastError() const { return lastError_; }

  private:
    DataLogFile() = default;

    std::string path_;  // empty while closed
    // The open made the file ("x") and no write has gone through yet.
    bool createdEmpty_ = false;
    int lastError_ = 0;
    cocos2d::FileHandle file_;
};
