/*
 * Writes a file in place through raw POSIX calls and turns every refusal into a filesystem_error
 * carrying errno. The destructor unlinks a regular file whose Close never succeeded, so WriteWhole
 * leaves either all the bytes or no file.
 */
#include "tools/common/CheckedFile.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CheckedFile::CheckedFile(std::filesystem::path path) : m_path(std::move(path)) {
    m_fd = open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (m_fd < 0) Fail("cannot open for writing");
    struct stat status {};
    // A device or pipe is never unlinked, and a failed fstat counts as not regular.
    m_regular = fstat(m_fd, &status) == 0 && S_ISREG(status.st_mode);
}

CheckedFile::~CheckedFile() {
    if (m_fd < 0) return;
    close(m_fd);
    if (m_regular) unlink(m_path.c_str());
}

void CheckedFile::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(m_fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        // Nothing taken at all: the disk has no room.
        if (written == 0) errno = ENOSPC;
        if (written <= 0) Fail("cannot write");
        bytes.remove_prefix(static_cast<size_t>(written));
    }
}

void CheckedFile::Close() {
    const int closed = close(m_fd);
    // Cleared first, so the destructor neither closes again nor removes the file.
    m_fd = -1;
    if (closed == 0) return;
    // Saved because unlink may overwrite errno before Fail reads it.
    const int error = errno;
    if (m_regular) unlink(m_path.c_str());
    errno = error;
    Fail("cannot write");
}

void CheckedFile::WriteWhole(const std::filesystem::path& path, std::string_view bytes) {
    CheckedFile file(path);
    file.Write(bytes);
    file.Close();
}

void CheckedFile::Fail(const char* what) const {
    throw std::filesystem::filesystem_error(what, m_path, std::error_code(errno, std::generic_category()));
}
