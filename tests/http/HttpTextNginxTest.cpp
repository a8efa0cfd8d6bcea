// HttpText against the real content server (nginx over the demo content).
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include <unistd.h>

#include "TempFolder.h"
#include "TestContentServer.h"
#include "client/core/DownloadMarker.h"
#include "client/core/HttpParsing.h"
#include "client/core/HttpText.h"
#include "client/core/TextEncoding.h"
#include "platform/Files.h"

namespace {

using TestContentServer::LoggedRequest;

std::vector<LoggedRequest> RequestsFor(const std::string& uri) {
    return TestContentServer::Requests([&](const std::string& logged) { return logged == uri; });
}

class HttpTextNginx : public ::testing::Test {
  protected:
    // A file of the demo tree; the query names the test run, so the log lines are its own.
    const std::string kFile = "download/1/1234.zip";
    const std::string kUri = "/" + kFile +
                             "?test=" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                             "-" + std::to_string(getpid());

    std::string Remote() const { return *Files::ReadWholeFile(TestContentServer::Root() / kFile); }
    std::string Local() const { return (folder.Path() / "game.zip").string(); }
    int Download() const {
        HttpText http;
        return http.DownloadFile(Local(), TestContentServer::Url(kUri.substr(1)));
    }
    std::string CurrentLastModified() const {
        HttpText http;
        std::string value = ParseLastModified(http.Head(TestContentServer::Url(kUri.substr(1))));
        return value;
    }
    void WriteMarker(std::string value) const {
        ReadWriteMarker(value, MarkerPath(Local()), MarkerMode::Write);
    }
    bool MarkerExists() const { return std::filesystem::exists(MarkerPath(Local())); }

    TempFolder folder;
};

}  // namespace

TEST_F(HttpTextNginx, AFreshFileIsFetchedWhole) {
    EXPECT_EQ(Download(), 0);
    EXPECT_EQ(folder.Read("game.zip"), Remote());
    EXPECT_FALSE(MarkerExists());
    std::vector<LoggedRequest> requests = RequestsFor(kUri);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "HEAD");
    EXPECT_EQ(requests[1].status, 206);
    EXPECT_EQ(requests[1].range, "bytes=0-" + std::to_string(Remote().size()));
}

TEST_F(HttpTextNginx, ACompleteFileNeedsOnlyTheHead) {
    folder.Write("game.zip", Remote());
    WriteMarker("old");
    EXPECT_EQ(Download(), 0);
    EXPECT_TRUE(MarkerExists()) << "an old marker stays where it is";
    std::vector<LoggedRequest> requests = RequestsFor(kUri);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "HEAD");
}

TEST_F(HttpTextNginx, APartWithItsMarkerResumes) {
    const std::string remote = Remote();
    const size_t part = remote.size() / 3;
    folder.Write("game.zip", remote.substr(0, part));
    WriteMarker(CurrentLastModified());
    EXPECT_EQ(Download(), 0);
    EXPECT_EQ(folder.Read("game.zip"), remote);
    EXPECT_FALSE(MarkerExists());
    std::vector<LoggedRequest> requests = RequestsFor(kUri);
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().range, "bytes=" + std::to_string(part) + "-" + std::to_string(remote.size()));
    EXPECT_EQ(requests.back().status, 206);
}

TEST_F(HttpTextNginx, APartThatCannotBeTrustedStartsOver) {
    const std::string remote = Remote();
    struct Case {
        const char* name;
        std::string local;
        std::optional<std::string> marker;
    } cases[] = {
        {"another Last-Modified", std::string(remote.size() / 2, 'x'), "Mon,01Jan202000:00:00GMT\r"},
        {"no marker", std::string(remote.size() / 2, 'x'), std::nullopt},
        {"larger than the remote file", std::string(remote.size() + 10, 'x'), CurrentLastModified()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write("game.zip", c.local);
        std::filesystem::remove(MarkerPath(Local()));
        if (c.marker) WriteMarker(*c.marker);
        EXPECT_EQ(Download(), 0);
        EXPECT_EQ(folder.Read("game.zip"), remote);
        EXPECT_EQ(RequestsFor(kUri).back().range, "bytes=0-" + std::to_string(remote.size()));
    }
}

TEST_F(HttpTextNginx, AMissingFileIsNotCreated) {
    HttpText http;
    EXPECT_EQ(http.DownloadFile(Local(), TestContentServer::Url("download/9/no-such.zip")), -1);
    EXPECT_FALSE(std::filesystem::exists(Local()));
    EXPECT_FALSE(MarkerExists());
}

TEST(HttpTextNginxGet, ADayListComesBackInTheLocalCodePage) {
    HttpText http;
    const std::string list = http.Get(TestContentServer::Url("file/cls/7.xml"));
    const std::string expected = *Files::ReadWholeFile(TestContentServer::Root() / "file/cls/7.xml");
    EXPECT_EQ(list, WideToLocal(Utf8ToWide(expected)));
    EXPECT_NE(list.find("<gamelist>"), std::string::npos);

    HttpText missing;
    EXPECT_EQ(missing.Get(TestContentServer::Url("file/cls/400.xml")), "") << "a 404 page is not a list";
}
