#pragma once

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

// Deletes a file named by a narrow (GBK) path; true when it was deleted.
bool DeleteFileNarrow(const std::string& path);
