// Why writing into a folder stopped working: the live history's recording and the data log keep
// this so that the scene can tell the user once, with the reason, instead of going quiet.
#pragma once

#include <cstdint>

enum class FolderFault : int32_t {
    None = 0,
    ReadOnly = 1,  // the folder or its file may not be written (read-only file system, no permission)
    NoSpace = 2,   // the disk, the quota or the file size limit is reached
    Other = 3,     // any other error of the file system
};

// The fault an errno of a failed open or write stands for; Other for 0 and every error not named.
FolderFault folderFaultOfErrno(int error);

// The localisation key of the fault's reason, as a phrase the alerts append; null for None.
const char* folderFaultReasonKey(FolderFault fault);
