// The worker's status sequences and what it leaves on disk, against a scripted server.
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

#include <optional>
#include <set>

#include <sys/stat.h>

#include "DownloadFixture.h"
#include "Eventually.h"
#include "FolderContents.h"
#include "ScriptedHttpServer.h"
#include "SmallDisk.h"
#include "TempFolder.h"
#include "ZipWriter.h"
#include "client/core/DownloadMessages.h"
#include "client/core/FoldersInTheWay.h"
#include "client/core/StagingFolder.h"
#include "platform/TextCodec.h"

namespace {

using namespace std::string_literals;

using StatusList = std::vector<unsigned>;

// One generated archive is shared by every test. The default script serves it, and what lands on
// disk is compared against it.
const std::string kArchive = DownloadFixture::GameArchive(300000);

class DownloadTaskTest : public DownloadFixture {
  protected:
    // Every test asks for this one path. The default script answers any target with kArchive, and
    // tests that swap the script do the same unless they check the target.
    std::string Url() const { return m_server.Url("download/0/7.zip"); }
    // Methods of every logged request in arrival order, used to check the HEAD-then-GET sequence.
    std::vector<std::string> Methods() const {
        std::vector<std::string> methods;
        for (const HttpRequest& r : m_server.Requests()) methods.push_back(r.method);
        return methods;
    }
    // Range header of the most recent request. After a finished transfer that is the worker's GET.
    std::string LastRange() const { return m_server.Requests().back().Header("Range"); }

