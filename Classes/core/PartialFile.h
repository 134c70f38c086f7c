// A file written under a temporary name beside its destination and put in place by one rename, so
// that a crash or a kill in the middle leaves nothing under the destination's name. The temporary
// name is hidden, has no capture extension (no list shows it) and carries the process id, so that
// the next start can remove what a process that no longer runs left behind. Any thread.
#pragma once

#include <string>

// A new name beside `path` (same folder) that no other save of this process picks:
// ".tavik-save-<pid>-<n>.part".
std::string partialSiblingPath(const std::string& path);

// Renames `partial` to `path`. Without `replace` an existing `path` is never touched, also when it
// appears meanwhile: false then. On failure `partial` (with SQLite's journal beside it) is removed.
bool placePartialFile(const std::string& partial, const std::string& path, bool replace);

// Removes `partial` with SQLite's journal beside it.
void removePartialFile(const std::string& partial);

// Removes from `folder` the temporary files of saves whose process no longer runs. Called once at
// start.
void removeStalePartialFiles(const std::string& folder);

// True when `pid` names no running process.
bool processGone(long pid);
