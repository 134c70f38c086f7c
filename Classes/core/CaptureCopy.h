// A private copy of a capture file, taken before the capture is opened.
//
// A capture is opened from its copy rather than in place so that opening it can never change or
// add a byte beside the user's file, whatever state the file was left in: a capture saved in
// write-ahead-log mode needs its -wal file replayed and a -shm file written, and one left with a
// hot rollback journal needs the journal played back into the file, both of which SQLite does in
// place, and neither of which is possible in a read-only folder. On the copy SQLite recovers
// freely; the copy lives in a folder of its own under the temporary folder ($TMPDIR or /tmp),
// readable by the user only, and goes when the object does. The copy also keeps a replay steady
// when the original is changed or removed (a removable drive pulled) while it is open.
#pragma once

#include <string>

class CaptureCopy {
  public:
    enum class Result {
        Copied,
        Missing,     // no such file, or the path cannot be reached
        NotAFile,    // a folder, a device or a pipe
        Unreadable,  // no permission, or an error while reading the file or its journal
        NoRoom,      // the temporary folder cannot take the copy
    };

    CaptureCopy() = default;
    ~CaptureCopy();
    CaptureCopy(const CaptureCopy&) = delete;
    CaptureCopy& operator=(const CaptureCopy&) = delete;

    // Copies path, with its "-wal" and "-journal" files when they exist, into a new private
    // folder. Any earlier copy is removed first.
    Result make(const std::string& path);
    // Removes the copy and its folder (with whatever SQLite left beside the copy).
    void remove();

    // The copy's path; empty while there is none.
    const std::string& path() const { return copyPath_; }

  private:
    std::string folder_;
    std::string copyPath_;
};