    // The default script hands each request with kArchive to ForFile. Tests replace it with
    // SetScript, and the replacement lasts until the next SetScript.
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
    // A script for the transfer, the status expected last, and the bytes expected on disk
    // afterwards.
    struct ResumeCase {
        const char* label;
        Script script;
        unsigned last;
        std::string archive;
    };
    // The 100000 bytes an earlier attempt left; every case resumes from them.
    const std::string prefix = kArchive.substr(0, 100000);
    const ResumeCase cases[] = {
        {"range honoured", [](const HttpRequest& r) { return HttpReply::ForFile(r, kArchive); }, DL_COMPLETE,
         kArchive},
        {"range ignored: the whole file from empty",
         [](const HttpRequest& r) {
             // Dropping the headers drops Range, so ForFile answers as for a plain request with
             // the whole file. The worker must write it from empty rather than append it to the
             // 100000 bytes.
             return HttpReply::ForFile(HttpRequest{r.method, r.target, {}}, kArchive);
         },
         DL_COMPLETE, kArchive},
        {"range from another place: refused",
         [](const HttpRequest& r) {
             // A resume answered from byte 5 instead of 100000. Accepting it would splice two
             // places of the file, so the worker must refuse it and keep only the prefix.
             HttpRequest shifted = r;
             if (!r.Header("Range").empty()) shifted.headers = {{"Range", "bytes=5-"}};
             return HttpReply::ForFile(shifted, kArchive);
         },
         DL_INCOMPLETE, prefix},
        {"header names in other cases",
         [](const HttpRequest& r) {
             // Content-Length is sent in lower case and Content-Range in upper case. Header names
             // must match whatever their case.
             HttpReply reply = HttpReply::ForFile(r, kArchive);
             reply.sendContentLength = false;
             reply.headers.emplace_back("content-length", std::to_string(reply.body.size()));
             for (auto& [name, value] : reply.headers)
                 if (name == "Content-Range") name = "CONTENT-RANGE";
             return reply;
         },
         DL_COMPLETE, kArchive},
    };
    // Each case gets its own id, so its archive and marker files stay apart from the other cases'.
    int id = 20;
    for (const ResumeCase& c : cases) {
        SCOPED_TRACE(c.label);
        m_server.SetScript(c.script);
        // The prefix with the validator and total an earlier attempt would have written beside it.
        WritePartial(id, prefix, kFileLastModified, static_cast<std::int64_t>(kArchive.size()));
        ASSERT_EQ(Add(id, Url()), 0);
        ASSERT_TRUE(WaitForEnd(id));
        EXPECT_EQ(Statuses(id), (StatusList{DL_STARTED, DL_TRANSFERRING, c.last}));
        // Every case asks from 100000; only the server's answer differs between them.
        EXPECT_EQ(LastRange(), "bytes=100000-" + std::to_string(kArchive.size()));
        EXPECT_EQ(Archive(id), c.archive);
        ++id;
    }
}

// What an attempt does with what an earlier one left on disk, when the server has changed its
// file or answers wrongly. Each case ends with an attempt against the server's current file,
// which completes to exactly that file.
TEST_F(DownloadTaskTest, NoAttemptJoinsTwoVersionsOrKeepsAForeignArchive) {
    using Script = ScriptedHttpServer::Script;
    // A Last-Modified other than kFileLastModified, marking the server's changed file.
    const std::string kNewer = "Wed, 16 Dec 2026 08:00:00 GMT";
    // Same length as kArchive but built with another second argument. The assertion below checks
    // the length, so size alone cannot tell the two apart.
    const std::string sameSize = GameArchive(300000, 777);
    const std::string otherSize = GameArchive(250000, 778);
    ASSERT_EQ(sameSize.size(), kArchive.size());
    // Bytes of the old file that the broken-off first attempt leaves on disk.
    const size_t part = 30000;
    // A script that answers every request from bytes, naming lastModified as its version.
    auto serve = [](const std::string& bytes, const std::string& lastModified) -> Script {
        return [=](const HttpRequest& r) { return HttpReply::ForFile(r, bytes, lastModified); };
    };
    // The first attempt breaks off after `part` bytes of the old file.
    const Script brokenOff = [&](const HttpRequest& r) {
        HttpReply reply = HttpReply::ForFile(r, kArchive);
        reply.dropAfter = part;
        return reply;
    };
    // The header request describes the old file, the transfer answers otherwise.
    auto answerGetWith = [&](std::function<HttpReply(const HttpRequest&)> get) -> Script {
        return [=](const HttpRequest& r) {
            return r.method == "HEAD" ? HttpReply::ForFile(r, kArchive) : get(r);
        };
    };
    // A 206 of 139 bytes whose Content-Range names a total of from+139, unlike the archive's. For
    // example, from 30000 gives "bytes 30000-30138/30139". For a fresh download, from 0 gives a
    // total of 139.
    auto page206 = [](std::int64_t from) {
        HttpReply reply = HttpReply::Status(206, "Partial Content", std::string(139, 'p'));
        reply.headers.emplace_back("Content-Range", "bytes " + std::to_string(from) + "-" +
                                                        std::to_string(from + 138) + "/" +
                                                        std::to_string(from + 139));
        return reply;
    };
    // Random bytes as long as kArchive, from a fixed seed so every run sees the same content. The
    // result is a file that matches the archive only in size.
    std::string noise(kArchive.size(), '\0');
    std::mt19937 random(4242);
    for (char& c : noise) c = static_cast<char>(random());
    // rangeFrom is where the attempt's last Range starts: "0" for from empty, or empty when no GET
    // is expected and the Range is not checked.
    struct IntegrityCase {
        const char* label;
        std::optional<Script> earlier;      // an earlier attempt that ended short
        std::optional<std::string> onDisk;  // or a file found on disk without a marker
        Script script;
        StatusList statuses;
        std::string archive;  // on disk after the attempt
        bool markerKept;      // beside it, naming the server's version
        std::string rangeFrom;
        std::string current;  // the file the server then serves whole
    };
    // For example, in "changed between attempts, same size" 30000 bytes remain from brokenOff, but
    // the server now names kNewer. The worker drops the prefix, asks from 0, completes to sameSize
    // and leaves no marker. In "keeping size and date" it does resume from 30000 without seeing
    // the change, and the check after the transfer throws everything away.
    const IntegrityCase cases[] = {
        {"changed between attempts, same size",
         brokenOff,
         {},
         serve(sameSize, kNewer),
         {DL_STARTED, DL_TRANSFERRING, DL_COMPLETE},
         sameSize,
         false,
         "0",
         sameSize},
        {"changed between attempts, new size",
         brokenOff,
         {},
         serve(otherSize, kNewer),
         {DL_STARTED, DL_TRANSFERRING, DL_COMPLETE},
         otherSize,
         false,
         "0",
         otherSize},
        {"changed between the header request and the transfer",
         brokenOff,
         {},
         answerGetWith([&](const HttpRequest& r) { return HttpReply::ForFile(r, sameSize, kNewer); }),
         {DL_STARTED, DL_TRANSFERRING, DL_COMPLETE},
         sameSize,
         false,
         std::to_string(part),
         sameSize},
        {"changed keeping size and date: the check finds it",
         brokenOff,
         {},
         serve(sameSize, kFileLastModified),
         {DL_STARTED, DL_TRANSFERRING, DL_INCOMPLETE},
         "",
         false,
         std::to_string(part),
         sameSize},
        {"a 200 page answering a resume",
         brokenOff,
         {},
         answerGetWith(
             [](const HttpRequest&) { return HttpReply::Status(200, "OK", std::string(139, 'h')); }),
         {DL_STARTED, DL_TRANSFERRING, DL_INCOMPLETE},
         kArchive.substr(0, part),
         true,
         std::to_string(part),
         kArchive},
        {"a 206 of another total answering a resume",
         brokenOff,
         {},
         answerGetWith([&](const HttpRequest&) { return page206(part); }),
         {DL_STARTED, DL_TRANSFERRING, DL_INCOMPLETE},
         kArchive.substr(0, part),
         true,
         std::to_string(part),
         kArchive},
        {"a 206 of another total answering a fresh download",
         {},
         {},
         answerGetWith([&](const HttpRequest&) { return page206(0); }),
         {DL_STARTED, DL_TRANSFERRING, DL_INCOMPLETE},
         "",
         true,
         "0",
         kArchive},
        {"a foreign file of the same size on disk",
         {},
         noise,
         serve(kArchive, kFileLastModified),
         {DL_STARTED, DL_INCOMPLETE},
         "",
         false,
         "",
         kArchive},
        {"a partial file without its marker",
         {},
         kArchive.substr(0, part),
         serve(kArchive, kFileLastModified),
         {DL_STARTED, DL_TRANSFERRING, DL_COMPLETE},
         kArchive,
         false,
         "0",
         kArchive},
        {"a server that names no version",
         {},
         {},
         [&](const HttpRequest& r) {
             // An empty Last-Modified: the server names no version.
             HttpReply reply = HttpReply::ForFile(r, kArchive, "");
             // Only a GET from byte 0 is cut, after 30000 bytes. The part stays on disk, but no
             // marker is kept, since there is no version to name.
             if (r.method == "GET" && r.Header("Range").rfind("bytes=0-", 0) == 0) reply.dropAfter = part;
             return reply;
         },
         {DL_STARTED, DL_TRANSFERRING, DL_INCOMPLETE},
         kArchive.substr(0, part),
         false,
         "0",
         kArchive},
    };
    // Ids from 30 upward, one per case, so no case sees another's files.
    int id = 30;
    for (const IntegrityCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The earlier attempt runs brokenOff until it ends incomplete with the 30000-byte prefix.
        // It is then removed with OP_FAILED, which leaves its files for the attempt under test.
        if (c.earlier) {
            m_server.SetScript(*c.earlier);
            ASSERT_EQ(Add(id, Url()), 0);
            ASSERT_TRUE(WaitForStatus(id, DL_INCOMPLETE));
            ASSERT_EQ(Archive(id), kArchive.substr(0, part));
            Control(id, OP_REMOVE, OP_FAILED);
            // Wait for the removal to be confirmed, then forget the messages so that Statuses
            // counts the next attempt alone.
            ASSERT_TRUE(m_window.WaitFor(WM_DOWNLOAD_RESULT));
            m_window.Clear();
        }
        // A file planted without a marker, as if found on disk with nothing saying which version
        // it is.
        if (c.onDisk) m_folder.Write("download/" + std::to_string(id) + ".zip", *c.onDisk);
        m_server.SetScript(c.script);
        ASSERT_EQ(Add(id, Url()), 0);
        ASSERT_TRUE(WaitForEnd(id));
        EXPECT_EQ(Statuses(id), c.statuses);
        if (!c.rangeFrom.empty()) {
            // The Range ends at the size of the file the server serves at that moment, c.current.
            EXPECT_EQ(LastRange(), "bytes=" + c.rangeFrom + "-" + std::to_string(c.current.size()));
            // A resume asks for the bytes of the kept version only.
            EXPECT_EQ(m_server.Requests().back().Header("If-Range"),
                      c.rangeFrom == "0" ? "" : kFileLastModified);
        }
        // Comparing with == inside EXPECT_TRUE means a failure does not print both archives.
        EXPECT_TRUE(Archive(id) == c.archive);
        EXPECT_EQ(std::filesystem::exists(MarkerPath(id)), c.markerKept);

        // Second half of every case: clear the task keeping its files, then serve c.current whole.
        // It is named with kArchive's own date when it is kArchive and with kNewer otherwise. The
        // attempt must end with exactly c.current and no marker.
        Control(id, OP_REMOVE, OP_FAILED);
        ASSERT_TRUE(m_window.WaitFor(WM_DOWNLOAD_RESULT));
        m_window.Clear();
        m_server.SetScript(serve(c.current, c.current == kArchive ? std::string(kFileLastModified) : kNewer));
        ASSERT_EQ(Add(id, Url()), 0);
        ASSERT_TRUE(WaitForEnd(id));
        EXPECT_EQ(Statuses(id).back(), DL_COMPLETE);
        EXPECT_TRUE(Archive(id) == c.current);
        EXPECT_FALSE(std::filesystem::exists(MarkerPath(id)));
        // A completed task is removed without OP_FAILED before the next id.
        Control(id, OP_REMOVE);
        ASSERT_TRUE(m_window.WaitFor(WM_DOWNLOAD_RESULT));
        m_window.Clear();
        ++id;
    }
}

// A whole archive on disk (its unpacking was cut by a quit or a kill) is not fetched again, but
// unpacked over what the game folder holds before the download counts as complete. It counts as
// complete while the files it replaced still wait among the leftovers, for the unzip thread.
TEST_F(DownloadTaskTest, AWholeArchiveOnDiskIsUnpackedOverWhatTheGameFolderHolds) {
    // Files planted below the games folder, with "{id}" replaced by the case's id. The
    // ".{id}.unpacking" entries stand where a cut-off unpacking would have left its new and kept
    // files.
    const struct {
        const char* label;
        std::map<std::string, std::string> before;  // below the games folder
    } cases[] = {
        {"no game folder", {}},
        {"an older version", {{"{id}/index.dat", "[config]\nfile=old.sh\n"}, {"{id}/old.sh", "old"}}},
        {"an older version beside what its unpacking wrote",
         {{"{id}/index.dat", "[config]\nfile=old.sh\n"},
          {"{id}/old.sh", "old"},
          {".{id}.unpacking/new/run.sh", "half"}}},
        {"part old and part new",
         {{"{id}/index.dat", "[config]\nfile=run.sh\n"},
          {"{id}/old.sh", "old"},
          {".{id}.unpacking/kept/0", "[config]\nfile=old.sh\n"},
          {".{id}.unpacking/new/data/level.bin", "new"}}},
    };
    int id = 60;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string key = std::to_string(id);
        for (const auto& [pattern, bytes] : c.before) {
            std::string path = pattern;
            // Each pattern holds "{id}" exactly once; 4 is its length.
            path.replace(path.find("{id}"), 4, key);
            m_folder.Write("game/" + path, bytes);
        }
        m_folder.Write("download/" + key + ".zip", kArchive);
        // The request count before the attempt. Exactly one more, a HEAD, shows the archive was
        // not fetched again.
        const size_t asked = m_server.Requests().size();
        ASSERT_EQ(Add(id, Url()), 0);
        ASSERT_TRUE(WaitForEnd(id));
        EXPECT_EQ(Statuses(id), (StatusList{DL_STARTED, DL_COMPLETE}));
        EXPECT_EQ(m_server.Requests().size(), asked + 1);
        EXPECT_EQ(m_server.Requests().back().method, "HEAD");
        // The unpacked files stand in the game folder whatever was there before: the index naming
        // run.sh, and the level's generated bytes.
        EXPECT_EQ(m_folder.Read("game/" + key + "/index.dat"), "[config]\nfile=run.sh\n");
        EXPECT_EQ(m_folder.Read("game/" + key + "/data/level.bin"), GameLevelBytes(300000));
        // The staging folder is gone, whether or not it existed before.
        EXPECT_FALSE(std::filesystem::exists(m_folder.Path() / "game" / ("." + key + ".unpacking")));
        EXPECT_EQ(Archive(id), kArchive);
        // The bytes of every file waiting in game/.leftovers are gathered. The replaced index.dat
        // must be among them exactly once, and with no game folder before, nothing waits.
        std::set<std::string> waiting;
        for (const auto& [path, bytes] : FolderContents(m_folder.Path() / "game/.leftovers")) waiting.insert(bytes);
        const auto index = c.before.find("{id}/index.dat");
        if (index == c.before.end()) {
            EXPECT_TRUE(waiting.empty());
        } else {
            EXPECT_EQ(waiting.count(index->second), 1u);
        }
        // Leftovers are then cleared and must be reported Done, so the next case starts from an
        // empty .leftovers.
        EXPECT_EQ(StagingFolder::RemoveLeftovers(m_folder.Path() / "game", nullptr), StagingFolder::Removal::Done);
        ++id;
    }
}

