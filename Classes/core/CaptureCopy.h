// A private copy of a capture file, taken before the capture is opened.
//
// A capture is opened from its copy rather than in place so that opening it can never change or
// add a byte beside the user's file, whatever state the file was left in: a capture saved in
// write-ahead-log mode needs its -wal file replayed and a -shm file written, and one left with a
// hot rollback journal needs the journal played back into the file, both of which SQLite does in
// place, and neither of which is possible in a read-only folder. On the copy SQLite recovers
// freely; the copy lives in a folder of its own under the temporary folder ($TMPDIR or /tmp),
// readable by the user only, and goes when the object does. The folder's name carries the process
// id, so that the next start can remove what a process that was killed left behind.
//
// A capture without such files beside it is read in place instead (see HistoryDatabase), so a copy
// is the exception; it is made hole for hole, and can be cancelled between two chunks.
#pragma once

#include <atomic>
#include <string>

class CaptureCopy {
  public:
    enum class Result {
        Copied,
        Missing,     // no such file, or the path cannot be reached
        NotAFile,    // a folder, a device or a pipe
        Unreadable,  // no permission, or an error while reading the file or its journal
        NoRoom,      // the temporary folder cannot take the copy
        Cancelled,   // *cancel became true while copying; nothing is left
    };

    CaptureCopy() = default;
    ~CaptureCopy();
    CaptureCopy(const CaptureCopy&) = delete;
    CaptureCopy& operator=(const CaptureCopy&) = delete;

    // Copies path, with its "-wal" and "-journal" files when they exist, into a new private
    // folder. Any earlier copy is removed first. `cancel`, when given, is looked at between chunks.
    Result make(const std::string& path, const std::atomic<bool>* cancel = nullptr);
    // Removes the copy and its folder (with whatever SQLite left beside the copy).
    void remove();

    // The copy's path; empty while there is none.
    const std::string& path() const { return copyPath_; }

    // True when path has a "-wal" or "-journal" file beside it, which SQLite would read (and write
    // beside the user's file) on opening it.
    static bool hasSideFiles(const std::string& path);
    // Removes the copy folders that processes no longer running left in the temporary folder (a
    // crash, a kill); folders of running processes stay. Called once at start.
    static void removeLeftovers();

  private:
    std::string folder_;
    std::string copyPath_;
};
