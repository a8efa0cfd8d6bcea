#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include "TempFolder.h"
#include "platform/DiskSpace.h"

namespace {

TEST(DiskSpace, FreeBytesAreWhatThisUserMayWrite) {
    TempFolder temp;
    std::optional<std::uint64_t> free = DiskSpace::FreeBytes(temp.Path());
    ASSERT_TRUE(free.has_value());
    struct statvfs info {};
    ASSERT_EQ(statvfs(temp.Path().c_str(), &info), 0);
    // Not the blocks kept for root: at most the user's share, give or take concurrent writes.
    EXPECT_LE(*free, static_cast<std::uint64_t>(info.f_bfree) * info.f_frsize);
    EXPECT_GT(*free, 0u);
}

TEST(DiskSpace, NothingForAPathThatCannotBeAsked) {
    EXPECT_FALSE(DiskSpace::FreeBytes("/no/such/folder").has_value());
    EXPECT_FALSE(DiskSpace::FreeBytes("").has_value());
}

}  // namespace
