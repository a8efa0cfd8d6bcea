// HttpText against the real content server (nginx over the demo content).
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "TempFolder.h"
#include "TestContentServer.h"
#include "net/DownloadMarker.h"
#include "net/HttpParsing.h"
#include "net/HttpText.h"
#include "platform/Files.h"
#include "platform/TextEncoding.h"

namespace {

using TestContentServer::LoggedRequest;

// The log is filtered by the exact URI, query included, so each test sees only requests from its
// own run.
std::vector<LoggedRequest> RequestsFor(const std::string& uri) {
    return TestContentServer::Requests([&](const std::string& logged) { return logged == uri; });
}

class HttpTextNginx : public ::testing::Test {
  protected:
    // A file of the demo tree; the query names the test run, so the log lines are its own.
    const std::string kFile = "download/1/1234.zip";
    const std::string kUri = "/" + kFile +
                             "?test=" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                             "-" + TestContentServer::RunTag();

    // The served file is read straight from the server root and dereferenced unchecked, so the
    // demo file must exist there.
    std::string Remote() const { return *Files::ReadWholeFile(TestContentServer::Root() / kFile); }
    std::string Local() const { return (folder.Path() / "game.zip").string(); }
    int Download() const {
        HttpText http;
        // substr(1) drops the leading slash that kUri keeps for matching the log.
        return http.DownloadFile(Local(), TestContentServer::Url(kUri.substr(1)));
    }
    // The version the server names now (its ETag).
    std::string CurrentVersion() const {
        HttpText http;
        return ParseValidator(http.Head(TestContentServer::Url(kUri.substr(1))));
    }
    std::int64_t RemoteSize() const { return static_cast<std::int64_t>(Remote().size()); }
    // ReadWriteMarker fills its string on Read, so it gets a copy here, and its result is ignored.
    void WriteMarker(std::string value) const {
        ReadWriteMarker(value, MarkerPath(Local()), MarkerMode::Write);
    }
    bool MarkerExists() const { return std::filesystem::exists(MarkerPath(Local())); }

    TempFolder folder;
};

}  // namespace

// A fresh download sends a HEAD and then one ranged GET from byte 0 that is answered 206, and it
// leaves no marker once the file is whole.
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

// A local file already holding the remote bytes is finished after the HEAD alone, with or without
// a leftover marker of the current version, and that marker is removed.
TEST_F(HttpTextNginx, ACompleteFileNeedsOnlyTheHead) {
    struct Case {
        const char* name;
        bool markerOfThisVersion;  // a transfer that completed the file ended before its marker went
    } cases[] = {{"without a marker", false}, {"with the marker of the server's version", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write("game.zip", Remote());
        if (c.markerOfThisVersion) {
            ASSERT_TRUE(WriteVersionMarker(MarkerPath(Local()), CurrentVersion(), RemoteSize()));
        }
        // The log keeps growing across cases, so the count is taken before each download.
        const size_t asked = RequestsFor(kUri).size();
        EXPECT_EQ(Download(), 0);
        EXPECT_FALSE(MarkerExists());
        std::vector<LoggedRequest> requests = RequestsFor(kUri);
        ASSERT_EQ(requests.size(), asked + 1);
        EXPECT_EQ(requests.back().method, "HEAD");
    }
}

// A third of the file, with a marker naming the current ETag and size, resumes with a GET whose
// range starts at the bytes already held.
TEST_F(HttpTextNginx, APartWithItsMarkerResumes) {
    const std::string remote = Remote();
    const size_t part = remote.size() / 3;
    folder.Write("game.zip", remote.substr(0, part));
    ASSERT_TRUE(WriteVersionMarker(MarkerPath(Local()), CurrentVersion(), RemoteSize()));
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
    const std::string version = CurrentVersion();
    // CurrentVersion is empty for a weak ETag, so the cases below rely on a strong one.
    ASSERT_TRUE(version.starts_with('"')) << "nginx names its files by a strong ETag";
    const std::string oldClientsDate =
        ParseLastModified(HttpText().Head(TestContentServer::Url(kUri.substr(1))));
    // This builds marker text in WriteVersionMarker's "size validator" form, so cases can forge a
    // wrong size or validator.
    auto named = [](const std::string& validator, std::int64_t size) {
        return std::to_string(size) + " " + validator;
    };
    const std::string half(remote.size() / 2, 'x');
    struct Case {
        const char* name;
        std::string local;
        std::optional<std::string> marker;  // its value
    } cases[] = {
        {"another version", half, named("\"5f3a-493e0\"", RemoteSize())},
        {"the version at another size", half, named(version, RemoteSize() + 1)},
        {"an older client's marker of this date", half, oldClientsDate},
        {"no marker", half, std::nullopt},
        {"larger than the remote file", std::string(remote.size() + 10, 'x'), named(version, RemoteSize())},
        {"as long as the remote file, but a part of a longer one", std::string(remote.size(), 'x'),
         named(version, RemoteSize() * 2)},
    };
    // Every case must end with the whole file fetched again from byte 0 and its marker gone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write("game.zip", c.local);
        // This clears the previous case's marker so that only this case's marker is present.
        std::filesystem::remove(MarkerPath(Local()));
        if (c.marker) WriteMarker(*c.marker);
        EXPECT_EQ(Download(), 0);
        EXPECT_EQ(folder.Read("game.zip"), remote);
        EXPECT_FALSE(MarkerExists());
        const std::vector<LoggedRequest> requests = RequestsFor(kUri);
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().range, "bytes=0-" + std::to_string(remote.size()));
    }
}

TEST_F(HttpTextNginx, AMissingFileIsNotCreated) {
    HttpText http;
    // A missing remote file gives -1 and leaves neither a local file nor a marker.
    EXPECT_EQ(http.DownloadFile(Local(), TestContentServer::Url("download/9/no-such.zip")), -1);
    EXPECT_FALSE(std::filesystem::exists(Local()));
    EXPECT_FALSE(MarkerExists());
}

TEST(HttpTextNginxGet, ADayListComesBackInTheLocalCodePage) {
    HttpText http;
    const std::string list = http.Get(TestContentServer::Url("file/cls/7.xml"));
    const std::string expected = *Files::ReadWholeFile(TestContentServer::Root() / "file/cls/7.xml");
    // The UTF-8 body is turned into the local code page through wide text, and a 404 gives an
    // empty string instead of the error page.
    EXPECT_EQ(list, WideToLocal(Utf8ToWide(expected)));
    EXPECT_NE(list.find("<gamelist>"), std::string::npos);

    HttpText missing;
    EXPECT_EQ(missing.Get(TestContentServer::Url("file/cls/400.xml")), "") << "a 404 page is not a list";
}
