// The start-up loader against the real content server and, for paths no well-kept server
// sends, against a scripted one.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>

#include <unistd.h>

#include "RecordingSink.h"
#include "ScriptedHttpServer.h"
#include "TempFolder.h"
#include "TestContentServer.h"
#include "client/core/ClientTables.h"
#include "client/core/ContentServer.h"
#include "client/core/GameListFiles.h"
#include "client/core/InstallDate.h"
#include "client/core/LoaderMessages.h"
#include "client/core/LoadingTd.h"
#include "client/core/MediaPath.h"
#include "client/core/SplashMessages.h"
#include "client/core/XmlData.h"
#include "net/DownloadMarker.h"
#include "platform/Files.h"
#include "platform/InstallRecord.h"
#include "platform/TextCodec.h"
#include "platform/TextEncoding.h"

namespace {

// One WM_LOAD_STAGE message, split as Run splits it: the stage comes from the high word of wParam,
// the kind from the low word, and lParam is kept as sent. The defaulted == lets whole sequences be
// compared with EXPECT_EQ.
struct Stage {
    unsigned stage;
    unsigned kind;
    LPARAM lParam;
    bool operator==(const Stage&) const = default;
};

// Prints a stage as {stage,kind,lParam}, so a failed sequence comparison shows readable values.
std::ostream& operator<<(std::ostream& out, const Stage& s) {
    return out << "{" << s.stage << "," << s.kind << "," << s.lParam << "}";
}

// One start of the loader in a fresh program folder, which is made the current directory
// as start-up does.
class LoaderStart : public ::testing::Test {
  protected:
    void SetUp() override {
        // The install record that each test writes is kept in its own temporary config folder.
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        previous = std::filesystem::current_path();
        // The previous working directory is saved first, so that TearDown can restore it for the
        // tests that follow.
        std::filesystem::current_path(program.Path());
        tables.m_strProgramFolder = program.WideFolder();
        tables.m_pSetInfo = std::make_unique<SetInfo>();
        // Points the loader at the shared test content server. Tests with a scripted server
        // replace this address.
        ContentServer::SetBaseAddress(TestContentServer::Url());
    }
    void TearDown() override { std::filesystem::current_path(previous); }

    // The day's list the loader asks for is the one of that many days after the install.
    void InstallDaysAgo(int days) const {
        // The install moment is set `days` whole days and one extra hour back. For days = 40 that
        // is 40 × 86400 + 3600 seconds, which keeps the count clear of a day boundary at 40.
        const std::time_t install = std::time(nullptr) - days * 86400 - 3600;
        ASSERT_TRUE(InstallRecord::WriteValue(L"Installdate", LocalToWide(FormatInstallDate(install))));
    }

    std::vector<Stage> Run() {
        // Marks the server's request log at the start, so that later queries see only this run's
        // requests.
        logMark = TestContentServer::LogMark();
        // Each Run builds a fresh loader over the fixture's tables and limits, starts its thread,
        // and posts WM_START_LOAD to that thread.
        LoadingTd loader(tables, syncLimits);
        loader.SetNotifyWindow(splash.Handle());
        loader.Start();
        loader.PostThreadMessage(WM_START_LOAD, 0, 0);
        // Waits until the newest message carries kStageDone in its high word. Messages that arrive
        // after that are not collected.
        EXPECT_TRUE(splash.WaitUntil([](const std::vector<Message>& messages) {
            return !messages.empty() && HighWord(messages.back().wParam) == kStageDone;
        }));
        std::vector<Stage> stages;
        // Keeps only WM_LOAD_STAGE messages, in the order they arrived, and splits each one into a
        // Stage.
        for (const Message& m : splash.MessagesOf(WM_LOAD_STAGE))
            stages.push_back({HighWord(m.wParam), LowWord(m.wParam), m.lParam});
        return stages;
    }

    // Reads the same day file the content server serves, file/cls/<day>.xml, as UTF-8, widens it
    // and parses it, giving the games the loader should receive.
    GameMap ServedList(int day) const {
        GameMap games;
        XmlData(program.WideFolder())
            .LoadGameListText(Utf8ToWide(*Files::ReadWholeFile(TestContentServer::Root() / "file/cls" /
                                                               (std::to_string(day) + ".xml"))),
                              games, WindowHandle());
        return games;
    }

    // Builds stages with kind 0 and lParam 0, the form most stages take.
    static std::vector<Stage> Plain(std::initializer_list<unsigned> numbers) {
        std::vector<Stage> stages;
        for (unsigned n : numbers) stages.push_back({n, 0, 0});
        return stages;
    }

