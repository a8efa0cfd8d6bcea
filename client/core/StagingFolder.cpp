#include "StagingFolder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <random>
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
// Beside the staging folders: what is no longer needed of them, on its way out.
constexpr char kLeftoversFolder[] = ".leftovers";
constexpr char kStagingEnding[] = ".unpacking";

std::string StagingNameOf(const std::string& target) {
    return "." + target + kStagingEnding;
}

bool Stopped(const std::atomic<bool>* stop) {
    return stop && stop->load();
}

using Clock = std::chrono::steady_clock;

// Where a removal stops, leaving the rest for a later one: at the flag, or once the time has come.
struct Halt {
    const std::atomic<bool>* flag = nullptr;
    std::optional<Clock::time_point> until;

    bool Now() const { return Stopped(flag) || (until && Clock::now() >= *until); }
};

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

bool RemoveTree(int parentFd, const std::string& name, const Halt& halt);

// Removes everything in the open folder; false when it was halted or something stayed.
bool RemoveChildren(int folderFd, const Halt& halt) {
    bool removed = true;
    for (const std::string& child : NamesIn(folderFd)) {
        if (halt.Now()) return false;
        removed = RemoveTree(folderFd, child, halt) && removed;
    }
    return removed;
}

// Removes what has the name in the folder, and everything below it when it is a folder; a
// symbolic link is removed itself, never followed. Something already gone counts as removed.
bool RemoveTree(int parentFd, const std::string& name, const Halt& halt) {
    if (unlinkat(parentFd, name.c_str(), 0) == 0 || errno == ENOENT) return true;
    const int fd = openat(parentFd, name.c_str(), kFolderFlags);
    if (fd < 0) return errno == ENOENT;
    const bool emptied = RemoveChildren(fd, halt);
    close(fd);
    return emptied && (unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT);
}

std::optional<struct stat> StatusOf(int folderFd, const std::string& name) {
    struct stat info {};
    if (fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return info;
}

bool IsFolder(int folderFd, const std::string& name) {
    const std::optional<struct stat> status = StatusOf(folderFd, name);
    return status && S_ISDIR(status->st_mode);
}

void CloseIfOpen(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Moves what has the name in the folder into the leftovers folder beside it, under a name of its
// own there; that name, or nothing when it could not be moved.
std::optional<std::string> MoveToLeftovers(int parentFd, const std::string& name) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (mkdirat(parentFd, kLeftoversFolder, 0700) != 0 && errno != EEXIST) return std::nullopt;
        const int roomFd = openat(parentFd, kLeftoversFolder, kFolderFlags);
        if (roomFd < 0) continue;  // removed in between, when it had just been emptied
        const std::string leftover = name + "-" + std::to_string(std::random_device()());
        const bool moved = renameat(parentFd, name.c_str(), roomFd, leftover.c_str()) == 0;
        const int error = errno;
        close(roomFd);
        if (moved) return leftover;
        // Another leftover of that name, or the folder removed in between: another try.
        if (error != EEXIST && error != ENOTEMPTY && error != ENOTDIR && error != ENOENT) return std::nullopt;
        if (error == ENOENT && !StatusOf(parentFd, name)) return std::nullopt;
    }
    return std::nullopt;
}

// Removes one leftover, and the leftovers folder with it when nothing else is left there.
bool RemoveLeftover(int parentFd, const std::string& leftover, const Halt& halt) {
    const int roomFd = openat(parentFd, kLeftoversFolder, kFolderFlags);
    if (roomFd < 0) return errno == ENOENT;
    const bool removed = RemoveTree(roomFd, leftover, halt);
    close(roomFd);
    if (removed) unlinkat(parentFd, kLeftoversFolder, AT_REMOVEDIR);
    return removed;
}

