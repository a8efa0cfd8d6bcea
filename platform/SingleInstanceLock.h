#pragma once

#include <string>

// Admits one running program per name and user: an flock on a lock file named after the
// name in the user's runtime folder. The kernel drops the lock when its holder ends in any
// way, so a lock left by a program that died is simply taken over.
class SingleInstanceLock {
public:
    explicit SingleInstanceLock(std::wstring name);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    enum class Result { Acquired, HeldByAnother, Failed };
    // Takes the lock without waiting. Failed when the lock file cannot be opened.
    Result Acquire();
    bool IsHeld() const { return m_fd >= 0; }
    void Release();

private:
    std::wstring m_name;
    int m_fd = -1;
};
