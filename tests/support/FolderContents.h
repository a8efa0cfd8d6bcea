#pragma once

#include <filesystem>
#include <map>
#include <string>

// Everything below a folder by relative path, as a test compares it before and after: a file's
// bytes, "(folder)", "(link to TARGET)" for a symbolic link, and "(other)" for a pipe, socket or
// device. A missing folder has no contents.
std::map<std::string, std::string> FolderContents(const std::filesystem::path& folder);