int OpenParentOf(const std::filesystem::path& parent) {
    return open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

StagingFolder::StagingFolder(const std::filesystem::path& target, const std::atomic<bool>* stop)
    : m_stop(stop) {
    const std::filesystem::path named = target.has_filename() ? target : target.parent_path();
    m_parent = named.has_parent_path() ? named.parent_path() : std::filesystem::path(".");
    m_name = named.filename().native();
    m_stagingName = StagingNameOf(m_name);
}

StagingFolder::~StagingFolder() {
    CloseIfOpen(m_keptFd);
    if (m_stagingFd >= 0) RemoveWhatIsLeft();
    CloseIfOpen(m_stagingFd);
    CloseIfOpen(m_parentFd);
}

void StagingFolder::RemoveWhatIsLeft() {
    if (m_committed) {
        // The archive is in whole: the mark goes at once, in one rename. What the new files
        // replaced goes with it and waits among the leftovers for a removal in the background;
        // when they replaced nothing, only empty folders are left, removed now.
        const bool replaced =
            std::any_of(m_moves.begin(), m_moves.end(), [](const Move& move) { return move.kept || move.swapped; });
        if (const std::optional<std::string> leftover = MoveToLeftovers(m_parentFd, m_stagingName)) {
            if (!replaced) RemoveLeftover(m_parentFd, *leftover, Halt{m_stop});
        } else {
            RemoveTree(m_parentFd, m_stagingName, Halt{m_stop});
        }
        return;
    }
    // A stopped extraction is on the way out of the program: nothing holds it, the next start tidies.
    if (Stopped(m_stop)) return;
    // The target is as it was before this attempt, which an earlier one may have left part new.
    if (m_stoodBefore)
        RemoveChildren(m_stagingFd, Halt{m_stop});
    else
        RemoveTree(m_parentFd, m_stagingName, Halt{m_stop});
}

bool StagingFolder::Prepare() {
    m_failure = UnpackFailure::Failed;
    if (!IsWholePart(m_name)) return false;
    std::error_code error;
    std::filesystem::create_directories(m_parent, error);
    if (error) return FailWith(error.value());
    m_parentFd = OpenParentOf(m_parent);
    if (m_parentFd < 0) return false;
    const std::optional<struct stat> target = StatusOf(m_parentFd, m_name);
    if (target ? !S_ISDIR(target->st_mode) : errno != ENOENT) return false;
    // The folder of an earlier attempt is emptied, not removed: while it stands, the target is
    // known to need this unpacking, also if this one is killed too.
    m_stagingFd = openat(m_parentFd, m_stagingName.c_str(), kFolderFlags);
    if (m_stagingFd >= 0) {
        m_stoodBefore = true;
        if (!RemoveChildren(m_stagingFd, Halt{m_stop})) return false;
    } else {
        if (errno != ENOENT && !RemoveTree(m_parentFd, m_stagingName, Halt{m_stop})) return false;
        if (mkdirat(m_parentFd, m_stagingName.c_str(), 0700) != 0) return FailWith(errno);
        m_stagingFd = openat(m_parentFd, m_stagingName.c_str(), kFolderFlags);
        if (m_stagingFd < 0) return false;
    }
    if (mkdirat(m_stagingFd, kNewFolder, 0777) != 0 || mkdirat(m_stagingFd, kKeptFolder, 0700) != 0)
        return FailWith(errno);
    m_keptFd = openat(m_stagingFd, kKeptFolder, kFolderFlags);
    if (m_keptFd < 0) return false;
    m_failure = UnpackFailure::None;
    return true;
}

bool StagingFolder::FailWith(int error) {
    m_failure = FailureOfError(error);
    return false;
}

std::filesystem::path StagingFolder::NewFiles() const {
    return m_parent / m_stagingName / kNewFolder;
}

bool StagingFolder::IsUnfinished(const std::filesystem::path& target) {
    const StagingFolder staging(target);
    const int parentFd = OpenParentOf(staging.m_parent);
    if (parentFd < 0) return false;
    const bool unfinished = IsFolder(parentFd, staging.m_stagingName);
    close(parentFd);
    return unfinished;
}

std::vector<std::string> StagingFolder::UnfinishedIn(const std::filesystem::path& parent) {
    std::vector<std::string> targets;
    const int parentFd = OpenParentOf(parent);
    if (parentFd < 0) return targets;
    const std::string_view ending = kStagingEnding;
    for (const std::string& name : NamesIn(parentFd)) {
        if (name.size() <= 1 + ending.size() || name[0] != '.' || !name.ends_with(ending)) continue;
        if (IsFolder(parentFd, name)) targets.push_back(name.substr(1, name.size() - 1 - ending.size()));
    }
    close(parentFd);
    return targets;
}

bool StagingFolder::SetAside(const std::filesystem::path& target) {
    const StagingFolder staging(target);
    const int parentFd = OpenParentOf(staging.m_parent);
    if (parentFd < 0) return false;
    const bool gone =
        !StatusOf(parentFd, staging.m_stagingName) || MoveToLeftovers(parentFd, staging.m_stagingName);
    close(parentFd);
    return gone;
}

StagingFolder::Removal StagingFolder::RemoveLeftovers(const std::filesystem::path& parent,
                                                      const std::atomic<bool>* stop,
                                                      std::optional<std::chrono::steady_clock::time_point> until) {
    const int parentFd = OpenParentOf(parent);
    if (parentFd < 0) return Removal::Failed;
    const Halt halt{stop, until};
    const bool removed = RemoveTree(parentFd, kLeftoversFolder, halt);
    close(parentFd);
    if (removed) return Removal::Done;
    return halt.Now() ? Removal::Halted : Removal::Failed;
}

bool StagingFolder::Commit() {
    m_failure = UnpackFailure::Failed;
    if (m_keptFd < 0) return false;
    const std::optional<struct stat> target = StatusOf(m_parentFd, m_name);
    if (!target) {
        if (errno != ENOENT) return false;
        if (renameat(m_stagingFd, kNewFolder, m_parentFd, m_name.c_str()) != 0) return FailWith(errno);
    } else {
        const int newFd = openat(m_stagingFd, kNewFolder, kFolderFlags);
        const int targetFd = openat(m_parentFd, m_name.c_str(), kFolderFlags);
        const bool merged = newFd >= 0 && targetFd >= 0 && Merge(newFd, targetFd, {});
        // Moves that a stop cut short stay as they are, under the mark: the next extraction puts
        // the archive in whole, and until then the target is not used.
        if (!merged && newFd >= 0 && targetFd >= 0 && !Stopped(m_stop)) Undo(newFd, targetFd);
        if (newFd >= 0) close(newFd);
        if (targetFd >= 0) close(targetFd);
        if (!merged) return false;
    }
    m_failure = UnpackFailure::None;
    m_committed = true;
    return true;
}

bool StagingFolder::Merge(int newFd, int targetFd, const std::filesystem::path& relative) {
    for (const std::string& name : NamesIn(newFd)) {
        if (Stopped(m_stop)) {
            m_failure = UnpackFailure::Stopped;
            return false;
        }
        const std::optional<struct stat> incoming = StatusOf(newFd, name);
        if (!incoming) return FailWith(errno);
        const std::optional<struct stat> existing = StatusOf(targetFd, name);
        if (!existing) {
            if (errno != ENOENT) return FailWith(errno);
            if (renameat(newFd, name.c_str(), targetFd, name.c_str()) != 0) return FailWith(errno);
            m_moves.push_back({relative / name, std::nullopt, true});
            continue;
        }
        if (!S_ISDIR(existing->st_mode)) {
            // A file of the old version, a link or anything else but a folder gives way to what the
            // archive has there, a file or a folder alike.
            if (!Replace(newFd, targetFd, name, relative / name)) return false;
            continue;
        }
        // A folder of the target takes no file in its place: it may hold the player's own files.
        if (!S_ISDIR(incoming->st_mode)) {
            m_folderInTheWay = (relative / name).generic_string();
            m_failure = UnpackFailure::FolderInTheWay;
            return false;
        }
        // A folder of the archive joins the target's folder of that name.
        const int from = openat(newFd, name.c_str(), kFolderFlags);
        const int to = openat(targetFd, name.c_str(), kFolderFlags);
        const bool merged = from >= 0 && to >= 0 && Merge(from, to, relative / name);
        if (from >= 0) close(from);
        if (to >= 0) close(to);
        if (!merged) return false;
    }
    return true;
}

bool StagingFolder::Replace(int newFd, int targetFd, const std::string& name,
                            const std::filesystem::path& relative) {
    // One call swaps the two, the old one then waiting in the new tree; where the file system
    // cannot, the old one is first moved into the kept folder.
    if (!m_swapRefused) {
        if (renameat2(newFd, name.c_str(), targetFd, name.c_str(), RENAME_EXCHANGE) == 0) {
            m_moves.push_back({relative, std::nullopt, true, true});
            return true;
        }
        if (errno != EINVAL && errno != ENOSYS) return FailWith(errno);
        m_swapRefused = true;
    }
    std::string kept = std::to_string(m_moves.size());
    if (renameat(targetFd, name.c_str(), m_keptFd, kept.c_str()) != 0) return FailWith(errno);
    m_moves.push_back({relative, std::move(kept), false});
    if (renameat(newFd, name.c_str(), targetFd, name.c_str()) != 0) return FailWith(errno);
    m_moves.back().movedIn = true;
    return true;
}

void StagingFolder::Undo(int newFd, int targetFd) {
    for (auto move = m_moves.rbegin(); move != m_moves.rend(); ++move) {
        const std::string name = move->relative.filename().native();
        const int from = OpenFolderBelow(newFd, move->relative.parent_path(), false);
        const int to = OpenFolderBelow(targetFd, move->relative.parent_path(), false);
        if (from >= 0 && to >= 0) {
            if (move->swapped) {
                renameat2(to, name.c_str(), from, name.c_str(), RENAME_EXCHANGE);
            } else {
                if (move->movedIn) renameat(to, name.c_str(), from, name.c_str());
                if (move->kept) renameat(m_keptFd, move->kept->c_str(), to, name.c_str());
            }
        }
        if (from >= 0) close(from);
        if (to >= 0) close(to);
    }
    m_moves.clear();
}