// A whole archive whose files cannot go into the game folder is a failed download that says why:
// a folder of the game where the archive has a file (named for the main window), or a disk without
// room. The folder stays as it was, and the archive stays for the next attempt, whole.
TEST_F(DownloadTaskTest, AnArchiveThatCannotGoInIsReportedFailedWithWhyAndKept) {
    // data/level.bin is a folder holding the player's file, where the archive has a file of that
    // name.
    m_folder.Write("game/7/index.dat", "[config]\nfile=old.sh\n");
    m_folder.Write("game/7/data/level.bin/mine.dat", "the player's own file");
    // Snapshot of the game folder. It must be unchanged after each attempt.
    const std::map<std::string, std::string> before = FolderContents(GameFolder(7));
    // The first pass removes any archive, so it is fetched. OP_FAILED keeps that archive, so the
    // second pass finds it whole on disk.
    for (const bool onDisk : {false, true}) {
        SCOPED_TRACE(onDisk ? "whole on disk" : "fetched");
        m_window.Clear();
        if (!onDisk) std::filesystem::remove(ArchivePath(7));
        ASSERT_EQ(Add(7, Url()), 0);
        ASSERT_TRUE(WaitForEnd(7));
        EXPECT_EQ(Statuses(7).back(), DL_INCOMPLETE);
        EXPECT_EQ(LastStatusParam(7), DF_FOLDER_IN_THE_WAY);
        // Take hands out the blocking folder's name once for id 7; a second Take yields nullopt.
        EXPECT_EQ(FoldersInTheWay::Take(7), L"data/level.bin");
        EXPECT_EQ(FoldersInTheWay::Take(7), std::nullopt);
        EXPECT_EQ(FolderContents(GameFolder(7)), before);
        EXPECT_EQ(Archive(7), kArchive);
        Control(7, OP_REMOVE, OP_FAILED);
        ASSERT_TRUE(m_window.WaitFor(WM_DOWNLOAD_RESULT));
    }

    // On a disk too small for the game's files, with the program folder on it: a worker of its own.
    enum Outcome { kNoRoomAndKept, kNotAdded, kNoEnd, kOtherEnd, kArchiveLost };
    TempFolder zeros;
    ZipWriter::Entry large;
    large.name = "data/level.bin";
    // 2 << 20 is 2097152 zero bytes, four times the 512k given to the small disk.
    large.data = std::string(2 << 20, '\0');
    ZipWriter().Add("index.dat", "[config]\nfile=run.sh\n").Add(large).Write(zeros.Path() / "game.zip");
    const std::string archive = zeros.Read("game.zip");
    m_server.SetScript([&](const HttpRequest& r) { return HttpReply::ForFile(r, archive); });
    const std::filesystem::path program = m_folder.Path() / "small";
    // An empty result means the small disk could not be set up, and the test is skipped rather
    // than failed.
    const std::optional<int> outcome = RunOnSmallDisk(program, "size=512k", [&] {
        // The archive is written whole before the worker starts, so this attempt takes the
        // found-on-disk path.
        TempFolder().Write((program / "download/8.zip").string(), archive);
        std::filesystem::create_directories(program / "game");
        // A separate set of tables and its own DownControlThread, whose program folder, with its
        // trailing "/", is on the small disk.
        ClientTables tables;
        tables.m_pSetInfo = std::make_unique<SetInfo>();
        tables.m_strProgramFolder = TextCodec::Utf8ToWide(program.string() + "/");
        RecordingSink window;
        DownControlThread control(window.Handle(), tables);
        control.Start();
        if (control.AddDownload(8, (program / "download/8.zip").string(), Url(), "1k", 0) != 0) return kNotAdded;
        // The attempt has ended once two status messages have come: DL_STARTED and the end.
        const auto ended = [&] { return window.MessagesOf(WM_DOWNLOAD_STATUS).size() >= 2; };
        if (!Eventually::Holds(ended)) return kNoEnd;
        const Message last = window.MessagesOf(WM_DOWNLOAD_STATUS).back();
        // The last status must be id 8 incomplete, with DF_NO_ROOM as the reason.
        if (last.wParam != MakeParam(8, DL_INCOMPLETE) || last.lParam != DF_NO_ROOM) return kOtherEnd;
        // The archive must still be there with every byte, ready for a later attempt.
        return TempFolder().Read((program / "download/8.zip").string()) == archive ? kNoRoomAndKept : kArchiveLost;
    });
    if (!outcome) GTEST_SKIP() << "no mount namespace of the test's own here";
    EXPECT_EQ(*outcome, kNoRoomAndKept);
}

