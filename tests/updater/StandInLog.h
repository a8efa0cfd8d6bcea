#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

// What the stand-in client (StandInClient.cpp) of that program folder has logged so far; empty
// before its first line.
std::string StandInLog(const std::filesystem::path& folder);
// How often the part stands in the text.
size_t Occurrences(const std::string& text, const std::string& part);
