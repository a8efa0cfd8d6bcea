#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The marker file beside a partly fetched file (a game archive, an icon or a picture): one line
// "##" + value + "##". Its value names the version the partial bytes come from, the server's
// validator (ParseValidator) and the file's size, so that a later attempt resumes only while
// the server still has that version. A marker of an older client holds a bare date without a
// space, which never names a version: its file starts again from empty.

// The local path with the extension of its file name replaced by "txt"
// ("ico/1234.jpg" gives "ico/1234.txt"); a name without extension gets ".txt" appended.
std::string MarkerPath(const std::string& localPath);

enum class MarkerMode { Write = 0, Read = 1 };

// Write: stores value, true when the file was written. Read: fills value, true when the
// file was read and well formed; on false the value is not to be used.
bool ReadWriteMarker(std::string& value, const std::string& markerPath, MarkerMode mode);

// Names the version being fetched; true when the marker was written. An empty validator is
// written too: the marker then only says that the file is not complete.
bool WriteVersionMarker(const std::string& markerPath, const std::string& validator, std::int64_t size);

// Whether the marker names this version. Never for an empty validator: bytes of a version the
// server cannot name are never joined to others.
bool MarkerNamesVersion(const std::string& markerPath, const std::string& validator, std::int64_t size);

// The size of the version that the marker names; nothing when it names none (no marker, no
// validator, an older client's bare date).
std::optional<std::int64_t> MarkedVersionSize(const std::string& markerPath);

// Deletes a file named by a narrow (GBK) path; true when it was deleted.
bool DeleteFileNarrow(const std::string& path);
