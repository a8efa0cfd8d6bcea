#include "DownloadMarker.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/Files.h"

namespace {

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
    if (mode == MarkerMode::Write) {
        std::ofstream out(path, std::ios::trunc);
        if (!out) return false;
        out << "##" << value << "##";
        out.close();
        return !out.fail();
    }
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    std::getline(in, line);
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
