/*
 * Sorts errno values into the few reasons a user can be told, and maps each reason to its text
 * key.
 */
#include "core/FolderFault.h"

#include <cerrno>

FolderFault folderFaultOfErrno(int error) {
    switch (error) {
        case EROFS:
        case EACCES:
        case EPERM:
            return FolderFault::ReadOnly;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return FolderFault::NoSpace;
        default:
            return FolderFault::Other;
    }
}

const char* folderFaultReasonKey(FolderFault fault) {
    switch (fault) {
        case FolderFault::ReadOnly:
            return "FOLDER_FAULT_READ_ONLY";
        case FolderFault::NoSpace:
            return "FOLDER_FAULT_NO_SPACE";
        case FolderFault::Other:
            return "FOLDER_FAULT_OTHER";
        case FolderFault::None:
            break;
    }
    // None ends up here, as would a number outside the enumeration, so callers must check for null
    // before using the key.
    return nullptr;
}