    TempFolder program;
    TempFolder config;
    ClientTables tables;
    RecordingSink splash;
    std::filesystem::path previous;
    size_t logMark = 0;
    // Defaults to the loader's own sync limits. Cases change this before Run to shorten the bound.
    TransferLimits syncLimits = LoadingTd::kSyncLimits;
};

}  // namespace

TEST_F(LoaderStart, NewGamesAreMergedAndTheirPicturesFetchedInOrder) {
    const int day = 40;
    InstallDaysAgo(day);
    const GameMap served = ServedList(day);
    ASSERT_EQ(served.size(), 9u);

    // Without a catalogue the start reports 1, 11, 21, 22, 13, 14 and 23. Then comes one 24 per
    // served game, and finally 15, 31 and 100.
    std::vector<Stage> expected = Plain({1, 11, 21, 22, 13, 14, 23});
    // Each 24 carries the total and the game's position. For the nine games the third one gives
    // MakeParam(9, 3), which is 9 << 16 | 3 in the raw form another test checks.
    for (unsigned i = 1; i <= served.size(); ++i)
        expected.push_back({24, 0, static_cast<LPARAM>(MakeParam(static_cast<unsigned>(served.size()), i))});
    for (const Stage& s : Plain({15, 31, 100})) expected.push_back(s);
    EXPECT_EQ(Run(), expected);

    // The day's list is the first request. Each icon and then each picture of a game follows, and
    // every media path is listed twice.
    std::vector<std::string> expectedUris = {"/file/cls/40.xml"};
    for (const auto& [id, game] : served) {
        std::vector<std::string> media = {game.icopic};
        media.insert(media.end(), game.piclist.begin(), game.piclist.end());
        for (const std::string& path : media) {
            const std::string relative = *MediaPath(path);
            expectedUris.push_back("/file/" + relative);
            expectedUris.push_back("/file/" + relative);
            // Each fetched file must equal the server's copy byte for byte.
            EXPECT_EQ(program.Read(relative),
                      *Files::ReadWholeFile(TestContentServer::Root() / "file" / relative));
        }
    }
    const std::set<std::string> ours(expectedUris.begin(), expectedUris.end());
    std::vector<std::string> uris;
    std::vector<std::string> methods;
    for (const auto& request :
         TestContentServer::Requests([&](const std::string& uri) { return ours.contains(uri); }, logMark)) {
        uris.push_back(request.uri);
        methods.push_back(request.method);
    }
    EXPECT_EQ(uris, expectedUris);
    ASSERT_EQ(methods.size(), expectedUris.size());
    // From index 1 on, odd positions must be HEAD and even ones GET, so each media file is asked
    // about before it is fetched.
    for (size_t i = 1; i < methods.size(); ++i) EXPECT_EQ(methods[i], i % 2 ? "HEAD" : "GET") << uris[i];
    // The icons and pictures come over one connection that stays open.
    std::set<long> connections;
    // The list request is excluded. Every icon and picture request must share one connection id.
    for (const auto& request : TestContentServer::Requests(
             [&](const std::string& uri) { return ours.contains(uri) && !uri.starts_with("/file/cls/"); },
             logMark))
        connections.insert(request.connection);
    EXPECT_EQ(connections.size(), 1u);

    // All nine games are in the table, in the saved catalogue and under class 99, subclass 99, and
    // the interface text has been loaded.
    EXPECT_EQ(tables.m_gameMap.size(), served.size());
    GameMap saved;
    XmlData(program.WideFolder()).LoadGameList(L"gamelist.xml", saved, WindowHandle());
    EXPECT_EQ(saved.size(), served.size());
    ASSERT_TRUE(tables.m_classMap.contains("99"));
    EXPECT_EQ(tables.m_classMap["99"].subClassMap["99"].gameNameMap.size(), served.size());
    EXPECT_NE(tables.m_pUiText, nullptr);
}

