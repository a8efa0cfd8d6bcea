#include "StagingFolder.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "client/core/RelativePathInside.h"

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Below the staging folder: the archive's entries, and what they replace in the target.
constexpr char kNewFolder[] = "new";
constexpr char kKeptFolder[] = "kept";

// The names in the open folder, read before anything in it is moved, in byte order: a merge
// takes the same steps on every file system.
std::vector<std::string> NamesIn(int folderFd) {
    std::vector<std::string> names;
    const int fd = dup(folderFd);
    DIR* folder = fd < 0 ? nullptr : fdopendir(fd);
    if (!folder) {
        if (fd >= 0) close(fd);
        return names;
    }
    rewinddir(folder);
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(folder);
    std::sort(names.begin(), names.end());
    return names;
}

// Removes what has the name in the folder, and everything below it when it is a folder; a
// symbolic link is removed itself, never followed.
void RemoveTree(int parentFd, const std::string& name) {
    if (unlinkat(parentFd, name.c_str(), 0) == 0 || errno == ENOENT) return;
    const int fd = openat(parentFd, name.c_str(), kFolderFlags);
    if (fd < 0) return;
    for (const std::string& child : NamesIn(fd)) RemoveTree(fd, child);
    close(fd);
    unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
}

std::optional<struct stat> StatusOf(int folderFd, const std::string& name) {
    struct stat info {};
    if (fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return info;
}

void CloseIfOpen(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

}  // namespace

StagingFolder::StagingFolder(const std::filesystem::path& target) {
    const std::filesystem::path named = target.has_filename() ? target : target.parent_path();
    m_parent = named.has_parent_path() ? named.parent_path() : std::filesystem::path(".");
    m_name = named.filename().native();
    m_stagingName = "." + m_name + ".unpacking";
}

StagingFolder::~StagingFolder() {
    CloseIfOpen(m_keptFd);
    CloseIfOpen(m_stagingFd);
    if (m_parentFd >= 0) RemoveTree(m_parentFd, m_stagingName);
    CloseIfOpen(m_parentFd);
}

bool StagingFolder::Prepare() {
    if (!IsWholePart(m_name)) return false;
    std::error_code error;
    std::filesystem::create_directories(m_parent, error);
    m_parentFd = open(m_parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_parentFd < 0) return false;
    const std::optional<struct stat> target = StatusOf(m_parentFd, m_name);
    if (target ? !S_ISDIR(target->st_mode) : errno != ENOENT) return false;
    RemoveTree(m_parentFd, m_stagingName);
    if (mkdirat(m_parentFd, m_stagingName.c_str(), 0700) != 0) return false;
    m_stagingFd = openat(m_parentFd, m_stagingName.c_str(), kFolderFlags);
    return m_stagingFd >= 0 && mkdirat(m_stagingFd, kNewFolder, 0777) == 0 &&
           mkdirat(m_stagingFd, kKeptFolder, 0700) == 0 &&
           (m_keptFd = openat(m_stagingFd, kKeptFolder, kFolderFlags)) >= 0;
}

std::filesystem::path StagingFolder::NewFiles() const {
    return m_parent / m_stagingName / kNewFolder;
}

bool StagingFolder::Commit() {
    if (m_keptFd < 0) return false;
    const std::optional<struct stat> target = StatusOf(m_parentFd, m_name);
    if (!target) return errno == ENOENT && renameat(m_stagingFd, kNewFolder, m_parentFd, m_name.c_str()) == 0;
    const int newFd = openat(m_stagingFd, kNewFolder, kFolderFlags);
    const int targetFd = openat(m_parentFd, m_name.c_str(), kFolderFlags);
    const bool merged = newFd >= 0 && targetFd >= 0 && Merge(newFd, targetFd, {});
    if (!merged && newFd >= 0 && targetFd >= 0) Undo(newFd, targetFd);
    if (newFd >= 0) close(newFd);
    if (targetFd >= 0) close(targetFd);
    return merged;
}

bool StagingFolder::Merge(int newFd, int targetFd, const std::filesystem::path& relative) {
    for (const std::string& name : NamesIn(newFd)) {
        const std::optional<struct stat> incoming = StatusOf(newFd, name);
        if (!incoming) return false;
        const std::optional<struct stat> existing = StatusOf(targetFd, name);
        if (!existing) {
            if (errno != ENOENT || renameat(newFd, name.c_str(), targetFd, name.c_str()) != 0) return false;
            m_moves.push_back({relative / name, std::nullopt, true});
            continue;
        }
        if (S_ISDIR(incoming->st_mode)) {
            // A folder of the archive joins the target's folder of that name, and nothing else.
            if (!S_ISDIR(existing->st_mode)) return false;
            const int from = openat(newFd, name.c_str(), kFolderFlags);
            const int to = openat(targetFd, name.c_str(), kFolderFlags);
            const bool merged = from >= 0 && to >= 0 && Merge(from, to, relative / name);
            if (from >= 0) close(from);
            if (to >= 0) close(to);
            if (!merged) return false;
            continue;
        }
        if (S_ISDIR(existing->st_mode)) return false;
        std::string kept = std::to_string(m_moves.size());
        if (renameat(targetFd, name.c_str(), m_keptFd, kept.c_str()) != 0) return false;
        m_moves.push_back({relative / name, std::move(kept), false});
        if (renameat(newFd, name.c_str(), targetFd, name.c_str()) != 0) return false;
        m_moves.back().movedIn = true;
    }
    return true;
}

void StagingFolder::Undo(int newFd, int targetFd) {
    for (auto move = m_moves.rbegin(); move != m_moves.rend(); ++move) {
        const std::string name = move->relative.filename().native();
        const int from = OpenFolderBelow(newFd, move->relative.parent_path(), false);
        const int to = OpenFolderBelow(targetFd, move->relative.parent_path(), false);
        if (from >= 0 && to >= 0) {
            if (move->movedIn) renameat(to, name.c_str(), from, name.c_str());
            if (move->kept) renameat(m_keptFd, move->kept->c_str(), to, name.c_str());
        }
        if (from >= 0) close(from);
        if (to >= 0) close(to);
    }
    m_moves.clear();
}
