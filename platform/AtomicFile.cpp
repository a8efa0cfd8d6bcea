#include "AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

AtomicFile::AtomicFile(std::filesystem::path target) : m_target(std::move(target)) {
    std::filesystem::path temporary = m_target;
    temporary += kTemporaryInfix + std::string(kTemporaryLetters, 'X');
    m_temporary = temporary.string();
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
        if (n < 0 && errno == EINTR) continue;
        m_ok = n > 0;
        if (m_ok) bytes.remove_prefix(static_cast<size_t>(n));
    }
    return m_ok;
}

bool AtomicFile::Commit() {
    if (m_fd < 0) return false;
    // The new file keeps the old one's permissions.
    struct stat old {};
    const mode_t mode = stat(m_target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    bool ok = m_ok && fchmod(m_fd, mode) == 0 && fsync(m_fd) == 0;
    ok = close(m_fd) == 0 && ok;
    m_fd = -1;
    ok = ok && std::rename(m_temporary.c_str(), m_target.c_str()) == 0;
    if (!ok) unlink(m_temporary.c_str());
    m_ok = false;
    return ok;
}
