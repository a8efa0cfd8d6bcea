// The worker's status sequences and what it leaves on disk, against a scripted server.
#include <gtest/gtest.h>

#include <random>

#include "DownloadFixture.h"
#include "ScriptedHttpServer.h"
#include "client/core/DownloadMessages.h"

namespace {

using StatusList = std::vector<unsigned>;

const std::string kArchive = DownloadFixture::GameArchive(300000);

class DownloadTaskTest : public DownloadFixture {
  protected:
    std::string Url() const { return m_server.Url("download/0/7.zip"); }
    std::vector<std::string> Methods() const {
        std::vector<std::string> methods;
        for (const HttpRequest& r : m_server.Requests()) methods.push_back(r.method);
        return methods;
    }
    std::string LastRange() const { return m_server.Requests().back().Header("Range"); }

    ScriptedHttpServer m_server{
        [](const HttpRequest& request) { return HttpReply::ForFile(request, kArchive); }};
};

TEST_F(DownloadTaskTest, FreshDownloadIsFetchedWholeAndUnpacked) {
    ASSERT_EQ(Add(7, Url()), 0);
    ASSERT_TRUE(WaitForEnd(7));
    EXPECT_EQ(Statuses(7), (StatusList{DL_STARTED, DL_TRANSFERRING, DL_COMPLETE}));
    EXPECT_EQ(Archive(7), kArchive);
    EXPECT_EQ(Methods(), (std::vector<std::string>{"HEAD", "GET"}));
    EXPECT_EQ(LastRange(), "bytes=0-" + std::to_string(kArchive.size()));
    EXPECT_TRUE(std::filesystem::exists(GameFolder(7) / "index.dat"));
    EXPECT_TRUE(std::filesystem::exists(GameFolder(7) / "data/level.bin"));
}

// A download resumed from 100000 bytes on disk, against the answers servers give.
TEST_F(DownloadTaskTest, ResumedDownloadIsJudgedByTheAnswer) {
    using Script = ScriptedHttpServer::Script;
    struct ResumeCase {
        const char* label;
        Script script;
        unsigned last;
        std::string archive;
    };
    const std::string prefix = kArchive.substr(0, 100000);
    const ResumeCase cases[] = {
        {"range honoured", [](const HttpRequest& r) { return HttpReply::ForFile(r, kArchive); }, DL_COMPLETE,
         kArchive},
        {"range ignored: the whole file from empty",
         [](const HttpRequest& r) {
             return HttpReply::ForFile(HttpRequest{r.method, r.target, {}}, kArchive);
         },
         DL_COMPLETE, kArchive},
        {"range from another place: refused",
         [](const HttpRequest& r) {
             HttpRequest shifted = r;
             if (!r.Header("Range").empty()) shifted.headers = {{"Range", "bytes=5-"}};
             return HttpReply::ForFile(shifted, kArchive);
         },
         DL_INCOMPLETE, prefix},
        {"header names in other cases",
         [](const HttpRequest& r) {
             HttpReply reply = HttpReply::ForFile(r, kArchive);
             reply.sendContentLength = false;
             reply.headers.emplace_back("content-length", std::to_string(reply.body.size()));
             for (auto& [name, value] : reply.headers)
                 if (name == "Content-Range") name = "CONTENT-RANGE";
             return reply;
         },
         DL_COMPLETE, kArchive},
    };
    int id = 20;
    for (const ResumeCase& c : cases) {
        SCOPED_TRACE(c.label);
        m_server.SetScript(c.script);
        m_folder.Write("download/" + std::to_string(id) + ".zip", prefix);
        ASSERT_EQ(Add(id, Url()), 0);
        ASSERT_TRUE(WaitForEnd(id));
        EXPECT_EQ(Statuses(id), (StatusList{DL_STARTED, DL_TRANSFERRING, c.last}));
        EXPECT_EQ(LastRange(), "bytes=100000-" + std::to_string(kArchive.size()));
        EXPECT_EQ(Archive(id), c.archive);
        ++id;
    }
}

TEST_F(DownloadTaskTest, CompleteArchiveIsNeitherFetchedNorUnpacked) {
    m_folder.Write("download/7.zip", kArchive);
    ASSERT_EQ(Add(7, Url()), 0);
    ASSERT_TRUE(WaitForEnd(7));
    EXPECT_EQ(Statuses(7), (StatusList{DL_STARTED, DL_COMPLETE}));
    EXPECT_EQ(Methods(), (std::vector<std::string>{"HEAD"}));
    EXPECT_FALSE(std::filesystem::exists(GameFolder(7)));
}

TEST_F(DownloadTaskTest, LongerArchiveStartsAgainFromEmpty) {
    m_folder.Write("download/7.zip", kArchive + "trailing bytes");
    ASSERT_EQ(Add(7, Url()), 0);
    ASSERT_TRUE(WaitForEnd(7));
    EXPECT_EQ(LastRange(), "bytes=0-" + std::to_string(kArchive.size()));
    EXPECT_EQ(Archive(7), kArchive);
}

TEST_F(DownloadTaskTest, ErrorAnswersAreNeverStored) {
    struct ErrorCase {
        const char* label;
        int headStatus;
        int getStatus;
        StatusList expected;
    };
    const ErrorCase cases[] = {
        {"head not found", 404, 404, {DL_STARTED, DL_BAD_LENGTH}},
        {"head server error", 500, 500, {DL_STARTED, DL_BAD_LENGTH}},
        {"get server error", 200, 500, {DL_STARTED, DL_TRANSFERRING, DL_INCOMPLETE}},
        {"get not satisfiable", 200, 416, {DL_STARTED, DL_TRANSFERRING, DL_INCOMPLETE}},
    };
    int id = 10;
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.label);
        m_server.SetScript([&](const HttpRequest& request) {
            if (request.method == "HEAD" && c.headStatus == 200) return HttpReply::ForFile(request, kArchive);
            return HttpReply::Status(request.method == "HEAD" ? c.headStatus : c.getStatus, "Error",
                                     std::string(5000, 'E'));
        });
        m_folder.Write("download/" + std::to_string(id) + ".zip", kArchive.substr(0, 1000));
        ASSERT_EQ(Add(id, Url()), 0);
        ASSERT_TRUE(WaitForEnd(id));
        EXPECT_EQ(Statuses(id), c.expected);
        EXPECT_EQ(Archive(id), kArchive.substr(0, 1000));
        ++id;
    }
}