// An archive that names a place outside its folder or one that can never be written, fetched or
// found complete on disk, is never reported complete: nothing of it is unpacked and it is
// deleted, so the next attempt fetches anew.
TEST_F(DownloadTaskTest, ArchiveWithARefusedEntryIsReportedFailedAndDeleted) {
    // A file beside the program's folders that a climbing entry would overwrite. It must keep its
    // bytes.
    m_folder.Write("Tavrin_Client", "the client");
    struct RefusedCase {
        const char* label;
        ZipWriter::Entry entry;
        bool onDisk;  // complete on disk before the attempt
    };
    ZipWriter::Entry climbs;
    // The s suffix keeps the embedded NULs in the std::string, so the name is "..", a NUL and "/"
    // twice, then the client file's name.
    climbs.name = "..\0/..\0/Tavrin_Client"s;
    climbs.data = "#!/bin/sh\necho replaced the client\n";
    ZipWriter::Entry belowTheStartFile;
    // run.sh is a file in the same archive, so "run.sh/x" would need it to be a folder.
    belowTheStartFile.name = "run.sh/x";
    belowTheStartFile.data = "x";
    const RefusedCase cases[] = {
        {"NUL after .., fetched", climbs, false},
        {"NUL after .., on disk", climbs, true},
        {"symbolic link", UnixEntry("data/link", "/etc/passwd", 0120777), false},
        {"a file below the start file", belowTheStartFile, false},
        {"a file below the start file, on disk", belowTheStartFile, true},
    };
    int id = 40;
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder temp;
        // Valid entries surround the refused one, so any partial unpacking would leave some of
        // them in the game folder.
        ZipWriter()
            .Add("index.dat", "[config]\nfile=run.sh\n")
            .Add(UnixEntry("run.sh", "#!/bin/sh\n", 0100755))
            .Add(c.entry)
            .Add("data/level.dat", "level")
            .Write(temp.Path() / "hostile.zip");
        const std::string hostile = temp.Read("hostile.zip");
        m_server.SetScript([&](const HttpRequest& r) { return HttpReply::ForFile(r, hostile); });
        // In the onDisk cases the whole archive is planted first. HEAD confirms it, and only the
        // unpacking refuses it.
        if (c.onDisk) m_folder.Write("download/" + std::to_string(id) + ".zip", hostile);
        ASSERT_EQ(Add(id, Url()), 0);
        ASSERT_TRUE(WaitForEnd(id));
        EXPECT_EQ(Statuses(id).back(), DL_INCOMPLETE);
        EXPECT_EQ(LastStatusParam(id), DF_FAILED);
        // Archive and marker are both deleted, so the next attempt fetches anew. No game folder is
        // created.
        EXPECT_FALSE(std::filesystem::exists(ArchivePath(id)));
        EXPECT_FALSE(std::filesystem::exists(MarkerPath(id)));
        EXPECT_FALSE(std::filesystem::exists(GameFolder(id)));
        EXPECT_EQ(m_folder.Read("Tavrin_Client"), "the client");
        ++id;
    }
}

