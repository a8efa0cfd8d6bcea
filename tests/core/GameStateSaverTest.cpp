/*
 * Checks that GameStateSaver writes gamelist.xml and DownLog.xml exactly as
 * XmlData::SaveGameStates writes them at exit for the same game table. The fixture prepares two
 * temporary program folders with identical starting files: the saver writes only into `live`, and
 * `exit` is re-saved from the current table before each comparison. A test edits `table`, hands a
 * snapshot to the saver with Watch, and then either forces the pending write with Flush or waits
 * for retries with Eventually. WriteCount and FailureCount show how many writes landed or failed,
 * and RecordingSink collects the window messages the saver posts.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "Eventually.h"
#include "RecordingSink.h"
#include "TempFolder.h"
#include "client/core/GameListFiles.h"
#include "client/core/GameStateSaver.h"
#include "client/core/XmlData.h"

namespace {

// Every text field is built from the id, so no two games share a catalogue entry; for example,
// Game("12", 0) gets the name "game 12" and the icon "ico/12.jpg".
GameInfo Game(const std::string& id, int state) {
    GameInfo game;
    game.id = id;
    game.name = "game " + id;
    game.cominfo0 = "web";
    game.sizetext = "3k";
    game.intro = "intro of " + id;
    game.icopic = "ico/" + id + ".jpg";
    game.piclist = {"pic/" + id + "_1.jpg"};
    game.state = state;
    return game;
}

// Two program folders that start with the same catalogue files: the saver writes into one,
// the exit save (XmlData::SaveGameStates with the whole table) into the other.
class GameStateSaverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // All five games start in state 0. Game 3 is then made downloaded with a date, so the
        // starting files already carry one dated game.
        for (const char* id : {"1", "2", "3", "12", "100"}) table[id] = Game(id, 0);
        table["3"].state = GS_DOWNLOADED;
        table["3"].dawndate = "2011-3-5 9:7:2";
        // Both folders receive the same catalogue, state files and archive, so any later
        // difference between them can only come from the saver. A failed ASSERT_TRUE inside this
        // loop ends SetUp at once.
        for (const TempFolder* folder : {&live, &exit}) {
            ASSERT_TRUE(SaveGameList(table, folder->WideFolder() + L"gamelist.xml"));
            XmlData(folder->WideFolder()).SaveGameStates(L"gamelist.xml", table);
            Archive(*folder, "3");
        }
    }

    // Archive puts download/<id>.zip into a folder. Every game that reaches GS_DOWNLOADED gets one
    // in both folders, so both saves find the same files under download/.
    static void Archive(const TempFolder& folder, const std::string& id) {
        folder.Write("download/" + id + ".zip", "PK");
    }

    // Both files of the live folder are those the exit save writes for the same table.
    void ExpectFilesOfTheExitSave() {
        // The reference folder is re-saved from the table as it is now, and then both files are
        // compared byte for byte. The streamed name shows which file differed.
        XmlData(exit.WideFolder()).SaveGameStates(L"gamelist.xml", table);
        for (const char* file : {"gamelist.xml", "DownLog.xml"})
            EXPECT_EQ(live.Read(file), exit.Read(file)) << file;
    }

    // `table` is shared by the fixture and every test. Tests change it in place and pass it to
    // Watch, so the saver sees whole snapshots of it.
    GameMap table;
    TempFolder live;
    TempFolder exit;
};

// Each step changes one game, then Watch and Flush run, and the files must match the exit save
// after every step. A step's wrong output cannot be hidden by a later step.
TEST_F(GameStateSaverTest, ChangesReachBothFilesAsTheExitSaveWritesThem) {
    GameStateSaver saver(live.WideFolder());
    saver.Watch(table);
    const struct {
        const char* id;
        int state;
        const char* date;
    } steps[] = {
        {"1", GS_DOWNLOADED, "2024-12-31 23:59:59"},  // a download completed, with its date
        {"2", GS_PAUSED, ""},
        {"12", GS_CONNECTING, ""},
        {"3", GS_TRASH, "2011-3-5 9:7:2"},       // to the trash: it leaves the log
        {"3", GS_DOWNLOADED, "2011-3-5 9:7:2"},  // restored
        {"100", GS_DOWNLOADING, ""},
        {"1", GS_NONE, ""},  // removed
    };
    for (const auto& step : steps) {
        GameInfo& game = table[step.id];
        game.state = step.state;
        game.dawndate = step.date;
        // A game that becomes downloaded gets its archive in both folders before the saver is
        // shown the change.
        if (step.state == GS_DOWNLOADED) {
            Archive(live, step.id);
            Archive(exit, step.id);
        }
        saver.Watch(table);
        // Flush makes the pending write happen now, so the comparison on the next lines sees its
        // result.
        saver.Flush();
        SCOPED_TRACE(std::string("game ") + step.id + " in state " + std::to_string(step.state));
        ExpectFilesOfTheExitSave();
    }
    // Every one of the seven steps changes the table, so exactly seven writes are expected.
    EXPECT_EQ(saver.WriteCount(), static_cast<int>(std::size(steps)));
}

// The first Watch records the table and the second sees the same table, so Flush has nothing to
// write and the catalogue keeps its starting bytes.
TEST_F(GameStateSaverTest, AnUnchangedTableWritesNothingAndABurstIsOneWrite) {
    const std::string before = live.Read("gamelist.xml");
    GameStateSaver saver(live.WideFolder());
    saver.Watch(table);
    saver.Watch(table);
    saver.Flush();
    EXPECT_EQ(saver.WriteCount(), 0);
    EXPECT_EQ(live.Read("gamelist.xml"), before);

    // Fifty rounds each move every game one state forward, wrapping after GS_CONNECTING. Many
    // changes pile up before the saver is shown the table again.
    for (int round = 0; round < 50; ++round)
        for (auto& [id, game] : table) game.state = (game.state + 1) % (GS_CONNECTING + 1);
    table["2"].state = GS_DOWNLOADED;
    table["2"].dawndate = "2025-1-2 3:4:5";
    saver.Watch(table);
    saver.Watch(table);
    saver.Flush();
    // Two Watch calls after a burst of changes, followed by one Flush, give a single write.
    EXPECT_EQ(saver.WriteCount(), 1);
    ExpectFilesOfTheExitSave();
}

// Game 100 is erased and game 2 is trashed between two snapshots. Matching the exit save shows
// that games which disappeared are written out correctly too.
TEST_F(GameStateSaverTest, GamesThatCameOrWentCountAsChanged) {
    GameStateSaver saver(live.WideFolder());
    saver.Watch(table);
    table.erase("100");
    table["2"].state = GS_TRASH;
    saver.Watch(table);
    saver.Flush();
    ExpectFilesOfTheExitSave();
}

// Without "gamelist.xml" the saver writes neither file: it holds no whole games to write
// the catalogue from. What it could not write goes out with the next change, and nobody is
// told: the exit save writes the catalogue anew.
TEST_F(GameStateSaverTest, AMissingCatalogueStaysMissingAndItsChangesWaitForIt) {
    // A copy of the untouched table is kept so that both files can be rebuilt later without game
    // 1's change.
    const GameMap original = table;
    std::filesystem::remove(live.Path() / "gamelist.xml");
    std::filesystem::remove(live.Path() / "DownLog.xml");
    // `window` receives whatever the saver posts; it staying empty shows that a missing catalogue
    // is not reported.
    RecordingSink window;
    GameStateSaver saver(live.WideFolder(), window.Handle());
    saver.Watch(table);
    table["1"].state = GS_PAUSED;
    saver.Watch(table);
    saver.Flush();
    EXPECT_FALSE(std::filesystem::exists(live.Path() / "gamelist.xml"));
    EXPECT_FALSE(std::filesystem::exists(live.Path() / "DownLog.xml"));
    EXPECT_EQ(saver.WriteCount(), 0);
    EXPECT_EQ(saver.FailureCount(), 0);
    EXPECT_TRUE(window.Messages().empty());

    // The files are rebuilt from `original`, in which game 1 is not paused. The exit save uses the
    // current table, where it is paused, so the single write must carry game 1's earlier change as
    // well as game 2's.
    ASSERT_TRUE(SaveGameList(original, live.WideFolder() + L"gamelist.xml"));
    XmlData(live.WideFolder()).SaveGameStates(L"gamelist.xml", original);
    table["2"].state = GS_TRASH;
    saver.Watch(table);
    saver.Flush();
    EXPECT_EQ(saver.WriteCount(), 1);
    ExpectFilesOfTheExitSave();
}

TEST_F(GameStateSaverTest, ACatalogueThatCannotBeReadIsLeftAsItWas) {
    // The catalogue is cut off mid-element. Both files must keep their exact bytes afterwards.
    const std::string broken = "<gamelist><game id=\"1\"><laststate>0</laststate>";
    live.Write("gamelist.xml", broken);
    const std::string log = live.Read("DownLog.xml");
    GameStateSaver saver(live.WideFolder());
    saver.Watch(table);
    table["1"].state = GS_PAUSED;
    saver.Watch(table);
    saver.Flush();
    EXPECT_EQ(live.Read("gamelist.xml"), broken);
    EXPECT_EQ(live.Read("DownLog.xml"), log);
}

// A write that fails on the disk is tried again until it gets through, with no change to
// bring it; the window is told when writing begins to fail, not at each try, and again only
// after a write has got through in between.
struct WriteFault {
    const char* name;
    std::function<void(const TempFolder&)> make;
    std::function<void(const TempFolder&)> mend;
};

// Lets googletest print a parameter as its fault name instead of raw bytes.
void PrintTo(const WriteFault& fault, std::ostream* out) {
    *out << fault.name;
}

class FailedWriteTest : public GameStateSaverTest, public ::testing::WithParamInterface<WriteFault> {};

// Runs two rounds of break, change, wait and mend against one saver. This checks that each round
// of failures is reported once and that writing picks up again after the mend.
TEST_P(FailedWriteTest, IsTriedAgainUntilWrittenAndToldOncePerRunOfFailures) {
    using namespace std::chrono_literals;
    RecordingSink window;
    GameStateSaver saver(live.WideFolder(), window.Handle(), 10ms);
    saver.Watch(table);
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run of failures " + std::to_string(run));
        const int failuresBefore = saver.FailureCount();
        GetParam().make(live);
        // Round 1 trashes game 2 and round 2 sets it back to GS_NONE, so each round brings a real
        // change.
        table["2"].state = run == 1 ? GS_TRASH : GS_NONE;  // to the trash, and restored
        saver.Watch(table);
        // At least three more failures must pile up with no further Watch call, so the saver
        // retries on its own.
        ASSERT_TRUE(Eventually::Holds([&] { return saver.FailureCount() >= failuresBefore + 3; }));
        // Nothing lands while the fault holds. The one write from round 1's mend is the only
        // earlier write.
        EXPECT_EQ(saver.WriteCount(), run - 1);
        // One WM_STATES_UNSAVED message per round, however many tries failed.
        EXPECT_EQ(window.MessagesOf(WM_STATES_UNSAVED).size(), static_cast<size_t>(run));

        GetParam().mend(live);
        ASSERT_TRUE(Eventually::Holds([&] { return saver.WriteCount() == run; }));
        ExpectFilesOfTheExitSave();
    }
    // Exactly two messages were posted in total, so nothing was posted besides the two notices.
    EXPECT_EQ(window.Messages().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailedWriteTest,
    ::testing::Values(
        WriteFault{"ALogThatCannotBeReplaced",
                   [](const TempFolder& folder) {
                       // A directory where DownLog.xml should be cannot be replaced by a file,
                       // while the catalogue stays readable.
                       std::filesystem::remove(folder.Path() / "DownLog.xml");
                       std::filesystem::create_directory(folder.Path() / "DownLog.xml");
                   },
                   [](const TempFolder& folder) { std::filesystem::remove(folder.Path() / "DownLog.xml"); }},
        WriteFault{"ACatalogueThatCannotBeRead",
                   [](const TempFolder& folder) {
                       // The catalogue is moved to kept.xml and a directory takes its place, so it
                       // cannot be read as a file. `mend` moves it back.
                       std::filesystem::rename(folder.Path() / "gamelist.xml", folder.Path() / "kept.xml");
                       std::filesystem::create_directory(folder.Path() / "gamelist.xml");
                   },
                   [](const TempFolder& folder) {
                       std::filesystem::remove(folder.Path() / "gamelist.xml");
                       std::filesystem::rename(folder.Path() / "kept.xml", folder.Path() / "gamelist.xml");
                   }}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
