// HttpText against a scripted server: the answers a well-kept server never gives.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "Eventually.h"
#include "ScriptedHttpServer.h"
#include "TempFolder.h"
#include "net/DownloadMarker.h"
#include "net/HttpText.h"

namespace {

// Twenty thousand bytes cycling through the 26 lowercase letters, so any prefix is known and
// comparing the disk with kFile.substr shows exactly how many bytes were kept; reversed (newer,
// below) it gives another file of the same length.
const std::string kFile = [] {
    std::string bytes;
    for (int i = 0; i < 20000; ++i) bytes += static_cast<char>('a' + i % 26);
    return bytes;
}();

// The marker of a part of the server's file: HttpReply::ForFile names its version by the date.
const std::string kMarker = "##20000 " + std::string(kFileLastModified) + "##";

// A day list whose answer breaks off: stalls or drops the connection after a few bytes.
HttpReply BrokenList(std::optional<size_t> stallAfter, std::optional<size_t> dropAfter) {
    // Status builds a plain 200 with a short list body; the caller sets one of the two break
    // points and leaves the other nullopt.
    HttpReply reply = HttpReply::Status(200, "OK", "<gamelist></gamelist>");
    reply.stallAfter = stallAfter;
    reply.dropAfter = dropAfter;
    return reply;
}

// Short limits for the cases where the server stalls, so that it is given up quickly; the other
// cases keep the usual limits, which a slow machine cannot run into.
const TransferLimits kStallLimits{.connectSeconds = 5, .stallSeconds = 2};

// Each test gets a fresh TempFolder. Download builds a new HttpText for every call, so one attempt
// passes nothing to the next except the files on disk: the picture and the ico/1.txt marker beside
// it.
class HttpTextScripted : public ::testing::Test {
  protected:
    std::string Local(const char* name = "ico/1.jpg") const { return (folder.Path() / name).string(); }
    // Whatever local name is given, the request always goes to file/ico/1.jpg; the tests read 0 as
    // a whole file and -1 as a failed attempt.
    int Download(ScriptedHttpServer& server, const char* name = "ico/1.jpg",
                 const TransferLimits& limits = {}) {
        HttpText http(HttpText::Program::Client, limits);
        return http.DownloadFile(Local(name), server.Url("file/ico/1.jpg"));
    }
    std::string Marker() const { return folder.Read("ico/1.txt"); }
    // The first bytes of the file with the marker of the server's current file.
    void WritePart(size_t bytes) const {
        // The marker claims kFileLastModified and the full 20000 bytes, the same date and size
        // kMarker records for the server's file, so the next attempt sees a part it may resume.
        // ASSERT_TRUE here ends only this helper on failure, not the calling test.
        folder.Write("ico/1.jpg", kFile.substr(0, bytes));
        ASSERT_TRUE(WriteVersionMarker(Local("ico/1.txt"), kFileLastModified, kFile.size()));
    }
    bool Exists(const char* name) const { return std::filesystem::exists(folder.Path() / name); }

    TempFolder folder;
    // Downloads and WritePart put their files under ico, so that folder is made before each test
    // body runs.
    void SetUp() override { std::filesystem::create_directories(folder.Path() / "ico"); }
};

}  // namespace

