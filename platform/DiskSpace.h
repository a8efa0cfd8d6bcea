#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

// Free space on the file system that holds a path.
namespace DiskSpace {

// The bytes this user may still write there (what the file system keeps for root excluded);
// nothing when the path's file system cannot be asked.
std::optional<std::uint64_t> FreeBytes(const std::filesystem::path& path);

}  // namespace DiskSpace
