#pragma once

#include <filesystem>

// Checks a file a tool was given to read before its work starts: throws
// std::filesystem::filesystem_error, naming the file and why, when it cannot be opened for reading
// or is not a regular file. Opening never waits, on a pipe either.
void ExpectReadableFile(const std::filesystem::path& path);
