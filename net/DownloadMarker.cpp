#include "DownloadMarker.h"

#include <charconv>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Files.h"

namespace {

// Writes the marker in place, into a regular file only: the open waits on no pipe, and what it
// opened is judged before anything is emptied.
bool WriteMarkerFile(const std::filesystem::path& path, const std::string& text) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) return false;
    struct stat info {};
    const bool written = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ftruncate(fd, 0) == 0 &&
                         write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return close(fd) == 0 && written;
}

// The size comes first and a space follows it, so no bare date an older client wrote reads
// as a version.
std::string VersionText(const std::string& validator, std::int64_t size) {
    return std::to_string(size) + " " + validator;
}

}  // namespace

std::string MarkerPath(const std::string& localPath) {
    size_t nameStart = localPath.find_last_of('/') + 1;  // npos + 1 == 0
    size_t dot = localPath.rfind('.');
    if (dot == std::string::npos || dot < nameStart) return localPath + ".txt";
    return localPath.substr(0, dot + 1) + "txt";
}

bool ReadWriteMarker(std::string& value, const std::string& markerPath, MarkerMode mode) {
    const std::filesystem::path path = Files::FromGbk(markerPath);
    if (mode == MarkerMode::Write) return WriteMarkerFile(path, "##" + value + "##");
    const std::optional<std::string> bytes = Files::ReadWholeFile(path);
    if (!bytes) return false;
    const std::string line = bytes->substr(0, bytes->find('\n'));
    size_t first = line.find("##");
    if (first == std::string::npos) return false;
    size_t second = line.find("##", first + 2);
    if (second == std::string::npos) return false;
    value = line.substr(first + 2, second - first - 2);
    return true;
}

bool WriteVersionMarker(const std::string& markerPath, const std::string& validator, std::int64_t size) {
    std::string value = VersionText(validator, size);
    return ReadWriteMarker(value, markerPath, MarkerMode::Write);
}

bool MarkerNamesVersion(const std::string& markerPath, const std::string& validator, std::int64_t size) {
    std::string kept;
    return !validator.empty() && ReadWriteMarker(kept, markerPath, MarkerMode::Read) &&
           kept == VersionText(validator, size);
}

std::optional<std::int64_t> MarkedVersionSize(const std::string& markerPath) {
    std::string kept;
    if (!ReadWriteMarker(kept, markerPath, MarkerMode::Read)) return std::nullopt;
    std::int64_t size = 0;
    const char* end = kept.data() + kept.size();
    const auto [at, error] = std::from_chars(kept.data(), end, size);
    // As VersionText writes it: the size, a space and a validator.
    if (error != std::errc() || size < 1 || end - at < 2 || *at != ' ') return std::nullopt;
    return size;
}

bool DeleteFileNarrow(const std::string& path) {
    std::error_code error;
    return std::filesystem::remove(Files::FromGbk(path), error);
}
