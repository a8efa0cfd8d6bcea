#include "SingleInstanceLock.h"

#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "RuntimeFolder.h"

SingleInstanceLock::SingleInstanceLock(std::wstring name) : m_name(std::move(name)) {}

SingleInstanceLock::~SingleInstanceLock() { Release(); }

SingleInstanceLock::Result SingleInstanceLock::Acquire() {
    if (m_fd >= 0) return Result::Acquired;
    std::filesystem::path path = RuntimeFolder::FileFor(m_name, ".lock");
    if (path.empty()) return Result::Failed;
    // Close-on-exec: a program this one starts must not inherit (and so keep) the lock.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return Result::Failed;
    int locked;
    while ((locked = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
        bool busy = errno == EWOULDBLOCK;
        close(fd);
        return busy ? Result::HeldByAnother : Result::Failed;
    }
    m_fd = fd;
    return Result::Acquired;
}

void SingleInstanceLock::Release() {
    if (m_fd < 0) return;
    // The file stays: removing it would let a second program lock a fresh file of the same
    // name while a third still holds the old one.
    close(m_fd);
    m_fd = -1;
}
