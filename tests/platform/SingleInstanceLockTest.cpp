#include <gtest/gtest.h>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/RuntimeFolder.h"
#include "platform/SingleInstanceLock.h"

namespace {

using Result = SingleInstanceLock::Result;

TEST(SingleInstanceLock, OneHolderPerName) {
    SingleInstanceLock first(L"Orbelle");
    SingleInstanceLock second(L"Orbelle");
    SingleInstanceLock other(L"Novalift");
    EXPECT_EQ(first.Acquire(), Result::Acquired);
    EXPECT_EQ(second.Acquire(), Result::HeldByAnother);
    EXPECT_FALSE(second.IsHeld());
    EXPECT_EQ(other.Acquire(), Result::Acquired);
    first.Release();
    EXPECT_EQ(second.Acquire(), Result::Acquired);
}

TEST(SingleInstanceLock, ALockLeftByADeadHolderIsTaken) {
    std::string path = RuntimeFolder::FileFor(L"Orbelle", ".lock").string();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // Only async-signal-safe calls after fork.
        int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
        char ok = (fd >= 0 && flock(fd, LOCK_EX) == 0) ? 1 : 0;
        (void)!write(ready[1], &ok, 1);
        for (;;) pause();
    }
    close(ready[1]);
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    close(ready[0]);
    ASSERT_EQ(ok, 1);

    SingleInstanceLock lock(L"Orbelle");
    EXPECT_EQ(lock.Acquire(), Result::HeldByAnother);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(lock.Acquire(), Result::Acquired);
}

}  // namespace
