#pragma once

#include <cstdint>
#include <string>

// The marker file beside a partly fetched file: one line "##" + Last-Modified + "##",
// so a later attempt resumes only while the server still has the same file.

// The local path with the extension of its file name replaced by "txt"
// ("ico/1234.jpg" gives "ico/1234.txt"); a name without extension gets ".txt" appended.
std::string MarkerPath(const std::string& localPath);

enum class MarkerMode { Write = 0, Read = 1 };

// Write: stores value, true when the file was written. Read: fills value, true when the
// file was read and well formed; on false the value is not to be used.
bool ReadWriteMarker(std::string& value, const std::string& markerPath, MarkerMode mode);

// The marker value of a game archive being fetched: the server's validator of the version
// (ParseValidator) and its size, so that a partial archive resumes only while both still hold.
std::string ArchiveMarker(const std::string& validator, std::int64_t size);

// Deletes a file named by a narrow (GBK) path; true when it was deleted.
bool DeleteFileNarrow(const std::string& path);