// What an attempt does with the part an earlier one left, when the server has changed its file
// or answers wrongly. Each case ends with an attempt against the server's current file, which
// completes to exactly that file.
TEST_F(HttpTextScripted, NoAttemptJoinsTwoVersionsOfAPicture) {
    using Script = ScriptedHttpServer::Script;
    const size_t part = 5000;
    // The same 20000 bytes reversed: equal length, different content, so a picture spliced from
    // both versions would match neither kFile nor newer.
    const std::string newer(kFile.rbegin(), kFile.rend());
    const std::string date = kFileLastModified;
    const std::string later = "Wed, 16 Dec 2026 08:00:00 GMT";
    // Captures copies of the bytes and validators, so each Script stands on its own; the rows
    // labelled as lacking a date or ETag pass empty strings.
    auto serve = [](std::string bytes, std::string lastModified, std::string etag) -> Script {
        return [=](const HttpRequest& r) { return HttpReply::ForFile(r, bytes, lastModified, etag); };
    };
    struct Case {
        const char* label;
        Script earlier;  // the first attempt breaks off after `part` bytes of its file
        Script current;
        std::string range;  // of the next attempt's GET
        std::string ifRange;
        int result;
        std::string file;    // on disk after the next attempt
        std::string served;  // what the server then serves whole
    };
    // Reading a row: a Range from 0 with no If-Range means the next attempt threw the 5000-byte
    // part away, while bytes=5000-20000 with If-Range means it tried to resume. Only the row where
    // the same version comes back keeps kFile's first 5000 bytes and adds the rest; a weak ETag, a
    // changed ETag or date, or no validator at all each make it start over.
    const Case cases[] = {
        {"no validator, replaced by a file of the same size", serve(kFile, "", ""), serve(newer, "", ""),
         "bytes=0-20000", "", 0, newer, newer},
        {"only the ETag changes", serve(kFile, date, "\"a\""), serve(newer, date, "\"b\""), "bytes=0-20000",
         "", 0, newer, newer},
        {"only the date changes", serve(kFile, date, ""), serve(newer, later, ""), "bytes=0-20000", "", 0,
         newer, newer},
        {"replaced by a file as long as the part", serve(kFile, date, ""),
         serve(newer.substr(0, part), date, ""), "bytes=0-5000", "", 0, newer.substr(0, part),
         newer.substr(0, part)},
        {"the same version resumes", serve(kFile, date, "\"a\""), serve(kFile, date, "\"a\""),
         "bytes=5000-20000", "\"a\"", 0, kFile, kFile},
        {"a weak ETag names no version", serve(kFile, date, "W/\"a\""), serve(kFile, date, "W/\"a\""),
         "bytes=0-20000", "", 0, kFile, kFile},
        {"only a weak ETag changes", serve(kFile, date, "W/\"a\""), serve(newer, date, "W/\"b\""),
         "bytes=0-20000", "", 0, newer, newer},
        {"changed between the HEAD and the GET", serve(kFile, date, "\"a\""),
         [&](const HttpRequest& r) {
             // The HEAD still shows version "a", so the GET resumes with If-Range "a"; the GET
             // then meets "b", and the row expects the whole newer file rather than a part of
             // each.
             return r.method == "HEAD" ? HttpReply::ForFile(r, kFile, date, "\"a\"")
                                       : HttpReply::ForFile(r, newer, date, "\"b\"");
         },
         "bytes=5000-20000", "\"a\"", 0, newer, newer},
        {"a server that ignores If-Range", serve(kFile, date, "\"a\""),
         [&](const HttpRequest& r) {
             if (r.method == "HEAD") return HttpReply::ForFile(r, kFile, date, "\"a\"");
             // Dropping If-Range makes ForFile answer the range with newer's bytes from 5000 on,
             // exactly the splice to refuse: the row expects -1 and the old 5000-byte part left
             // alone.
             HttpRequest ignored = r;
             std::erase_if(ignored.headers, [](const auto& h) { return h.first == "If-Range"; });
             return HttpReply::ForFile(ignored, newer, date, "\"b\"");
         },
         "bytes=5000-20000", "\"a\"", -1, kFile.substr(0, part), newer},
    };
    // Only the picture is removed; the marker is already gone because the previous case's last
    // download completed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove(Local());
        ScriptedHttpServer server([&](const HttpRequest& r) {
            HttpReply reply = c.earlier(r);
            // Every answer of the first attempt breaks off after 5000 bytes, leaving that prefix
            // and its marker on disk.
            reply.dropAfter = part;
            return reply;
        });
        ASSERT_EQ(Download(server), -1);
        ASSERT_EQ(folder.Read("ico/1.jpg"), kFile.substr(0, part));

        // SetScript swaps the answers on the same server, so Requests() keeps growing and back()
        // is the GET of the attempt just made.
        server.SetScript(c.current);
        EXPECT_EQ(Download(server), c.result);
        const HttpRequest get = server.Requests().back();
        EXPECT_EQ(get.Header("Range"), c.range);
        EXPECT_EQ(get.Header("If-Range"), c.ifRange);
        EXPECT_TRUE(folder.Read("ico/1.jpg") == c.file);
        // The marker stays exactly when the attempt failed, recording the version of the part
        // still on disk; a completed attempt removes it.
        EXPECT_EQ(Exists("ico/1.txt"), c.result != 0) << "a short file keeps its marker";

        // A new date and the strong ETag "final" match no marker left behind, so this attempt must
        // fetch c.served from the start and end with no marker.
        server.SetScript(serve(c.served, later, "\"final\""));
        EXPECT_EQ(Download(server), 0);
        EXPECT_TRUE(folder.Read("ico/1.jpg") == c.served);
        EXPECT_FALSE(Exists("ico/1.txt"));
    }
}

