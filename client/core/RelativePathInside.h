#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

// A relative path that comes from outside (a zip entry name, a start file named in
// "index.dat"), with "\" or "/" between its parts, as a path below its folder. Nothing when
// it would leave the folder: it begins with a separator, holds ":" (a drive), its ".." parts
// climb above the folder, or it holds a NUL or another control byte. It is judged as the UTF-8
// bytes the file system is given, so the parts checked are the parts opened. "." and empty
// parts are dropped and ".." inside is followed, so "a/../b" is "b"; a text that names the
// folder itself gives an empty path.
std::optional<std::filesystem::path> RelativePathInside(std::wstring_view relative);

// Whether a part of the relative path below the folder is a symbolic link (the folder itself is
// not judged). A part that does not exist is no link.
bool PassesThroughLink(const std::filesystem::path& folder, const std::filesystem::path& relative);

// Whether the name is one whole part for openat, which reads it to its end: not empty, without
// "/", and without a NUL that would cut it short and open another name than the one judged.
bool IsWholePart(std::string_view name);

// The folder at the relative path below the open folder, opened part by part without following a
// symbolic link, and made where missing when asked; the open folder itself again for an empty
// path. A descriptor of its own for the caller to close, or -1 when it cannot be had.
int OpenFolderBelow(int folderFd, const std::filesystem::path& relative, bool make);
