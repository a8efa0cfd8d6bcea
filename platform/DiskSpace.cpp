/*
 * Reports the free bytes open to an unprivileged user, as available blocks times fragment size,
 * via statvfs.
 */
#include "DiskSpace.h"

#include <sys/statvfs.h>

namespace DiskSpace {

std::optional<std::uint64_t> FreeBytes(const std::filesystem::path& path) {
    struct statvfs info {};
    if (path.empty() || statvfs(path.c_str(), &info) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

}  // namespace DiskSpace