// The part holds 3000 bytes and the GET asks for the rest, but the whole file comes back as a
// plain 200; appending would give 23000 bytes, so expecting exactly kFile shows the body was
// written from the start.
TEST_F(HttpTextScripted, ARangeAnsweredWith200StartsTheFileAgain) {
    WritePart(3000);
    ScriptedHttpServer server([](const HttpRequest& request) {
        HttpReply reply = HttpReply::ForFile(request, kFile);
        reply.status = 200;  // the range is ignored
        reply.reason = "OK";
        reply.body = kFile;
        // Without Content-Range the answer presents itself as the whole file.
        std::erase_if(reply.headers, [](const auto& h) { return h.first == "Content-Range"; });
        return reply;
    });
    EXPECT_EQ(Download(server), 0);
    EXPECT_EQ(folder.Read("ico/1.jpg"), kFile);
}

// Each case leaves a 100-byte part, then fails at the HEAD or the GET. The error replies carry a
// Last-Modified, so a date alone must not make them a version to store.
TEST_F(HttpTextScripted, ErrorPagesAreNeverStored) {
    struct Case {
        const char* name;
        int headStatus;
        int getStatus;
    } cases[] = {
        {"head 404", 404, 404},
        {"get 500", 200, 500},
        {"get 416", 200, 416},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rewrites the part and its marker so each case starts from the same state.
        WritePart(100);
        ScriptedHttpServer server([&](const HttpRequest& request) {
            int status = request.method == "HEAD" ? c.headStatus : c.getStatus;
            if (status == 200) return HttpReply::ForFile(request, kFile);
            HttpReply reply = HttpReply::Status(status, "Error", "<html>error page</html>");
            reply.headers.emplace_back("Last-Modified", "Tue, 15 Dec 2026 08:00:00 GMT");
            return reply;
        });
        EXPECT_EQ(Download(server), -1);
        EXPECT_EQ(folder.Read("ico/1.jpg"), kFile.substr(0, 100));

        HttpText http(HttpText::Program::Client);
        server.SetScript(
            [&](const HttpRequest&) { return HttpReply::Status(c.getStatus, "Error", "<gamelist/>"); });
        // An error status yields an empty string even when the error body looks like a list.
        EXPECT_EQ(http.Get(server.Url("file/cls/1.xml")), "");
    }
}

TEST_F(HttpTextScripted, ARangeAnsweredFromAnotherPositionIsRefused) {
    WritePart(3000);
    ScriptedHttpServer server([](const HttpRequest& request) {
        HttpRequest fromStart = request;
        // Only the GET is rewritten, and its headers are replaced whole, so the HEAD still
        // describes kFile while the GET gets a 206 starting at byte 0 instead of 3000; appending
        // it would repeat 3000 bytes, so the attempt must fail and keep the part.
        if (request.method == "GET") fromStart.headers = {{"Range", "bytes=0-"}};
        return HttpReply::ForFile(fromStart, kFile);
    });
    EXPECT_EQ(Download(server), -1);
    EXPECT_EQ(folder.Read("ico/1.jpg"), kFile.substr(0, 3000));
}