// A game on disk downloaded again from an archive that replaces its index, start file and a
// player's file and then is refused: the game stays as it was, every file with its bytes.
TEST_F(DownloadTaskTest, ARefusedArchiveLeavesTheGameThatWasThere) {
    const struct {
        const char* label;
        std::string entry;  // the refused entry's name
    } cases[] = {
        {"a name that leaves the folder", "../escaped.txt"},
        {"a name with a NUL", "..\0/escaped.txt"s},
        {"a file where the archive then wants a folder", "save.dat/x"},
    };
    int id = 50;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // An existing game whose index, start file and save the refused archive would replace.
        const std::string game = "game/" + std::to_string(id) + "/";
        m_folder.Write(game + "index.dat", "[config]\nfile=run.sh\n");
        m_folder.Write(game + "run.sh", "#!/bin/sh\necho old\n");
        m_folder.Write(game + "save.dat", "the player's save");
        // Snapshot of every file and its bytes before the attempt.
        const std::map<std::string, std::string> before = FolderContents(GameFolder(id));
        TempFolder temp;
        ZipWriter()
            .Add("index.dat", "[config]\nfile=run.sh\n")
            .Add(UnixEntry("run.sh", "#!/bin/sh\necho new\n", 0100755))
            .Add("save.dat", "a fresh save")
            .Add(c.entry, "x")
            .Write(temp.Path() / "refused.zip");
        const std::string refused = temp.Read("refused.zip");
        m_server.SetScript([&](const HttpRequest& r) { return HttpReply::ForFile(r, refused); });
        ASSERT_EQ(Add(id, Url()), 0);
        ASSERT_TRUE(WaitForEnd(id));
        EXPECT_EQ(Statuses(id).back(), DL_INCOMPLETE);
        EXPECT_FALSE(std::filesystem::exists(ArchivePath(id)));
        // The old game must be unchanged, including the files the archive's valid entries would
        // have replaced.
        EXPECT_EQ(FolderContents(GameFolder(id)), before);
        // "../escaped.txt" taken from game/<id> would land directly in game/.
        EXPECT_FALSE(std::filesystem::exists(m_folder.Path() / "game" / "escaped.txt"));
        ++id;
    }
}

