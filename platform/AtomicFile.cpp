/*
 * Bytes go to a mkstemp temporary beside the target; Commit or CommitNew flushes and renames it
 * into place, and the destructor removes a temporary that neither of them reached.
 */
#include "AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "Files.h"

AtomicFile::AtomicFile(std::filesystem::path target) : m_target(std::move(target)) {
    std::filesystem::path temporary = m_target;
    temporary += kTemporaryInfix + std::string(kTemporaryLetters, 'X');
    m_temporary = temporary.string();
    // mkstemp fills in the X letters in place; when it fails, m_fd stays negative and every later
    // call returns false.
    m_fd = mkstemp(m_temporary.data());
    m_ok = m_fd >= 0;
}

AtomicFile::~AtomicFile() {
    if (m_fd < 0) return;
    close(m_fd);
    unlink(m_temporary.c_str());
}

bool AtomicFile::Write(std::string_view bytes) {
    while (m_ok && !bytes.empty()) {
        const ssize_t n = write(m_fd, bytes.data(), bytes.size());
        // A 0-byte write counts as failure, so the loop cannot spin; short writes continue from
        // where they stopped.
        if (n < 0 && errno == EINTR) continue;
        m_ok = n > 0;
        if (m_ok) bytes.remove_prefix(static_cast<size_t>(n));
    }
    return m_ok;
}

bool AtomicFile::Commit() {
    // The new file keeps the old one's permissions.
    struct stat old {};
    return Finish(stat(m_target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644, true);
}

bool AtomicFile::CommitNew(mode_t mode) {
    return Finish(mode, false);
}

bool AtomicFile::Finish(mode_t mode, bool replace) {
    if (m_fd < 0) return false;
    bool ok = m_ok && fchmod(m_fd, mode) == 0 && fsync(m_fd) == 0;
    // close runs even after an earlier failure, so the descriptor is never left open.
    ok = close(m_fd) == 0 && ok;
    m_fd = -1;
    ok = ok && (replace ? std::rename(m_temporary.c_str(), m_target.c_str()) == 0
                        : Files::RenameWithoutReplacing(m_temporary, m_target));
    if (!ok) unlink(m_temporary.c_str());
    m_ok = false;
    return ok;
}