TEST_F(HttpTextScripted, AnswersThatDisagreeWithTheHeadAreNeverStored) {
    struct Case {
        const char* name;
        HttpReply answer;
    };
    // Both answers are 139 bytes against the HEAD's 20000: the 200 has another length, and the 206
    // starts right at 3000 (3000 to 3138 is 139 bytes) but names a total of 3139.
    HttpReply page = HttpReply::Status(200, "OK", std::string(139, 'h'));
    HttpReply otherTotal = HttpReply::Status(206, "Partial Content", std::string(139, 'p'));
    otherTotal.headers.emplace_back("Content-Range", "bytes 3000-3138/3139");
    const Case cases[] = {{"a 200 page of another length", page}, {"a 206 of another total", otherTotal}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WritePart(3000);
        ScriptedHttpServer server([&](const HttpRequest& request) {
            return request.method == "HEAD" ? HttpReply::ForFile(request, kFile) : c.answer;
        });
        EXPECT_EQ(Download(server), -1);
        EXPECT_EQ(folder.Read("ico/1.jpg"), kFile.substr(0, 3000));
    }
}

TEST_F(HttpTextScripted, LowerCaseHeaderNamesAreRead) {
    ScriptedHttpServer server([](const HttpRequest& request) {
        HttpReply reply = HttpReply::ForFile(request, kFile);
        // Every header name the server sends is lower-cased, and Content-Length is added by hand
        // in lower case in place of the one the server would send.
        for (auto& [name, value] : reply.headers)
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        reply.sendContentLength = false;
        reply.headers.emplace_back("content-length", std::to_string(reply.body.size()));
        return reply;
    });
    WritePart(500);
    EXPECT_EQ(Download(server), 0);
    // A resume from 500 to 20000 shows the lower-case headers of the HEAD were read as well.
    EXPECT_EQ(server.Requests().back().Header("Range"), "bytes=500-20000");
    EXPECT_EQ(folder.Read("ico/1.jpg"), kFile);
}

