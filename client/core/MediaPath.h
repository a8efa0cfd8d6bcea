#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Icon and picture paths come from the content server and name files under the program
// folder. Only a path that stays inside "ico/" or "pic/" is ever written.

// The path as the catalogue writes it ("ico\5.jpg") made relative and "/"-separated
// ("ico/5.jpg"): its fourth character becomes "/", every "\" becomes "/". Nothing when it
// is shorter than that, or when it is absolute, names a drive, holds "." or ".." or an
// empty segment or a control byte, or does not lie below "ico/" or "pic/".
std::optional<std::string> MediaPath(std::string_view path);

// Makes the folders of a media path below the program folder (narrow GBK path). False
// when one of them, or the file itself, is a symbolic link or cannot be made, so the
// file must not be written.
bool PrepareMediaFolders(const std::filesystem::path& programFolder, const std::string& mediaPath);