TEST_F(DownloadTaskTest, LongerArchiveStartsAgainFromEmpty) {
    // An archive longer than the server's file cannot be a prefix of it, so the worker starts
    // again from byte 0 and overwrites it.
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
        // HEAD succeeds only when headStatus is 200. Every other answer is an error page with a
        // 5000-byte body, which must never be appended to the archive.
        m_server.SetScript([&](const HttpRequest& request) {
            if (request.method == "HEAD" && c.headStatus == 200) return HttpReply::ForFile(request, kArchive);
            return HttpReply::Status(request.method == "HEAD" ? c.headStatus : c.getStatus, "Error",
                                     std::string(5000, 'E'));
        });
        // A 1000-byte prefix with its marker, resumed by every case.
        WritePartial(id, kArchive.substr(0, 1000), kFileLastModified,
                     static_cast<std::int64_t>(kArchive.size()));
        ASSERT_EQ(Add(id, Url()), 0);
        ASSERT_TRUE(WaitForEnd(id));
        // A failing HEAD ends with DL_BAD_LENGTH before any transfer; a failing GET ends
        // incomplete after DL_TRANSFERRING.
        EXPECT_EQ(Statuses(id), c.expected);
        EXPECT_EQ(LastStatusParam(id), DF_FAILED);
        // The prefix is left as it was, with no byte of an error page added.
        EXPECT_EQ(Archive(id), kArchive.substr(0, 1000));
        ++id;
    }
}

TEST_F(DownloadTaskTest, HeaderRequestWithoutAnswerOrLength) {
    // Without Content-Length the HEAD gives no size, which ends the task with DL_BAD_LENGTH.
    m_server.SetScript([](const HttpRequest& request) {
        HttpReply reply = HttpReply::ForFile(request, kArchive);
        reply.sendContentLength = false;
        return reply;
    });
    ASSERT_EQ(Add(7, Url()), 0);
    ASSERT_TRUE(WaitForEnd(7));
    EXPECT_EQ(Statuses(7), (StatusList{DL_STARTED, DL_BAD_LENGTH}));

    // Port 1 on the loopback address, where the test expects no answer. The task ends with
    // DL_NO_HEADERS and no archive file is created.
    ASSERT_EQ(Add(8, "http://127.0.0.1:1/download/0/8.zip"), 0);
    ASSERT_TRUE(WaitForEnd(8));
    EXPECT_EQ(Statuses(8), (StatusList{DL_STARTED, DL_NO_HEADERS}));
    EXPECT_FALSE(std::filesystem::exists(ArchivePath(8)));
}

TEST_F(DownloadTaskTest, AnArchiveThatCannotBeWrittenEndsTheTransferIncomplete) {
    const struct {
        const char* label;
        std::function<void(const std::filesystem::path&)> plant;
        DownloadFailure told;
    } cases[] = {
        // Every write fails: no space, which the user can mend.
        {"a full disk", [](const std::filesystem::path& archive) { std::filesystem::create_symlink("/dev/full", archive); },
         DF_NO_ROOM},
        // Opening it for writing would wait for a reader that never comes.
        {"a pipe", [](const std::filesystem::path& archive) { ASSERT_EQ(mkfifo(archive.c_str(), 0600), 0); },
         DF_FAILED},
    };
    int id = 7;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The obstacle is planted at the archive's path before the task is added.
        c.plant(ArchivePath(id));
        ASSERT_EQ(Add(id, Url()), 0);
        ASSERT_TRUE(WaitForEnd(id));
        EXPECT_EQ(Statuses(id), (StatusList{DL_STARTED, DL_TRANSFERRING, DL_INCOMPLETE}));
        EXPECT_EQ(LastStatusParam(id), c.told);
        EXPECT_FALSE(std::filesystem::exists(GameFolder(id)));
        ++id;
    }
}

TEST_F(DownloadTaskTest, SpacesOfTheUrlAreEscaped) {
    // The spaces must reach the server as %20 in both the HEAD and the GET.
    ASSERT_EQ(Add(7, m_server.Url("download/0/my game 7.zip")), 0);
    ASSERT_TRUE(WaitForEnd(7));
    ASSERT_EQ(m_server.Requests().size(), 2u);
    EXPECT_EQ(m_server.Requests()[0].target, "/download/0/my%20game%207.zip");
    EXPECT_EQ(m_server.Requests()[1].target, "/download/0/my%20game%207.zip");
}

TEST_F(DownloadTaskTest, SizesBeyondTwoGigabytesAreAskedFor) {
    // 3LL << 30 is 3221225472, beyond a 32-bit signed int.
    const std::int64_t huge = 3LL << 30;
    m_server.SetScript([&](const HttpRequest& request) {
        HttpReply reply = HttpReply::ForFile(request, kArchive);
        reply.sendContentLength = false;
        // HEAD reports the huge size, but the GET sends only 1000 bytes with a matching
        // Content-Length.
        reply.headers.emplace_back("Content-Length", std::to_string(request.method == "HEAD" ? huge : 1000));
        reply.body = reply.body.substr(0, 1000);
        return reply;
    });
    ASSERT_EQ(Add(7, Url()), 0);
    ASSERT_TRUE(WaitForEnd(7));
    // The Range carries the full 64-bit total; the end is incomplete because 1000 bytes are far
    // short of it.
    EXPECT_EQ(LastRange(), "bytes=0-" + std::to_string(huge));
    EXPECT_EQ(Statuses(7), (StatusList{DL_STARTED, DL_TRANSFERRING, DL_INCOMPLETE}));
}

