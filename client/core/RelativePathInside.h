#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

// A relative path that comes from outside (a zip entry name, a start file named in
// "index.dat"), with "\" or "/" between its parts, as a path below its folder. Nothing when
// it would leave the folder: it begins with a separator, holds ":" (a drive), or its ".."
// parts climb above the folder. "." and empty parts are dropped and ".." inside is followed,
// so "a/../b" is "b"; a text that names the folder itself gives an empty path.
std::optional<std::filesystem::path> RelativePathInside(std::wstring_view relative);
