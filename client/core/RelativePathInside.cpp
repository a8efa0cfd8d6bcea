#include "RelativePathInside.h"

#include <string>
#include <system_error>
#include <vector>

#include "platform/Files.h"
#include "platform/TextCodec.h"

std::optional<std::filesystem::path> RelativePathInside(std::wstring_view relative) {
    const std::string bytes = TextCodec::WideToUtf8(relative);
    auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
    if (!bytes.empty() && isSeparator(bytes.front())) return std::nullopt;
    if (bytes.find(':') != std::string::npos || Files::HoldsControlByte(bytes)) return std::nullopt;
    std::vector<std::string_view> parts;
    for (size_t start = 0; start <= bytes.size();) {
        size_t end = start;
        while (end < bytes.size() && !isSeparator(bytes[end])) ++end;
        const std::string_view part = std::string_view(bytes).substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (parts.empty()) return std::nullopt;
            parts.pop_back();
        } else {
            parts.push_back(part);
        }
    }
    std::filesystem::path path;
    for (std::string_view part : parts) path /= std::filesystem::path(std::string(part));
    return path;
}

bool PassesThroughLink(const std::filesystem::path& folder, const std::filesystem::path& relative) {
    std::filesystem::path at = folder;
    for (const std::filesystem::path& part : relative) {
        at /= part;
        std::error_code error;
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(at, error))) return true;
    }
    return false;
}