TEST_F(DownloadTaskTest, HeaderRequestWithoutAnswerOrLength) {
    m_server.SetScript([](const HttpRequest& request) {
        HttpReply reply = HttpReply::ForFile(request, kArchive);
        reply.sendContentLength = false;
        return reply;
    });
    ASSERT_EQ(Add(7, Url()), 0);
    ASSERT_TRUE(WaitForEnd(7));
    EXPECT_EQ(Statuses(7), (StatusList{DL_STARTED, DL_BAD_LENGTH}));

    ASSERT_EQ(Add(8, "http://127.0.0.1:1/download/0/8.zip"), 0);
    ASSERT_TRUE(WaitForEnd(8));
    EXPECT_EQ(Statuses(8), (StatusList{DL_STARTED, DL_NO_HEADERS}));
    EXPECT_FALSE(std::filesystem::exists(ArchivePath(8)));
}

TEST_F(DownloadTaskTest, FullDiskEndsTheTransferIncomplete) {
    std::filesystem::create_symlink("/dev/full", ArchivePath(7));  // every write fails: no space
    ASSERT_EQ(Add(7, Url()), 0);
    ASSERT_TRUE(WaitForEnd(7));
    EXPECT_EQ(Statuses(7), (StatusList{DL_STARTED, DL_TRANSFERRING, DL_INCOMPLETE}));
    EXPECT_FALSE(std::filesystem::exists(GameFolder(7)));
}

TEST_F(DownloadTaskTest, SpacesOfTheUrlAreEscaped) {
    ASSERT_EQ(Add(7, m_server.Url("download/0/my game 7.zip")), 0);
    ASSERT_TRUE(WaitForEnd(7));
    ASSERT_EQ(m_server.Requests().size(), 2u);
    EXPECT_EQ(m_server.Requests()[0].target, "/download/0/my%20game%207.zip");
    EXPECT_EQ(m_server.Requests()[1].target, "/download/0/my%20game%207.zip");
}

