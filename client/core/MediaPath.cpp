/*
 * Checks icon and picture paths from the server and readies their folders. MediaPath makes a
 * checked relative path, and PrepareMediaFolders walks that path below the program folder before
 * anything is written.
 */
#include "MediaPath.h"

#include <algorithm>
#include <system_error>

#include "platform/Files.h"

std::optional<std::string> MediaPath(std::string_view path) {
    if (path.size() < 4) return std::nullopt;
    std::string relative(path);
    // Whatever the fourth character is, it becomes "/", so "ico\5.jpg" gives "ico/5.jpg".
    relative[3] = '/';
    std::ranges::replace(relative, '\\', '/');
    if (!relative.starts_with("ico/") && !relative.starts_with("pic/")) return std::nullopt;
    if (relative.find(':') != std::string::npos || Files::HoldsControlByte(relative)) return std::nullopt;
    // The loop runs until start passes the size, so a trailing "/" yields a last empty segment and
    // the path is refused.
    for (size_t start = 0; start <= relative.size();) {
        size_t end = std::min(relative.find('/', start), relative.size());
        std::string_view segment = std::string_view(relative).substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return std::nullopt;
        start = end + 1;
    }
    return relative;
}

bool PrepareMediaFolders(const std::filesystem::path& programFolder, const std::string& mediaPath) {
    std::filesystem::path at = programFolder;
    const std::filesystem::path relative = Files::FromGbk(mediaPath);
    std::error_code error;
    for (auto part = relative.begin(); part != relative.end(); ++part) {
        at /= *part;
        auto status = std::filesystem::symlink_status(at, error);
        if (std::filesystem::is_symlink(status)) return false;
        // The last part is the file itself, so it is checked for a link but never made a folder.
        // For "pic/a/b.jpg" only "pic" and "pic/a" are created.
        if (std::next(part) == relative.end()) break;
        if (!std::filesystem::exists(status) && !std::filesystem::create_directory(at, error)) return false;
        if (!std::filesystem::is_directory(at, error)) return false;
    }
    return true;
}
