// The worker's status sequences against the real content server (nginx over the demo content).
#include <gtest/gtest.h>

#include "DownloadFixture.h"
#include "TestContentServer.h"
#include "client/core/DownloadMessages.h"
#include "net/HttpParsing.h"
#include "net/HttpText.h"
#include "platform/Files.h"

namespace {

using StatusList = std::vector<unsigned>;
using TestContentServer::LoggedRequest;

// Every test here fetches the same demo archive from the shared content server. The worker is
// judged by two things: the status messages it sends, and the server's own request log, filtered
// down to this test's URI.
class DownloadTaskNginx : public DownloadFixture {
  protected:
    static constexpr int kId = 1234;
    // Path relative to the server root. It is used both to read the expected bytes from disk and
    // to build the request URL.
    const std::string kFile = "download/1/1234.zip";
    // The query names the test run, so the log lines are this test's own.
    const std::string kUri = "/" + kFile +
                             "?test=" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                             "-" + TestContentServer::RunTag();

    // The expected bytes are read straight from the folder the server serves, so the test keeps no
    // copy of the archive.
    std::string Remote() const { return *Files::ReadWholeFile(TestContentServer::Root() / kFile); }
    // kUri begins with "/", and Url takes the path without it, hence the substr(1).
    std::string Url() const { return TestContentServer::Url(kUri.substr(1)); }
    std::vector<LoggedRequest> Logged() const {
        // Only log lines whose URI equals kUri count. That leaves out other tests' requests and
        // the separate probe request in PartialArchiveIsResumed.
        return TestContentServer::Requests([&](const std::string& uri) { return uri == kUri; });
    }
};

TEST_F(DownloadTaskNginx, FreshDownloadIsFetchedAndUnpacked) {
    ASSERT_EQ(Add(kId, Url()), 0);
    ASSERT_TRUE(WaitForEnd(kId));
    EXPECT_EQ(Statuses(kId), (StatusList{DL_STARTED, DL_TRANSFERRING, DL_COMPLETE}));
    EXPECT_TRUE(Archive(kId) == Remote());
    EXPECT_TRUE(std::filesystem::exists(GameFolder(kId) / "index.dat"));
    std::vector<LoggedRequest> logged = Logged();
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0].method, "HEAD");
    EXPECT_EQ(logged[1].method, "GET");
    EXPECT_EQ(logged[1].status, 206);
    // The client's Range ends at the total size, not at the last byte's index, so a file of N
    // bytes is asked for as "bytes=0-N".
    EXPECT_EQ(logged[1].range, "bytes=0-" + std::to_string(Remote().size()));
}

TEST_F(DownloadTaskNginx, PartialArchiveIsResumed) {
    const std::string remote = Remote();
    // The version an earlier attempt met, asked for apart from this test's own requests.
    const std::string head =
        HttpText().Head(TestContentServer::Url(kFile + "?probe-" + TestContentServer::RunTag()));
    // Half the archive, the validator the server reports and the total size, written as an
    // interrupted attempt would leave them. The GET must then ask from the half onward.
    WritePartial(kId, remote.substr(0, remote.size() / 2), ParseValidator(head),
                 static_cast<std::int64_t>(remote.size()));
    ASSERT_EQ(Add(kId, Url()), 0);
    ASSERT_TRUE(WaitForEnd(kId));
    EXPECT_EQ(Statuses(kId), (StatusList{DL_STARTED, DL_TRANSFERRING, DL_COMPLETE}));
    EXPECT_TRUE(Archive(kId) == remote);
    ASSERT_EQ(Logged().size(), 2u);
    EXPECT_EQ(Logged()[1].range,
              "bytes=" + std::to_string(remote.size() / 2) + "-" + std::to_string(remote.size()));
}

TEST_F(DownloadTaskNginx, CompleteArchiveIsOnlyAskedAbout) {
    // A whole archive is already on disk, so one HEAD confirms it and no GET follows.
    m_folder.Write("download/1234.zip", Remote());
    ASSERT_EQ(Add(kId, Url()), 0);
    ASSERT_TRUE(WaitForEnd(kId));
    EXPECT_EQ(Statuses(kId), (StatusList{DL_STARTED, DL_COMPLETE}));
    ASSERT_EQ(Logged().size(), 1u);
    EXPECT_EQ(Logged()[0].method, "HEAD");
}

TEST_F(DownloadTaskNginx, MissingArchiveIsRefusedByItsStatus) {
    // A path with no file behind it. The HEAD answer alone ends the task with DL_BAD_LENGTH, and
    // no archive file is created.
    ASSERT_EQ(Add(kId, TestContentServer::Url("download/65/65000.zip?test=" + TestContentServer::RunTag())), 0);
    ASSERT_TRUE(WaitForEnd(kId));
    EXPECT_EQ(Statuses(kId), (StatusList{DL_STARTED, DL_BAD_LENGTH}));
    EXPECT_FALSE(std::filesystem::exists(ArchivePath(kId)));
}

TEST_F(DownloadTaskNginx, QueuedPausedStartsWhenContinued) {
    // Added with 1 as the last argument, the task is queued paused. Only DL_PAUSE is sent, and
    // nothing reaches the server until OP_RESUME.
    ASSERT_EQ(Add(kId, Url(), "48k", 1), 0);
    EXPECT_EQ(Statuses(kId), (StatusList{DL_PAUSE}));
    EXPECT_TRUE(Logged().empty());
    Control(kId, OP_RESUME);
    ASSERT_TRUE(WaitForEnd(kId));
    EXPECT_EQ(Statuses(kId), (StatusList{DL_PAUSE, DL_STARTED, DL_TRANSFERRING, DL_COMPLETE}));
    EXPECT_TRUE(Archive(kId) == Remote());
}

}  // namespace
