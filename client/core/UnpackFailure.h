#pragma once

#include <cerrno>

// Why an unpacking did not go into its folder.
enum class UnpackFailure {
    None,
    Failed,          // the archive is broken or refused, or its files could not be written
    NoRoom,          // the free space would not hold it, or the disk refused a write for want of room
    FolderInTheWay,  // a folder of the target stands where the archive has a file
    Stopped,         // cut short by the stop flag
};

// What a call of the system's that failed with this error means for the unpacking.
constexpr UnpackFailure FailureOfError(int error) {
    return error == ENOSPC || error == EDQUOT ? UnpackFailure::NoRoom : UnpackFailure::Failed;
}
