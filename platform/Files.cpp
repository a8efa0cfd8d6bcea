#include "Files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AtomicFile.h"
#include "TextCodec.h"

namespace {

// A pipe without a writer opens at once this way, and a device without acting as a terminal;
// both are then refused as what they are.
int OpenRegularFileAt(int folderFd, const std::filesystem::path& name, int flags) {
    const int fd = openat(folderFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | flags);
    if (fd < 0) return -1;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

namespace Files {

std::filesystem::path FromWide(std::wstring_view path) {
    return std::filesystem::path(TextCodec::WideToUtf8(path));
}

std::filesystem::path FromGbk(std::string_view path) {
    return std::filesystem::path(TextCodec::GbkToUtf8(path));
}

bool HoldsControlByte(std::string_view name) {
    return std::any_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

std::wstring ExecutableFolder() {
    std::error_code error;
    std::string exe = std::filesystem::read_symlink("/proc/self/exe", error).string();
    std::wstring folder = TextCodec::Utf8ToWide(exe);
    return folder.substr(0, folder.rfind(L'/') + 1);
}

bool CreateFolderIfAbsent(const std::filesystem::path& path) {
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(path, error))) return true;
    return std::filesystem::create_directory(path, error);
}

int OpenRegularFile(const std::filesystem::path& path) {
    return OpenRegularFileAt(AT_FDCWD, path, 0);
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
    const int fd = OpenRegularFile(path);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> bytes = ReadWholeFile(fd);
    close(fd);
    return bytes;
}

std::optional<std::string> ReadWholeFile(int fd) {
    struct stat info {};
    std::string bytes;
    bool ok = fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
    // Read at the size the file has; a file that is still growing is read on to its end.
    if (ok && info.st_size > 0) bytes.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    char more[4096];
    while (ok) {
        const bool full = done == bytes.size();
        const ssize_t n =
            full ? read(fd, more, sizeof more) : read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n >= 0;
        if (n <= 0) break;
        if (full) bytes.append(more, static_cast<size_t>(n));
        done += static_cast<size_t>(n);
    }
    if (!ok) return std::nullopt;
    bytes.resize(done);
    return bytes;
}

std::optional<std::string> ReadRegularFile(int folderFd, const std::filesystem::path& name,
                                           std::uint64_t largest) {
    const int fd = OpenRegularFileAt(folderFd, name, O_NOFOLLOW);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::optional<std::string> bytes;
    if (fstat(fd, &info) == 0 && static_cast<std::uint64_t>(info.st_size) <= largest)
        bytes = ReadWholeFile(fd);
    close(fd);
    return bytes;
}

std::optional<std::filesystem::path> SetAside(const std::filesystem::path& path, std::string_view suffix) {
    for (int attempt = 0;; ++attempt) {
        std::filesystem::path kept = path;
        kept += suffix;
        if (attempt > 0) {
            kept += '-';
            kept += std::to_string(attempt);
        }
        // An earlier file kept under that name stays as it is.
        if (RenameWithoutReplacing(path, kept)) return kept;
        if (errno != EEXIST) return std::nullopt;
    }
}

bool RenameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // A file system without RENAME_NOREPLACE: a new link fails the same way on a name that is taken.
    if (errno != EINVAL || link(from.c_str(), to.c_str()) != 0) return false;
    unlink(from.c_str());
    return true;
}

void RemoveLeftoverTemporaries(const std::filesystem::path& path) {
    const std::string prefix = path.filename().string() + AtomicFile::kTemporaryInfix;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        // mkstemp's letters are ASCII letters and digits, and it makes plain files only.
        const bool temporaryName =
            name.size() == prefix.size() + AtomicFile::kTemporaryLetters && name.starts_with(prefix) &&
            std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                        [](unsigned char c) { return std::isalnum(c); });
        struct stat info {};
        // unlink never removes a folder, whatever stands under the name by then.
        if (temporaryName && lstat(entry.path().c_str(), &info) == 0 && S_ISREG(info.st_mode))
            unlink(entry.path().c_str());
    }
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    AtomicFile file(path);
    return file.Write(bytes) && file.Commit();
}

}  // namespace Files