TEST_F(DownloadTaskTest, HeldTransferOutlastsTheStallTime) {
    // A small archive on a slow link, held for several stall times: neither a bound on the
    // whole transfer nor the stall rule cuts it.
    UseLimits({.connectSeconds = 10, .stallSeconds = 2});
    const std::string small = GameArchive(20000);
    m_server.SetScript([&](const HttpRequest& request) {
        HttpReply reply = HttpReply::ForFile(request, small);
        // At 10000 bytes a second the transfer still runs when the first progress report comes.
        reply.bytesPerSecond = 10000;
        return reply;
    });
    ASSERT_EQ(Add(7, Url()), 0);
    // Wait until at least one byte has been reported, so the pause falls inside the transfer.
    ASSERT_TRUE(WaitForProgress(7, [](LPARAM l) { return l != 0; }));
    Control(7, OP_PAUSE);
    ASSERT_TRUE(m_window.WaitFor(WM_DOWNLOAD_RESULT));
    // The hold itself is what is tested: it lasts three stall times.
    std::this_thread::sleep_for(std::chrono::seconds(6));
    Control(7, OP_RESUME);
    ASSERT_TRUE(WaitForEnd(7));
    EXPECT_EQ(Statuses(7), (StatusList{DL_STARTED, DL_TRANSFERRING, DL_COMPLETE}));
    EXPECT_EQ(Archive(7), small);
}

// A transfer is cut only when no byte has come for the stall time. Bytes far apart, for several
// stall times, bring the archive whole; a silence as long as the stall time ends the download
// incomplete, its part kept for the next attempt.
TEST_F(DownloadTaskTest, ATransferIsCutOnlyWhenNoByteCameForTheStallTime) {
    UseLimits({.connectSeconds = 10, .stallSeconds = 3});
    const size_t part = 20000;
    struct Case {
        const char* label;
        std::function<void(HttpReply&)> shape;
        unsigned end;
        size_t kept;
    } cases[] = {
        {"bytes far apart", [&](HttpReply& r) { r.SpaceOut(part, 8, std::chrono::milliseconds(1500)); },
         DL_COMPLETE, kArchive.size()},
        {"no byte after a part", [&](HttpReply& r) { r.stallAfter = part; }, DL_INCOMPLETE, part},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts with no archive, no marker and no messages left from the previous one.
        std::filesystem::remove(ArchivePath(7));
        std::filesystem::remove(MarkerPath(7));
        m_window.Clear();
        m_server.SetScript([&](const HttpRequest& request) {
            HttpReply reply = HttpReply::ForFile(request, kArchive);
            c.shape(reply);
            return reply;
        });
        ASSERT_EQ(Add(7, Url()), 0);
        ASSERT_TRUE(WaitForEnd(7));
        EXPECT_EQ(Statuses(7), (StatusList{DL_STARTED, DL_TRANSFERRING, c.end}));
        EXPECT_TRUE(Archive(7) == kArchive.substr(0, c.kept));
        // An incomplete task is removed with OP_FAILED, a complete one with no flag.
        Control(7, OP_REMOVE, c.end == DL_COMPLETE ? 0 : OP_FAILED);
        ASSERT_TRUE(m_window.WaitFor(WM_DOWNLOAD_RESULT));
    }
}

TEST_F(DownloadTaskTest, HeldTransferWhoseServerGaveUpContinues) {
    // The byte count at which progress reads 20 percent. Waiting for that report below means every
    // byte before the stall has arrived.
    const size_t part = BytesForPercent(kArchive.size(), 20);
    m_server.SetScript([&](const HttpRequest& request) {
        HttpReply reply = HttpReply::ForFile(request, kArchive);
        reply.stallAfter = part;
        return reply;
    });
    ASSERT_EQ(Add(7, Url()), 0);
    ASSERT_TRUE(WaitForProgress(7, [](LPARAM l) { return HighWord(l) == 20; }));
    Control(7, OP_PAUSE);
    ASSERT_TRUE(m_window.WaitFor(WM_DOWNLOAD_RESULT));
    // The server closes the connection while the download is held.
    m_server.SetScript([](const HttpRequest& request) { return HttpReply::ForFile(request, kArchive); });
    // The stalled connection is closed by the server while the task is held, so resuming needs a
    // new request.
    m_server.EndStalls();
    Control(7, OP_RESUME);
    ASSERT_TRUE(WaitForEnd(7));
    EXPECT_EQ(Statuses(7), (StatusList{DL_STARTED, DL_TRANSFERRING, DL_COMPLETE}));
    // The new GET resumes at the stall point and, through If-Range, asks only for the version
    // already kept.
    EXPECT_EQ(LastRange(), "bytes=" + std::to_string(part) + "-" + std::to_string(kArchive.size()));
    EXPECT_EQ(m_server.Requests().back().Header("If-Range"), kFileLastModified);
    EXPECT_EQ(Archive(7), kArchive);
}

