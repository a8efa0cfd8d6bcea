#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Paths that the update list gives for the program folder's files. Only plain relative
// paths are taken: "\" and "/" both separate folders, "." parts and doubled separators
// fall away, and a path that is empty, absolute, has a drive letter, climbs with ".." or
// names a folder (a trailing separator) is refused.
namespace UpdateEntryPath {

// The path with "/" separators, or nothing when it is refused.
std::optional<std::wstring> Normalise(std::wstring_view path);

// True when the normalised path, with every symbolic link on its way resolved, still lies
// inside the folder, and the path itself is no symbolic link.
bool StaysInside(const std::filesystem::path& folder, const std::wstring& normalised);

}  // namespace UpdateEntryPath