TEST_F(LoaderStart, KnownGamesAreNotUpdatedAndOnlyTheirMissingFilesAreFetchedAgain) {
    const int day = 140;
    InstallDaysAgo(day);
    GameMap known = ServedList(day);
    // The first game becomes downloaded, with a name of its own and an archive, so the test can
    // see whether the served entry overwrites it.
    GameInfo& downloaded = known.begin()->second;
    downloaded.name = "catalogue's own name";
    downloaded.state = GS_DOWNLOADED;
    program.Write("download/" + downloaded.id + ".zip", "zip");
    ASSERT_TRUE(SaveGameList(known, program.WideFolder() + L"gamelist.xml"));
    const std::string before = program.Read("gamelist.xml");
    // The log gives the downloaded game a date, which must reach the table.
    program.Write("DownLog.xml",
                  "<downlog><log id=\"" + downloaded.id + "\" dawndate=\"2026-12-01 10:00:00\"/></downlog>");
    program.Write("set.xml", "<set><maxnum>3</maxnum></set>");
    // An earlier start fetched every file but one, and left another one short.
    const GameInfo& last = known.rbegin()->second;
    const std::string missing = *MediaPath(last.icopic);
    const std::string shortened = *MediaPath(last.piclist.front());
    for (const auto& [id, game] : known) {
        std::vector<std::string> media = {game.icopic};
        media.insert(media.end(), game.piclist.begin(), game.piclist.end());
        for (const std::string& path : media) {
            const std::string relative = *MediaPath(path);
            if (relative != missing)
                program.Write(relative, *Files::ReadWholeFile(TestContentServer::Root() / "file" / relative));
        }
    }
    program.Write(shortened, "short");
    // The marker beside the short file records that it is incomplete. After the run the file must
    // be whole and the marker gone.
    program.Write(MarkerPath(shortened), "##an older file##");

    // Unlike a start without a catalogue, 13 and 14 also appear before 21, and neither 23 nor any
    // 24 is reported.
    EXPECT_EQ(Run(), Plain({1, 11, 13, 14, 21, 22, 13, 14, 15, 31, 100}));

    // The catalogue file keeps its exact bytes, and the local name and the logged date win over
    // the served list.
    EXPECT_EQ(program.Read("gamelist.xml"), before);
    EXPECT_EQ(tables.m_gameMap.at(downloaded.id).name, "catalogue's own name");
    EXPECT_EQ(tables.m_gameMap.at(downloaded.id).dawndate, "2026-12-01 10:00:00");
    EXPECT_EQ(tables.m_classMap["99"].subClassMap["99"].gameNameMap.size(), known.size());
    for (const std::string& relative : {missing, shortened})
        EXPECT_EQ(program.Read(relative),
                  *Files::ReadWholeFile(TestContentServer::Root() / "file" / relative));
    EXPECT_FALSE(std::filesystem::exists(program.Path() / MarkerPath(shortened)));
    std::set<std::string> media;
    for (const auto& [id, game] : known) {
        media.insert("/file/" + *MediaPath(game.icopic));
        for (const std::string& path : game.piclist) media.insert("/file/" + *MediaPath(path));
    }
    std::set<std::string> fetched;
    for (const auto& request :
         TestContentServer::Requests([&](const std::string& uri) { return media.contains(uri); }, logMark))
        fetched.insert(request.uri);
    // Of all the day's media, only the absent icon and the shortened picture are requested.
    EXPECT_EQ(fetched, (std::set<std::string>{"/file/" + missing, "/file/" + shortened}));
}