TEST_F(HttpTextScripted, AnAnswerThatBreaksOffLeavesAResumablePart) {
    struct Case {
        const char* name;
        std::optional<size_t> stallAfter;
        std::optional<size_t> dropAfter;
    } cases[] = {
        {"the server stalls", 4000, std::nullopt},
        {"the connection drops", std::nullopt, 7000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(Local());
        // The attempt keeps whatever the server sent before breaking off: 4000 bytes when it
        // stalls, 7000 when it drops.
        const size_t part = c.stallAfter ? *c.stallAfter : *c.dropAfter;
        ScriptedHttpServer server([&](const HttpRequest& request) {
            HttpReply reply = HttpReply::ForFile(request, kFile);
            reply.stallAfter = c.stallAfter;
            reply.dropAfter = c.dropAfter;
            return reply;
        });
        // kStallLimits lets the stalling case end after 2 seconds without bytes instead of the
        // usual limit.
        EXPECT_EQ(Download(server, "ico/1.jpg", kStallLimits), -1);
        EXPECT_EQ(folder.Read("ico/1.jpg"), kFile.substr(0, part));
        EXPECT_EQ(Marker(), kMarker);

        server.SetScript([&](const HttpRequest&) {
            // The list stalls before sending anything or drops after 10 bytes; either way Get must
            // return nothing rather than part of a list.
            return c.stallAfter ? BrokenList(0, std::nullopt) : BrokenList(std::nullopt, 10);
        });
        HttpText http(HttpText::Program::Client, kStallLimits);
        EXPECT_EQ(http.Get(server.Url("file/cls/1.xml")), "") << "a list cut short is no list";

        server.SetScript([](const HttpRequest& request) { return HttpReply::ForFile(request, kFile); });
        EXPECT_EQ(Download(server), 0);
        // The drop case, for example, must resume with bytes=7000-20000 from the part and marker
        // left before.
        EXPECT_EQ(server.Requests().back().Header("Range"), "bytes=" + std::to_string(part) + "-20000");
        EXPECT_EQ(folder.Read("ico/1.jpg"), kFile);
    }
}

// Program::Updater takes an answer only as a 200 with a text Content-Type: application/xml, a
// missing type and a 404 text/html each yield the string "error".
TEST_F(HttpTextScripted, UpdaterWantsATextContentType) {
    struct Case {
        const char* type;
        int status;
        const char* expected;
    } cases[] = {
        {"text/xml; charset=utf-8", 200, "<root>\xD6\xD0</root>"},  // UTF-8 body comes back in GBK
        {"application/xml", 200, "error"},
        {nullptr, 200, "error"},
        {"text/html", 404, "error"},
    };
    for (const Case& c : cases) {
        ScriptedHttpServer server([&](const HttpRequest&) {
            HttpReply reply = HttpReply::Status(c.status, "X", "<root>\xE4\xB8\xAD</root>");
            if (c.type) reply.headers.emplace_back("Content-Type", c.type);
            return reply;
        });
        HttpText http(HttpText::Program::Updater);
        EXPECT_EQ(http.Get(server.Url("update.xml")), c.expected) << (c.type ? c.type : "no type");
    }
}

// A default HttpText: the cases expect the body converted to GBK with a byte-order mark dropped,
// each piece that cannot be converted replaced by a single '?' while the rest is kept, and a body
// already in GBK or plain ASCII passed unchanged.
TEST(HttpTextGet, ADayListLosesNothingThatCanBeRead) {
    struct Case {
        const char* name;
        std::string body;
        std::string expected;  // GBK
    } cases[] = {
        {"utf-8", "<a>\xE4\xB8\xAD</a>", "<a>\xD6\xD0</a>"},
        {"byte-order mark", "\xEF\xBB\xBF<a>\xE4\xB8\xAD</a>", "<a>\xD6\xD0</a>"},
        {"outside gbk", "<a>\xE4\xB8\xAD\xF0\x9F\x98\x80</a>", "<a>\xD6\xD0?</a>"},
        {"stray byte in utf-8", "<a>\xE4\xB8\xAD\xE4\xB8\xAD\xFF</a>", "<a>\xD6\xD0\xD6\xD0?</a>"},
        {"gbk", "<a>\xD6\xD0\xCE\xC4</a>", "<a>\xD6\xD0\xCE\xC4</a>"},
        {"ascii", "<a>x</a>", "<a>x</a>"},
    };
    for (const Case& c : cases) {
        ScriptedHttpServer server([&](const HttpRequest&) { return HttpReply::Status(200, "OK", c.body); });
        HttpText http;
        EXPECT_EQ(http.Get(server.Url("file/cls/3.xml")), c.expected) << c.name;
    }
}

TEST_F(HttpTextScripted, SpacesInTheUrlAreSentEscaped) {
    ScriptedHttpServer server([](const HttpRequest& request) { return HttpReply::ForFile(request, kFile); });
    HttpText http(HttpText::Program::Client);
    // Spaces go out as %20 while the percent sign already in the name is sent as it is; every
    // request, HEAD and GET alike, must carry that same target.
    EXPECT_EQ(http.DownloadFile(Local(), server.Url("file/ico/my game 100%.jpg")), 0);
    for (const HttpRequest& request : server.Requests())
        EXPECT_EQ(request.target, "/file/ico/my%20game%20100%.jpg");
}

// One HttpText serves a HEAD, a Get, a download and a Get in turn; no request may inherit an
// earlier one's method or range, so the last request seen carries no Range.
TEST_F(HttpTextScripted, OneHandleServesItsRequestsInTurn) {
    ScriptedHttpServer server([](const HttpRequest& request) {
        if (request.target == "/file/cls/1.xml") return HttpReply::Status(200, "OK", "<gamelist/>");
        return HttpReply::ForFile(request, kFile);
    });
    HttpText http(HttpText::Program::Client);
    EXPECT_FALSE(http.Head(server.Url("file/ico/1.jpg")).empty());
    EXPECT_EQ(http.Get(server.Url("file/cls/1.xml")), "<gamelist/>") << "a GET, not another HEAD";
    EXPECT_EQ(http.DownloadFile(Local(), server.Url("file/ico/1.jpg")), 0);
    EXPECT_EQ(http.Get(server.Url("file/cls/1.xml")), "<gamelist/>") << "without the file's range";
    EXPECT_EQ(server.Requests().back().Header("Range"), "");
}

// At 2 bytes a second the server is never silent for the 2-second stall limit, so only
// totalSeconds = 1 can end a transfer; the 100000-byte list alone would need 50000 seconds.
TEST_F(HttpTextScripted, AnOverallBoundHoldsForAllRequestsTogether) {
    // Never stalled, far too slow ever to end.
    ScriptedHttpServer server([](const HttpRequest& request) {
        HttpReply reply = request.target.starts_with("/file/cls/")
                              ? HttpReply::Status(200, "OK", std::string(100000, 'x'))
                              : HttpReply::ForFile(request, kFile);
        reply.bytesPerSecond = 2;
        return reply;
    });
    TransferLimits limits = kStallLimits;
    limits.totalSeconds = 1;
    {
        // This handle lives only in its block and the next one starts a bound of its own: the
        // bound belongs to a handle and is spent across all its calls.
        HttpText http(HttpText::Program::Client, limits);
        EXPECT_EQ(http.Get(server.Url("file/cls/1.xml")), "") << "the start goes on as after a failed sync";
    }
    HttpText http(HttpText::Program::Client, limits);
    EXPECT_EQ(http.DownloadFile(Local(), server.Url("file/ico/1.jpg")), -1);
    EXPECT_LT(std::filesystem::file_size(Local()), kFile.size());
    EXPECT_EQ(Marker(), kMarker) << "the part is kept for a later start";

    const size_t asked = server.Requests().size();
    // The second handle's bound is used up by now, so this download must fail without a request
    // and create neither the picture nor its marker.
    EXPECT_EQ(http.DownloadFile(Local("ico/2.jpg"), server.Url("file/ico/2.jpg")), -1);
    EXPECT_EQ(server.Requests().size(), asked) << "nothing is asked once the bound has passed";
    EXPECT_FALSE(Exists("ico/2.jpg"));
    EXPECT_FALSE(Exists("ico/2.txt"));
}

TEST_F(HttpTextScripted, AFileThatCannotFinishInTimeEndsTheBoundAtOnce) {
    // At its pace this file would take days; its own bound and the overall one lie far beyond
    // the tests' hang guard, so only its pace can end it in time.
    const std::string large(4 << 20, 'p');
    // Held in an optional so the test can destroy the server to end a transfer that will not
    // finish.
    std::optional<ScriptedHttpServer> server;
    server.emplace([&](const HttpRequest& request) {
        if (request.target != "/file/ico/2.jpg") return HttpReply::ForFile(request, kFile);
        HttpReply reply = HttpReply::ForFile(request, large);
        reply.bytesPerSecond = 2;
        return reply;
    });
    const TransferLimits limits{.totalSeconds = 3600};
    HttpText http(HttpText::Program::Client, limits);
    std::atomic<bool> ended = false;
    int result = 0;
    std::thread fetch([&] {
        result = http.DownloadFile(Local("ico/2.jpg"), server->Url("file/ico/2.jpg"));
        ended = true;
    });
    EXPECT_TRUE(Eventually::Holds([&] { return ended.load(); }));
    // If the fetch hung, resetting the server ends it so join returns, and the ASSERT_TRUE below
    // then fails the test on the empty optional rather than hanging.
    if (!ended) server.reset();  // which ends the transfer
    fetch.join();
    ASSERT_TRUE(server);
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(Exists("ico/2.txt")) << "the part is kept for a later start";

    const size_t asked = server->Requests().size();
    // The failed file ended the handle's whole bound at once, so this download sends nothing to
    // the server.
    EXPECT_EQ(http.DownloadFile(Local(), server->Url("file/ico/1.jpg")), -1)
        << "the files after it cannot make it either";
    EXPECT_EQ(server->Requests().size(), asked);
}

// Only a transfer that no byte has reached for the stall time is given up: bytes that keep
// coming, however far apart, keep the list and the picture going for many stall times, and both
// come whole. (The picture is large enough for its own time-out to lie beyond its silences.)
TEST_F(HttpTextScripted, ATransferThatStillMovesIsNotCut) {
    // A 3021-byte list and a 100000-byte picture cycling through 23 letters, so the picture
    // differs from kFile.
    const std::string list = "<gamelist>" + std::string(3000, ' ') + "</gamelist>";
    std::string picture;
    for (int i = 0; i < 100000; ++i) picture += static_cast<char>('a' + i % 23);
    ScriptedHttpServer server([&](const HttpRequest& request) {
        HttpReply reply = request.target.starts_with("/file/cls/") ? HttpReply::Status(200, "OK", list)
                                                                   : HttpReply::ForFile(request, picture);
        reply.SpaceOut(1000, 8, std::chrono::milliseconds(1500));
        return reply;
    });
    // A 3-second stall limit with the overall bound left as usual; the silences SpaceOut puts in
    // must not end either transfer, and both must arrive whole.
    HttpText http(HttpText::Program::Client, {.connectSeconds = 5, .stallSeconds = 3});
    EXPECT_EQ(http.Get(server.Url("file/cls/1.xml")), list);
    EXPECT_EQ(http.DownloadFile(Local(), server.Url("file/ico/1.jpg")), 0);
    EXPECT_TRUE(folder.Read("ico/1.jpg") == picture);
}

// A day's list is judged by the bytes it has brought. Before the first of them only the overall
// bound ends the wait, so a list whose body comes seconds after its headers is taken. Once its
// bytes show a pace that cannot bring it in time, it is given up at once, and the bound with it.
TEST_F(HttpTextScripted, ADaysListIsJudgedByTheBytesItHasBrought) {
    // At 2 bytes a second these 100000 bytes would need 50000 seconds, far past the 3600-second
    // bound, so the trickling case must be given up on its pace; sent at once after the silence,
    // the first case fits within 35 seconds.
    const std::string list(100000, 'x');
    struct Case {
        const char* label;
        size_t bytesPerSecond;  // of the body once it begins
        long totalSeconds;      // beyond the hang guard where only the pace can end the wait
        bool taken;
    } cases[] = {
        {"then whole at once", 0, 35, true},
        {"then trickling", 2, 3600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove(Local());
        std::optional<ScriptedHttpServer> server;
        server.emplace([&](const HttpRequest& request) {
            if (!request.target.starts_with("/file/cls/")) return HttpReply::ForFile(request, kFile);
            HttpReply reply = HttpReply::Status(200, "OK", list);
            // A 4-second silence before the first body byte; with only totalSeconds set, this wait
            // alone must not end the list.
            reply.silences = {{0, std::chrono::seconds(4)}};
            reply.bytesPerSecond = c.bytesPerSecond;
            return reply;
        });
        HttpText http(HttpText::Program::Client, {.totalSeconds = c.totalSeconds});
        std::atomic<bool> ended = false;
        std::string fetched;
        std::thread fetch([&] {
            fetched = http.Get(server->Url("file/cls/1.xml"));
            ended = true;
        });
        EXPECT_TRUE(Eventually::Holds([&] { return ended.load(); }));
        if (!ended) server.reset();  // which ends the transfer
        fetch.join();
        ASSERT_TRUE(server);
        EXPECT_TRUE(fetched == (c.taken ? list : ""));

        const size_t asked = server->Requests().size();
        // The handle's bound decides the download: a list that was taken leaves it open and the
        // picture comes with new requests, while a list given up closes it and the download fails
        // without asking.
        EXPECT_EQ(http.DownloadFile(Local(), server->Url("file/ico/1.jpg")), c.taken ? 0 : -1);
        EXPECT_EQ(server->Requests().size() > asked, c.taken) << "the bound is over only when the list could not come";
    }
}

TEST_F(HttpTextScripted, AFileThatCannotBeWrittenIsNotReportedComplete) {
    // Writes to /dev/full fail as on a full disk; WriteToStream must then report 0 of the 65536
    // bytes as taken.
    std::ofstream full("/dev/full", std::ios::binary);
    const std::string block(1 << 16, 'x');
    EXPECT_EQ(WriteToStream(block.data(), 1, block.size(), &full), 0u) << "a full disk ends the transfer";

    ScriptedHttpServer server([](const HttpRequest& request) { return HttpReply::ForFile(request, kFile); });
    HttpText http(HttpText::Program::Client);
    // The parent folders do not exist; the download must fail and must not create them.
    EXPECT_EQ(http.DownloadFile(Local("no/such/folder/1.jpg"), server.Url("file/ico/1.jpg")), -1);
    EXPECT_FALSE(Exists("no"));
}
