#include "RelativePathInside.h"

#include <string>
#include <vector>

#include "platform/Files.h"

std::optional<std::filesystem::path> RelativePathInside(std::wstring_view relative) {
    auto isSeparator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    if (!relative.empty() && isSeparator(relative.front())) return std::nullopt;
    if (relative.find(L':') != std::wstring_view::npos) return std::nullopt;
    std::vector<std::wstring_view> parts;
    for (size_t start = 0; start <= relative.size();) {
        size_t end = start;
        while (end < relative.size() && !isSeparator(relative[end])) ++end;
        std::wstring_view part = relative.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == L".") continue;
        if (part == L"..") {
            if (parts.empty()) return std::nullopt;
            parts.pop_back();
        } else {
            parts.push_back(part);
        }
    }
    std::filesystem::path path;
    for (std::wstring_view part : parts) path /= Files::FromWide(part);
    return path;
}