TEST_F(LoaderStart, AFailedSyncStillEndsTheStart) {
    const std::string aGame = "<gamelist><game id=\"5\" name=\"n\" srcname=\"s\"/></gamelist>";
    // A case with no reply means a server is started only to take an address and is then shut
    // down, so nothing answers there.
    struct Case {
        const char* name;
        std::optional<HttpReply> reply;  // none: nothing listens
        std::vector<Stage> stages;
    } cases[] = {
        {"unreachable", std::nullopt, Plain({1, 11, 21, 22, 15, 31, 100})},
        {"an error page that looks like a list", HttpReply::Status(404, "Not Found", aGame),
         Plain({1, 11, 21, 22, 15, 31, 100})},
        {"not XML", HttpReply::Status(200, "OK", "<gamelist><game"), Plain({1, 11, 21, 22, 15, 31, 100})},
        {"no game list",
         HttpReply::Status(200, "OK", "<other/>"),
         {{1, 0, 0},
          {11, 0, 0},
          {21, 0, 0},
          {22, 0, 0},
          {13, 0, 0},
          {14, 1, 0},
          {15, 0, 0},
          {31, 0, 0},
          {100, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from empty tables and a cleared splash record, in the same program
        // folder.
        tables = ClientTables{};
        tables.m_strProgramFolder = program.WideFolder();
        splash.Clear();
        std::optional<ScriptedHttpServer> server;
        // The script returns the case's reply, or a default reply when there is none.
        server.emplace([&](const HttpRequest&) { return c.reply.value_or(HttpReply{}); });
        ContentServer::SetBaseAddress(server->Url());
        // Once the server is gone, its address is left with nothing answering.
        if (!c.reply) server.reset();

        // Being unreachable, a 404 whose body is a list, and a broken body all give the same
        // stages. A 200 with no game list adds 13 and a 14 of kind 1.
        EXPECT_EQ(Run(), c.stages);
        // Whatever failed, no game is loaded and no catalogue is written, but class 99 still
        // exists with a single empty subclass 99.
        EXPECT_TRUE(tables.m_gameMap.empty());
        EXPECT_FALSE(std::filesystem::exists(program.Path() / "gamelist.xml"));
        ASSERT_TRUE(tables.m_classMap.contains("99"));
        EXPECT_EQ(tables.m_classMap["99"].subClassMap.size(), 1u);
        EXPECT_TRUE(tables.m_classMap["99"].subClassMap["99"].gameNameMap.empty());
    }
}

TEST_F(LoaderStart, PathsFromTheServerStayInsideTheirFolders) {
    std::filesystem::create_directories(config.Path() / "outside");
    std::filesystem::create_directories(program.Path() / "pic");
    // pic/link leads out of the program folder into `config/outside`, so any write through it
    // would land outside the program folder.
    std::filesystem::create_directory_symlink(config.Path() / "outside", program.Path() / "pic" / "link");
    auto game = [](int id, const std::string& icon, const std::string& pictures) {
        return "<game id=\"" + std::to_string(id) +
               "\" name=\"g\" srcname=\"s\"><cominfo></cominfo><intro/>"
               "<detailintro/><playskill/><icopic>" +
               icon + "</icopic><piclist>" + pictures + "</piclist></game>";
    };
    const std::string list =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><gamelist>" +
        game(7, "ico\\7.jpg",
             "pic\\sub\\7_1.jpg##..\\..\\evil.jpg##/etc/evil.jpg##C:\\evil.jpg##pic/../../evil.jpg##") +
        game(8, "ico\\..\\..\\evil8.jpg", "pic\\link\\evil9.jpg##ico##") +
        game(9, "pic\\deep\\er\\9.jpg", "") + "</gamelist>";
    ScriptedHttpServer server([&](const HttpRequest& request) {
        if (request.target.starts_with("/file/cls/")) return HttpReply::Status(200, "OK", list);
        return HttpReply::ForFile(request, "picture of " + request.target);
    });
    ContentServer::SetBaseAddress(server.Url());

    std::vector<Stage> stages = Run();
    std::vector<LPARAM> counts;
    for (const Stage& s : stages)
        if (s.stage == 24) counts.push_back(s.lParam);
    // All three games still count in stage 24: for example, 3 << 16 | 2 marks the second of three.
    EXPECT_EQ(counts, (std::vector<LPARAM>{3 << 16 | 1, 3 << 16 | 2, 3 << 16 | 3}));

    std::vector<std::string> targets;
    for (const HttpRequest& request : server.Requests())
        if (request.method == "GET" && !request.target.starts_with("/file/cls/"))
            targets.push_back(request.target);
    // Only three media GETs are made: game 7's icon and good picture, and game 9's picture. Every
    // path given for game 8 is refused.
    EXPECT_EQ(targets, (std::vector<std::string>{"/file/ico/7.jpg", "/file/pic/sub/7_1.jpg",
                                                 "/file/pic/deep/er/9.jpg"}));
    EXPECT_EQ(program.Read("pic/sub/7_1.jpg"), "picture of /file/pic/sub/7_1.jpg");
    EXPECT_EQ(program.Read("pic/deep/er/9.jpg"), "picture of /file/pic/deep/er/9.jpg");
    // Nothing reaches the folder behind the link, and no file named with "evil" appears in the
    // program tree or in its parent folder.
    EXPECT_TRUE(std::filesystem::is_empty(config.Path() / "outside"));
    auto noEvil = [](const std::filesystem::path& path) {
        EXPECT_EQ(path.filename().string().find("evil"), std::string::npos) << path;
    };
    for (const auto& entry : std::filesystem::recursive_directory_iterator(program.Path()))
        noEvil(entry.path());
    for (const auto& entry : std::filesystem::directory_iterator(program.Path().parent_path()))
        noEvil(entry.path());
}

// However the server holds the day's icons and pictures, the start goes on within their bound,
// and each file it did not fetch is absent or marked short, so that the next start fetches it whole.
TEST_F(LoaderStart, TheDaysMediaHoldTheStartNoLongerThanTheirBound) {
    std::string list = "<gamelist>";
    std::vector<std::string> media;
    // Three games, each with an icon and two pictures, make nine media files.
    for (const std::string id : {"5", "6", "7"}) {
        list += "<game id=\"" + id + "\" name=\"g\" srcname=\"s\"><icopic>ico\\" + id +
                ".jpg</icopic><piclist>pic\\" + id + "_1.jpg##pic\\" + id + "_2.jpg##</piclist></game>";
        for (const std::string& name : {"ico/" + id + ".jpg", "pic/" + id + "_1.jpg", "pic/" + id + "_2.jpg"})
            media.push_back(name);
    }
    list += "</gamelist>";
    // Each picture is 30000 'p' bytes followed by its own path, so every file is large and its
    // content is distinct.
    auto picture = [](const std::string& target) { return std::string(30000, 'p') + target; };
    using Shape = std::function<void(HttpReply&)>;
    auto serve = [&](Shape shape) -> ScriptedHttpServer::Script {
        // The shape is captured by value because `serve`'s parameter ends when `serve` returns.
        // The list and the picture maker are captured by reference and outlive the server.
        return [&, shape](const HttpRequest& request) {
            if (request.target.starts_with("/file/cls/")) return HttpReply::Status(200, "OK", list);
            HttpReply reply = HttpReply::ForFile(request, picture(request.target));
            if (shape) shape(reply);
            return reply;
        };
    };
    struct Case {
        const char* label;
        TransferLimits limits;
        Shape shape;
    } cases[] = {
        // A stalled header request shows no pace: only the bound, shortened here, ends the wait.
        {"every media request stalled", {.totalSeconds = 2}, [](HttpReply& r) { r.silent = true; }},
        {"every transfer stalled", LoadingTd::kSyncLimits, [](HttpReply& r) { r.stallAfter = 0; }},
        {"every transfer trickles", LoadingTd::kSyncLimits, [](HttpReply& r) { r.bytesPerSecond = 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Every case starts with no media folders and no catalogue, so nothing from an earlier
        // case can pass as fetched.
        for (const char* made : {"ico", "pic", "gamelist.xml"})
            std::filesystem::remove_all(program.Path() / made);
        auto restart = [&] {
            tables = ClientTables{};
            tables.m_strProgramFolder = program.WideFolder();
            splash.Clear();
        };
        restart();
        ScriptedHttpServer server(serve(c.shape));
        ContentServer::SetBaseAddress(server.Url());
        syncLimits = c.limits;
        const std::vector<Stage> stages = Run();
        ASSERT_FALSE(stages.empty());
        // However the media were held back, the start still ends with 100 and all three games
        // loaded.
        EXPECT_EQ(stages.back(), (Stage{100, 0, 0}));
        EXPECT_EQ(tables.m_gameMap.size(), 3u);
        for (const std::string& name : media)
            EXPECT_TRUE(!std::filesystem::exists(program.Path() / name) ||
                        std::filesystem::exists(program.Path() / MarkerPath(name)))
                << name << " is left whole-looking but was not fetched";

        // A second start with plain replies must leave all nine files whole and unmarked.
        restart();
        server.SetScript(serve({}));
        Run();
        for (const std::string& name : media) {
            EXPECT_EQ(program.Read(name), picture("/file/" + name));
            EXPECT_FALSE(std::filesystem::exists(program.Path() / MarkerPath(name))) << name;
        }
    }
}

// However the server holds the day's list, the list and the pictures after it hold the start no
// longer than the sync's one bound. A list whose pace shows that it cannot come in time is given
// up at once, one that is slow to begin is waited for; a list not fetched leaves the catalogue as
// it was, and the next start merges it.
TEST_F(LoaderStart, TheDaysListAndItsPicturesTogetherHoldTheStartNoLongerThanOneBound) {
    std::string list = "<gamelist>";
    for (const std::string id : {"5", "6", "7"})
        list += "<game id=\"" + id + "\" name=\"g\" srcname=\"s\"><icopic>ico\\" + id + ".jpg</icopic></game>";
    list += "</gamelist>";
    using Shape = std::function<void(HttpReply&)>;
    struct Case {
        const char* label;
        TransferLimits limits;
        Shape listShape;
        Shape mediaShape;
        bool listArrives;
        double mostSeconds;  // well below a bound for the list and another for the pictures
    } cases[] = {
        {"the list trickles in at 2 bytes a second", LoadingTd::kSyncLimits,
         [](HttpReply& r) { r.bytesPerSecond = 2; }, {}, false, LoadingTd::kSyncLimits.totalSeconds / 2.0},
        {"the list never answers", {.totalSeconds = 3}, [](HttpReply& r) { r.silent = true; }, {}, false, 6},
        // Before its first byte a list shows no pace: it is waited for, and merged.
        {"the list's body comes 4 s after its headers", LoadingTd::kSyncLimits,
         [](HttpReply& r) { r.silences = {{0, std::chrono::seconds(4)}}; }, {}, true,
         LoadingTd::kSyncLimits.totalSeconds / 2.0},
        // Without a length its pace cannot be judged: only the bound ends what follows it.
        {"the list comes slowly without a length, and then no picture answers", {.totalSeconds = 6},
         [&](HttpReply& r) {
             r.sendContentLength = false;
             // At a quarter of the list's length per second, the list takes about four seconds.
             // The silent pictures then run the start into the 6 s bound, and it must end before 9
             // s.
             r.bytesPerSecond = list.size() / 4;
         },
         [](HttpReply& r) { r.silent = true; }, true, 9},
    };
    // The kept catalogue holds only game 1. A merged list brings the total to 4; otherwise it
    // stays at 1.
    const std::string before = "<gamelist><game id=\"1\" name=\"kept\" srcname=\"s\"/></gamelist>";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const char* made : {"ico", "pic"}) std::filesystem::remove_all(program.Path() / made);
        // Each case starts with the same kept catalogue and with no media folders.
        program.Write("gamelist.xml", before);
        auto restart = [&] {
            tables = ClientTables{};
            tables.m_strProgramFolder = program.WideFolder();
            splash.Clear();
        };
        restart();
        auto serve = [&](const Shape& listShape, const Shape& mediaShape) -> ScriptedHttpServer::Script {
            // The shapes are captured by value because the lambda outlives `serve`'s parameters.
            return [&, listShape, mediaShape](const HttpRequest& request) {
                const bool isList = request.target.starts_with("/file/cls/");
                HttpReply reply = isList ? HttpReply::Status(200, "OK", list)
                                         : HttpReply::ForFile(request, "icon of " + request.target);
                const Shape& shape = isList ? listShape : mediaShape;
                if (shape) shape(reply);
                return reply;
            };
        };
        ScriptedHttpServer server(serve(c.listShape, c.mediaShape));
        ContentServer::SetBaseAddress(server.Url());
        syncLimits = c.limits;
        const auto started = std::chrono::steady_clock::now();
        const std::vector<Stage> stages = Run();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // EndStalls comes only after the elapsed time has been taken, so it does not count toward
        // `seconds`.
        server.EndStalls();
        ASSERT_FALSE(stages.empty());
        EXPECT_EQ(stages.back(), (Stage{100, 0, 0}));
        EXPECT_LT(seconds, c.mostSeconds);
        // When the list is not fetched, the catalogue file also keeps its exact bytes.
        EXPECT_EQ(tables.m_gameMap.size(), c.listArrives ? 4u : 1u);
        if (!c.listArrives) {
            EXPECT_EQ(program.Read("gamelist.xml"), before);
        }

        // A later start with plain replies merges the three games and fetches game 5's icon.
        restart();
        server.SetScript(serve({}, {}));
        Run();
        EXPECT_EQ(tables.m_gameMap.size(), 4u);
        EXPECT_EQ(program.Read("ico/5.jpg"), "icon of /file/ico/5.jpg");
    }
}

TEST_F(LoaderStart, AnUnreadableCatalogueIsKeptBesideTheNewOne) {
    // The catalogue is cut off mid-attribute.
    program.Write("gamelist.xml", "<gamelist><game id=\"1\" name=\"broken");
    ScriptedHttpServer server([](const HttpRequest& request) {
        if (!request.target.starts_with("/file/cls/")) return HttpReply::Status(404, "Not Found");
        return HttpReply::Status(200, "OK", "<gamelist><game id=\"5\" name=\"n\" srcname=\"s\"/></gamelist>");
    });
    ContentServer::SetBaseAddress(server.Url());
    Run();
    // The unreadable file is kept as gamelist.xml.bad, and its path is recorded in the tables.
    EXPECT_EQ(program.Read("gamelist.xml.bad"), "<gamelist><game id=\"1\" name=\"broken");
    EXPECT_EQ(tables.m_setAsideCatalogue, program.Path() / "gamelist.xml.bad");  // for the window to tell
    GameMap saved;
    XmlData(program.WideFolder()).LoadGameList(L"gamelist.xml", saved, WindowHandle());
    // The new catalogue holds only the served game 5; nothing from the unreadable file is carried
    // over.
    EXPECT_EQ(saved.size(), 1u);
    EXPECT_TRUE(saved.contains("5"));

    // Broken again at a later start, and a file without a game list: none replaces the one before.
    for (const auto& [broken, keptAs] : {std::pair{"<gamelist><game id=\"2\"", "gamelist.xml.bad-1"},
                                         std::pair{"<other/>", "gamelist.xml.bad-2"}}) {
        program.Write("gamelist.xml", broken);
        tables = ClientTables{};
        tables.m_strProgramFolder = program.WideFolder();
        splash.Clear();
        Run();
        EXPECT_EQ(tables.m_setAsideCatalogue, program.Path() / keptAs);
    }
    EXPECT_EQ(program.Read("gamelist.xml.bad"), "<gamelist><game id=\"1\" name=\"broken");
    EXPECT_EQ(program.Read("gamelist.xml.bad-1"), "<gamelist><game id=\"2\"");
    EXPECT_EQ(program.Read("gamelist.xml.bad-2"), "<other/>");
}

TEST_F(LoaderStart, AnUnreadableCatalogueIsKeptAsideOnADayWithoutNewGames) {
    program.Write("gamelist.xml", "<gamelist><game id=\"1\" name=\"broken");
    // No list is served, so there are no new games to write.
    ScriptedHttpServer server([](const HttpRequest&) { return HttpReply::Status(404, "Not Found"); });
    ContentServer::SetBaseAddress(server.Url());
    Run();
    EXPECT_EQ(program.Read("gamelist.xml.bad"), "<gamelist><game id=\"1\" name=\"broken");
    EXPECT_EQ(tables.m_setAsideCatalogue, program.Path() / "gamelist.xml.bad");
    // The unreadable file is set aside even so, and no new catalogue takes its place.
    EXPECT_FALSE(std::filesystem::exists(program.Path() / "gamelist.xml"));
}

TEST_F(LoaderStart, TheRewriteForNewGamesKeepsWhatTheCatalogueDidNotRead) {
    // Games the catalogue skips, a name outside GBK and a text of exact characters: the file
    // gets the day's new game and keeps every one of them as it was written.
    const std::vector<std::string> kept = {
        "<game id=\"0\" name=\"zero\" srcname=\"\"/>",
        "<game id=\"70000\" name=\"too large\" srcname=\"\"/>",
        "<game id=\"012\" name=\"leading zero\" srcname=\"\"/>",
        "<game name=\"no id\" srcname=\"\"/>",
        "<game id=\"3\" name=\"\xF0\x9F\x98\x80 smile\" "
        "srcname=\"\xE5\xBE\xAE\xE7\xAC\x91\"><cominfo>abc#</cominfo>"
        "<intro>  spaced  </intro><laststate>0</laststate></game>",
        "<game id=\"4\" name=\"four\" srcname=\"\"><cominfo>a##b##</cominfo><laststate>4</laststate></game>",
    };
    // The file uses a declaration, tab indents and CRLF line ends, which the rewrite must keep.
    std::string catalogue = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<gamelist>\r\n";
    for (const std::string& game : kept) catalogue += "\t" + game + "\r\n";
    catalogue += "</gamelist>\r\n";
    program.Write("gamelist.xml", catalogue);
    ScriptedHttpServer server([](const HttpRequest& request) {
        if (!request.target.starts_with("/file/cls/")) return HttpReply::Status(404, "Not Found");
        return HttpReply::Status(200, "OK",
                                 "<gamelist><game id=\"5\" name=\"new\" srcname=\"s\"><cominfo>x##</cominfo>"
                                 "<icopic>ico\\5.jpg</icopic></game></gamelist>");
    });
    ContentServer::SetBaseAddress(server.Url());

    const std::vector<Stage> stages = Run();
    // Stage 23 must appear, showing that this run rewrote the catalogue.
    EXPECT_NE(std::find(stages.begin(), stages.end(), Stage{23, 0, 0}), stages.end());

    const std::string file = program.Read("gamelist.xml");
    EXPECT_TRUE(file.starts_with("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<gamelist>\r\n")) << file;
    // Every original entry, skipped or not, is found verbatim with its tab and CRLF.
    for (const std::string& game : kept)
        EXPECT_NE(file.find("\t" + game + "\r\n"), std::string::npos) << game;
    GameMap saved;
    XmlData(program.WideFolder()).LoadGameList(L"gamelist.xml", saved, WindowHandle());
    // Only games 3 and 4 are read back along with the new game 5. The entries with ids 0, 70000
    // and 012, and the one with no id, are still skipped.
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved.at("3").cominfo0, "abc#");
    EXPECT_EQ(saved.at("3").intro, "  spaced  ");
    // laststate 4 reads back as GS_TRASH.
    EXPECT_EQ(saved.at("4").state, GS_TRASH);
    EXPECT_EQ(saved.at("5").name, "new");
    EXPECT_EQ(saved.at("5").icopic, "ico\\5.jpg");
}

TEST_F(LoaderStart, WhatAnInterruptedSaveLeftIsRemoved) {
    // The leftovers are a known file name followed by ".tmp-" and exactly six characters, and each
    // is 1 MiB in size.
    const std::vector<std::string> leftovers = {"gamelist.xml.tmp-a1B2c3", "DownLog.xml.tmp-XXXXXX",
                                                "set.xml.tmp-000000"};
    // Files kept as they are include suffixes of three or seven characters, another base name, and
    // a set-aside .bad file.
    const std::vector<std::string> others = {"gamelist.xml.tmp-abc", "gamelist.xml.tmp-abcdefg",
                                             "other.xml.tmp-abcdef", "gamelist.xml.bad"};
    for (const std::string& name : leftovers) program.Write(name, std::string(1 << 20, 'x'));
    for (const std::string& name : others) program.Write(name, "kept");
    // Points the loader at a local address instead of the content server, since only the cleanup
    // is checked.
    ContentServer::SetBaseAddress("http://127.0.0.1:9/");
    Run();
    for (const std::string& name : leftovers)
        EXPECT_FALSE(std::filesystem::exists(program.Path() / name)) << name;
    for (const std::string& name : others) EXPECT_EQ(program.Read(name), "kept") << name;
}

// Full days from the install count modulo 365: 364 days give 364, and 365 days give 0. A date one
// day in the future gives 1.
TEST(DayNumber, CountsDaysSinceTheInstallModulo365) {
    const std::time_t install = *ParseInstallDate("2026-03-10 12:00:00");
    struct Case {
        std::time_t now;
        int day;
    } cases[] = {
        {install, 0},         {install + 86400, 1}, {install + 364 * 86400, 364}, {install + 365 * 86400, 0},
        {install - 86400, 1},  // an install date in the future counts backwards
    };
    for (const Case& c : cases) EXPECT_EQ(DayNumber(c.now, install), c.day) << c.now - install;
    // Without an install date the result is the zero-based day of the year. 2026-01-01 gives 0,
    // and 2024-12-31 gives 365 because 2024 has 366 days.
    EXPECT_EQ(DayNumber(*ParseInstallDate("2026-01-01 10:00:00"), std::nullopt), 0);
    EXPECT_EQ(DayNumber(*ParseInstallDate("2024-12-31 10:00:00"), std::nullopt), 365);
}

TEST(InstallDate, ReadFromTheInstallRecord) {
    TempFolder config;
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    std::time_t time = 0;
    // The config folder is new, so there is no record and the read fails.
    EXPECT_FALSE(ReadInstallDate(time)) << "no record";
    struct Case {
        std::wstring value;
        bool readable;
    } cases[] = {
        {L"2026-12-15 08:00:00", true},
        {L"2026-1-5 8:0:0", true},
        {L"2026-13-01 00:00:00", false},
        {L"1899-12-31 00:00:00", false},
        {L"2026-12-15", false},
        {L"garbage", false},
        {L"2026-12-15 08:00:00" + std::wstring(300, L' '), false},  // longer than the value may be
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(InstallRecord::WriteValue(L"Installdate", c.value));
        EXPECT_EQ(ReadInstallDate(time), c.readable) << TextCodec::WideToUtf8(c.value);
    }
    ASSERT_TRUE(InstallRecord::WriteValue(L"Installdate", L"2026-12-15 08:00:00"));
    ASSERT_TRUE(ReadInstallDate(time));
    // A value read back is formatted with zero-padded fields.
    EXPECT_EQ(FormatInstallDate(time), "2026-12-15 08:00:00");
}

TEST(MediaPath, OnlyPathsBelowIcoOrPic) {
    // MediaPath takes a path that starts with ico or pic and returns it relative with forward
    // slashes, or nothing when refused.
    struct Case {
        const char* path;
        const char* relative;  // nullptr: refused
    } cases[] = {
        {"ico\\5.jpg", "ico/5.jpg"},
        {"pic\\12\\1234_1.jpg", "pic/12/1234_1.jpg"},
        {"ico/5.jpg", "ico/5.jpg"},
        {"icoX5.jpg", "ico/5.jpg"},  // the fourth character is the separator whatever it is
        {"ico", nullptr},
        {"ico\\", nullptr},
        {"ico\\..\\x.jpg", nullptr},
        {"pic\\.\\x.jpg", nullptr},
        {"pic\\a\\\\x.jpg", nullptr},
        {"/etc/passwd", nullptr},
        {"C:\\x.jpg", nullptr},
        {"pic\\C:x.jpg", nullptr},
        {"game\\1\\x.jpg", nullptr},
        {"pic\\\xD3\xCE.jpg", "pic/\xD3\xCE.jpg"},  // GBK bytes pass
        {"pic\\a\x01.jpg", nullptr},
        {"pic\\\x1b[0m\\x.jpg", nullptr},
        {"ico\\5.jpg\x7f", nullptr},
    };
    for (const Case& c : cases) {
        // A refused path must yield exactly std::nullopt, not an empty string.
        std::optional<std::string> relative = MediaPath(c.path);
        if (c.relative)
            EXPECT_EQ(relative, c.relative) << c.path;
        else
            EXPECT_EQ(relative, std::nullopt) << c.path;
    }
}