TEST_F(DownloadTaskTest, PauseDuringTheHeaderRequestHoldsTheTransfer) {
    // The header request is answered only once the pause has been taken.
    std::mutex lock;
    std::condition_variable released;
    bool answerHead = false;
    // The HEAD waits until answerHead is set, so the pause arrives while the header request is
    // still open.
    m_server.SetScript([&](const HttpRequest& request) {
        if (request.method == "HEAD") {
            std::unique_lock guard(lock);
            released.wait(guard, [&] { return answerHead; });
        }
        return HttpReply::ForFile(request, kArchive);
    });
    ASSERT_EQ(Add(7, Url()), 0);
    // The HEAD must have reached the server before the pause is sent.
    ASSERT_TRUE(m_server.WaitForRequests(1));
    Control(7, OP_PAUSE);
    ASSERT_TRUE(m_window.WaitFor(WM_DOWNLOAD_RESULT));
    {
        // The flag is set under the lock the waiter checks it with, then the waiter is woken.
        std::lock_guard guard(lock);
        answerHead = true;
    }
    released.notify_all();
    Control(7, OP_RESUME);
    ASSERT_TRUE(WaitForEnd(7));
    EXPECT_EQ(Statuses(7), (StatusList{DL_STARTED, DL_TRANSFERRING, DL_COMPLETE}));
    EXPECT_EQ(Archive(7), kArchive);
}

TEST_F(DownloadTaskTest, StoppedTransferKeepsItsPrefixAndResumesLater) {
    // The stop comes once a report shows every byte sent before the stall.
    const size_t part = BytesForPercent(kArchive.size(), 16);
    m_server.SetScript([&](const HttpRequest& request) {
        HttpReply reply = HttpReply::ForFile(request, kArchive);
        reply.stallAfter = part;
        return reply;
    });
    ASSERT_EQ(Add(7, Url()), 0);
    ASSERT_TRUE(WaitForProgress(7, [](LPARAM l) { return HighWord(l) == 16; }));
    // OP_REMOVE without OP_FAILED mid-transfer sends no end status, yet the received prefix stays
    // on disk.
    Control(7, OP_REMOVE);
    ASSERT_TRUE(m_window.WaitFor(WM_DOWNLOAD_RESULT));
    EXPECT_EQ(Statuses(7), (StatusList{DL_STARTED, DL_TRANSFERRING}));
    EXPECT_EQ(Archive(7), kArchive.substr(0, part));

    m_server.SetScript([](const HttpRequest& request) { return HttpReply::ForFile(request, kArchive); });
    m_window.Clear();
    // Adding the same id again resumes from the kept prefix instead of starting over.
    ASSERT_EQ(Add(7, Url()), 0);
    ASSERT_TRUE(WaitForEnd(7));
    EXPECT_EQ(LastRange(), "bytes=" + std::to_string(part) + "-" + std::to_string(kArchive.size()));
    EXPECT_EQ(Archive(7), kArchive);
}

TEST_F(DownloadTaskTest, QueuedPausedWaitsUntilContinued) {
    // The task is queued paused, and no request reaches the server until OP_RESUME.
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
    // A second Add of a queued id continues it rather than queuing it again. A single DL_PAUSE is
    // seen before it starts.
    ASSERT_EQ(Add(7, Url()), 0);
    ASSERT_TRUE(WaitForEnd(7));
    EXPECT_EQ(Statuses(7), (StatusList{DL_PAUSE, DL_STARTED, DL_TRANSFERRING, DL_COMPLETE}));
}

TEST_F(DownloadTaskTest, HeldTransferContinues) {
    m_server.SetScript([](const HttpRequest& request) {
        HttpReply reply = HttpReply::ForFile(request, kArchive);
        // At 200000 bytes a second the transfer is still running when the pause is sent.
        reply.bytesPerSecond = 200000;
        return reply;
    });
    ASSERT_EQ(Add(7, Url()), 0);
    ASSERT_TRUE(WaitForStatus(7, DL_TRANSFERRING));
    // Pause followed at once by resume: the statuses show one uninterrupted transfer.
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
             // Dropping the headers makes the server ignore Range and send the whole file, cut
             // after 40000 bytes.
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
             // A resume answered from byte 1 instead of the asked position.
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
    // Fixed seed, so the 24 rounds pick the same faults in the same order on every run.
    std::mt19937 random(20261215);
    for (int round = 0; round < 24; ++round) {
        const auto& [label, fault] = faults[random() % faults.size()];
        SCOPED_TRACE(std::to_string(round) + ": " + label);
        m_server.SetScript(fault);
        m_window.Clear();
        ASSERT_EQ(Add(7, Url()), 0);
        // A stalled transfer does not end before the removal, so the test waits only for the first
        // progress report.
        if (std::string(label) == "stalls, then removed")
            ASSERT_TRUE(WaitForProgress(7, [](LPARAM l) { return l != 0; }));
        else
            ASSERT_TRUE(WaitForEnd(7));
        // Removed with OP_FAILED, which keeps whatever the round left for the next round to
        // resume.
        Control(7, OP_REMOVE, OP_FAILED);
        ASSERT_TRUE(m_window.WaitFor(WM_DOWNLOAD_RESULT));
        const std::string kept = Archive(7);
        // What is kept is never longer than the archive and always equals its beginning.
        ASSERT_LE(kept.size(), kArchive.size());
        ASSERT_TRUE(kept == kArchive.substr(0, kept.size()));
        // A complete archive would make every later round a mere check: start over.
        if (kept.size() == kArchive.size()) std::filesystem::remove(ArchivePath(7));
    }
    // With a server that behaves, the last attempt must complete from whatever the rounds left.
    m_server.SetScript(file);
    m_window.Clear();
    ASSERT_EQ(Add(7, Url()), 0);
    ASSERT_TRUE(WaitForEnd(7));
    EXPECT_TRUE(Archive(7) == kArchive);
}

}  // namespace