TEST_F(DownloadTaskTest, SizesBeyondTwoGigabytesAreAskedFor) {
    const std::int64_t huge = 3LL << 30;
    m_server.SetScript([&](const HttpRequest& request) {
        HttpReply reply = HttpReply::ForFile(request, kArchive);
        reply.sendContentLength = false;
        reply.headers.emplace_back("Content-Length", std::to_string(request.method == "HEAD" ? huge : 1000));
        reply.body = reply.body.substr(0, 1000);
        return reply;
    });
    ASSERT_EQ(Add(7, Url()), 0);
    ASSERT_TRUE(WaitForEnd(7));
    EXPECT_EQ(LastRange(), "bytes=0-" + std::to_string(huge));
    EXPECT_EQ(Statuses(7), (StatusList{DL_STARTED, DL_TRANSFERRING, DL_INCOMPLETE}));
}

TEST_F(DownloadTaskTest, TransferHeldPastItsTimeOutEndsIncomplete) {
    // 20000 bytes are given 20000 / 5120 + 1 = 4 seconds, at 10000 a second they need two.
    const std::string small = kArchive.substr(0, 20000);
    m_server.SetScript([&](const HttpRequest& request) {
        HttpReply reply = HttpReply::ForFile(request, small);
        reply.bytesPerSecond = 10000;
        return reply;
    });
    ASSERT_EQ(Add(7, Url()), 0);
    ASSERT_TRUE(WaitForStatus(7, DL_TRANSFERRING));
    Control(7, OP_PAUSE);
    ASSERT_TRUE(WaitForEnd(7));
    EXPECT_EQ(Statuses(7), (StatusList{DL_STARTED, DL_TRANSFERRING, DL_INCOMPLETE}));
    std::string kept = Archive(7);
    EXPECT_LT(kept.size(), small.size());
    EXPECT_EQ(kept, small.substr(0, kept.size()));
}

TEST_F(DownloadTaskTest, StoppedTransferKeepsItsPrefixAndResumesLater) {
    m_server.SetScript([](const HttpRequest& request) {
        HttpReply reply = HttpReply::ForFile(request, kArchive);
        reply.stallAfter = 50000;
        return reply;
    });
    ASSERT_EQ(Add(7, Url()), 0);
    ASSERT_TRUE(WaitForProgress(7, [](LPARAM l) { return l != 0; }));
    Control(7, OP_REMOVE);
    ASSERT_TRUE(m_window.WaitFor(WM_DOWNLOAD_RESULT));
    EXPECT_EQ(Statuses(7), (StatusList{DL_STARTED, DL_TRANSFERRING}));
    EXPECT_EQ(Archive(7), kArchive.substr(0, 50000));

    m_server.SetScript([](const HttpRequest& request) { return HttpReply::ForFile(request, kArchive); });
    m_window.Clear();
    ASSERT_EQ(Add(7, Url()), 0);
    ASSERT_TRUE(WaitForEnd(7));
    EXPECT_EQ(LastRange(), "bytes=50000-" + std::to_string(kArchive.size()));
    EXPECT_EQ(Archive(7), kArchive);
}

TEST_F(DownloadTaskTest, QueuedPausedWaitsUntilContinued) {
    ASSERT_EQ(Add(7, Url(), "1k", 1), 0);
    EXPECT_EQ(Statuses(7), (StatusList{DL_PAUSE}));
    EXPECT_TRUE(m_server.Requests().empty());
    Control(7, OP_RESUME);
    ASSERT_TRUE(WaitForEnd(7));
    EXPECT_EQ(Statuses(7), (StatusList{DL_PAUSE, DL_STARTED, DL_TRANSFERRING, DL_COMPLETE}));
    EXPECT_EQ(Archive(7), kArchive);
}

TEST_F(DownloadTaskTest, SecondAddContinuesAQueuedTask) {
    ASSERT_EQ(Add(7, Url(), "1k", 1), 0);
    ASSERT_EQ(Add(7, Url()), 0);
    ASSERT_TRUE(WaitForEnd(7));
    EXPECT_EQ(Statuses(7), (StatusList{DL_PAUSE, DL_STARTED, DL_TRANSFERRING, DL_COMPLETE}));
}

