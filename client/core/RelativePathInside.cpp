/*
 * Turns relative paths from outside into paths below a folder, and opens folders along them
 * without following links. RelativePathInside normalizes the text, PassesThroughLink checks the
 * parts that exist, and OpenFolderBelow descends by descriptor, with IsWholePart refusing names
 * openat would read differently.
 */
#include "RelativePathInside.h"

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Files.h"
#include "platform/TextCodec.h"

std::optional<std::filesystem::path> RelativePathInside(std::wstring_view relative) {
    const std::string bytes = TextCodec::WideToUtf8(relative);
    auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
    if (!bytes.empty() && isSeparator(bytes.front())) return std::nullopt;
    if (bytes.find(':') != std::string::npos || Files::HoldsControlByte(bytes)) return std::nullopt;
    std::vector<std::string_view> parts;
    // An empty text gives one empty part, which is dropped, so the result is the empty path. In
    // "a/../b" the ".." pops "a" and leaves "b", while a ".." with nothing to pop is refused.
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
        // A missing part gives a not-found status, which is no link.
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(at, error))) return true;
    }
    return false;
}

bool IsWholePart(std::string_view name) {
    return !name.empty() && name.find('\0') == std::string_view::npos &&
           name.find('/') == std::string_view::npos;
}

int OpenFolderBelow(int folderFd, const std::filesystem::path& relative, bool make) {
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    if (relative.empty()) return openat(folderFd, ".", kFlags);
    int fd = folderFd;
    for (const std::filesystem::path& part : relative) {
        const std::string& name = part.native();
        int next = -1;
        if (IsWholePart(name)) {
            // With O_NOFOLLOW, a link at any part fails to open instead of being followed.
            next = openat(fd, name.c_str(), kFlags);
            // EEXIST from mkdirat means the folder appeared meanwhile, so the open is tried again
            // in that case too.
            if (next < 0 && errno == ENOENT && make &&
                (mkdirat(fd, name.c_str(), 0777) == 0 || errno == EEXIST))
                next = openat(fd, name.c_str(), kFlags);
        }
        // Each intermediate descriptor is closed once the next one is open, but the caller's
        // folderFd never is. A failed part leaves fd at -1 and ends the walk.
        if (fd != folderFd) close(fd);
        fd = next;
        if (fd < 0) break;
    }
    return fd;
}
