#pragma once

#include <filesystem>
#include <string>

// Room for an MD5 digest text: 32 lower-case hexadecimal digits and the terminating zero.
constexpr int kMd5TextSize = 33;

// Writes the MD5 digest text of the file's bytes into digestText (kMd5TextSize characters).
// False when the file cannot be opened; a read error part-way gives the digest of the
// bytes read before it.
bool MD5File(const std::filesystem::path& path, char* digestText);

// True when the listed digest names the computed one; the list may write it in either case.
bool SameDigest(const char* digestText, const std::wstring& listed);