TEST_F(DownloadTaskTest, HeldTransferContinues) {
    m_server.SetScript([](const HttpRequest& request) {
        HttpReply reply = HttpReply::ForFile(request, kArchive);
        reply.bytesPerSecond = 200000;
        return reply;
    });
    ASSERT_EQ(Add(7, Url()), 0);
    ASSERT_TRUE(WaitForStatus(7, DL_TRANSFERRING));
    Control(7, OP_PAUSE);
    Control(7, OP_RESUME);
    ASSERT_TRUE(WaitForEnd(7));
    EXPECT_EQ(Statuses(7), (StatusList{DL_STARTED, DL_TRANSFERRING, DL_COMPLETE}));
    EXPECT_EQ(Archive(7), kArchive);
}

}  // namespace

namespace {

// After every fault of the server, the archive on disk is a prefix of the real one (maybe
// empty), never two pieces spliced; once the server behaves, it completes.
TEST_F(DownloadTaskTest, AfterAnyServerFaultTheArchiveIsAPrefix) {
    using Fault = std::function<HttpReply(const HttpRequest&)>;
    auto file = [](const HttpRequest& r) { return HttpReply::ForFile(r, kArchive); };
    const std::vector<std::pair<const char*, Fault>> faults = {
        {"drops early",
         [&](const HttpRequest& r) {
             auto reply = file(r);
             reply.dropAfter = 3000;
             return reply;
         }},
        {"drops late",
         [&](const HttpRequest& r) {
             auto reply = file(r);
             reply.dropAfter = 150000;
             return reply;
         }},
        {"whole file, dropped",
         [&](const HttpRequest& r) {
             auto reply = HttpReply::ForFile(HttpRequest{r.method, r.target, {}}, kArchive);
             reply.dropAfter = 40000;
             return reply;
         }},
        {"error page",
         [](const HttpRequest& r) {
             return r.method == "HEAD" ? HttpReply::ForFile(r, kArchive)
                                       : HttpReply::Status(503, "Busy", "busy page");
         }},
        {"range from elsewhere",
         [](const HttpRequest& r) {
             HttpRequest shifted = r;
             if (!r.Header("Range").empty()) shifted.headers = {{"Range", "bytes=1-"}};
             return HttpReply::ForFile(shifted, kArchive);
         }},
        {"no length",
         [&](const HttpRequest& r) {
             auto reply = file(r);
             reply.sendContentLength = false;
             return reply;
         }},
        {"stalls, then removed",
         [&](const HttpRequest& r) {
             auto reply = file(r);
             reply.stallAfter = 20000;
             return reply;
         }},
    };
    std::mt19937 random(20261215);
    for (int round = 0; round < 24; ++round) {
        const auto& [label, fault] = faults[random() % faults.size()];
        SCOPED_TRACE(std::to_string(round) + ": " + label);
        m_server.SetScript(fault);
        m_window.Clear();
        ASSERT_EQ(Add(7, Url()), 0);
        if (std::string(label) == "stalls, then removed")
            ASSERT_TRUE(WaitForProgress(7, [](LPARAM l) { return l != 0; }));
        else
            ASSERT_TRUE(WaitForEnd(7));
        Control(7, OP_REMOVE, OP_FAILED);
        ASSERT_TRUE(m_window.WaitFor(WM_DOWNLOAD_RESULT));
        const std::string kept = Archive(7);
        ASSERT_LE(kept.size(), kArchive.size());
        ASSERT_TRUE(kept == kArchive.substr(0, kept.size()));
        // A complete archive would make every later round a mere check: start over.
        if (kept.size() == kArchive.size()) std::filesystem::remove(ArchivePath(7));
    }
    m_server.SetScript(file);
    m_window.Clear();
    ASSERT_EQ(Add(7, Url()), 0);
    ASSERT_TRUE(WaitForEnd(7));
    EXPECT_TRUE(Archive(7) == kArchive);
}

}  // namespace
