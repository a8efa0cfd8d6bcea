/*
 * Tests DowningDlg, the pane of games being downloaded, whose rows come from progress reports and
 * change notices rather than from the game table alone. The fixture seeds four games, and the
 * constructor builds the pane against two RecordingSink windows. Tests feed OnGameProgress,
 * OnDownloadChanged and OnRowButton directly. They then check the rows and paused flags, the sizes
 * parsed from text, the header's count and total, and the WM_GAME_ACTION posts to the main window.
 */
#include <gtest/gtest.h>

#include "ClientSkinFixture.h"
#include "DownloadManagerFixture.h"
#include "GuiTest.h"
#include "RecordingSink.h"
#include "client/core/DownloadMessages.h"
#include "client/core/GameState.h"
#include "client/ui/DowningDlg.h"
#include "client/ui/DowningList.h"
#include "client/ui/DownloadManagerMessages.h"
#include "client/ui/MainWindowMessages.h"
#include "markup/MarkupText.h"
#include "platform/TextEncoding.h"

namespace {

// Packs the percent and speed with MakeParam in the form the tests pass to OnGameProgress, for
// example Progress(40, 120).
LPARAM Progress(unsigned percent, unsigned speed) {
    return static_cast<LPARAM>(MakeParam(percent, speed));
}

class DowningDlgTest : public ::testing::Test {
  protected:
    // The four games cover a running, a paused and a connecting download, plus one whose size text
    // "m" has no number. The pane is made after the table is filled, and making it posts the
    // WM_REQUEST_PROGRESS that the first test checks.
    DowningDlgTest() {
        fixture.SetGames({
            {3, L"星际矿工", GS_DOWNLOADING, "12.5M", L"动作"},
            {7, L"像素农场", GS_PAUSED, " 3m ", L"休闲"},
            {12, L"极速赛车", GS_CONNECTING, "48M", L"竞速"},
            {20, L"无名", GS_DOWNLOADING, "m", L""},
        });
        pane = std::make_unique<DowningDlg>(mainWindow.Handle(), manager.Handle());
        pane->resize(519, 400);
    }

    // What the main window's reply to WM_REQUEST_PROGRESS brings: every task once.
    void ReportEveryTask() {
        pane->OnGameProgress(MakeParam(3, 0), Progress(40, 120));
        pane->OnGameProgress(MakeParam(7, 0), Progress(25, 0));
    }

    // Ids in the order the row list holds them, for example {3, 7} after ReportEveryTask.
    std::vector<int> RowIds() const {
        std::vector<int> ids;
        for (const auto& [id, row] : pane->RowList().Rows()) ids.push_back(id);
        return ids;
    }

    DownloadManagerFixture fixture;
    RecordingSink mainWindow;
    RecordingSink manager;
    std::unique_ptr<DowningDlg> pane;
};

// Making the pane posts exactly one WM_REQUEST_PROGRESS, carrying the pane's own handle so the
// reply can reach it. No row exists until a report arrives.
TEST_F(DowningDlgTest, AsksTheMainWindowForEveryTasksProgressOnce) {
    ASSERT_TRUE(mainWindow.WaitFor(WM_REQUEST_PROGRESS));
    const std::vector<Message> asked = mainWindow.MessagesOf(WM_REQUEST_PROGRESS);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].wParam, pane->Handle().ToParam());
    EXPECT_TRUE(pane->RowList().Rows().empty());
}

// Each row takes its paused flag from the game's state (game 7 is GS_PAUSED) and its size from the
// game's size text, so " 3m " gives 3.0 with the spaces dropped. cominfo5 holds the game's last
// text converted with WideToLocal.
TEST_F(DowningDlgTest, FirstReportMakesRowsInTheGamesStates) {
    ReportEveryTask();
    EXPECT_EQ(RowIds(), (std::vector<int>{3, 7}));
    EXPECT_FALSE(pane->RowList().Rows().at(3).paused);
    EXPECT_TRUE(pane->RowList().Rows().at(7).paused);
    EXPECT_FLOAT_EQ(pane->Rows().at(3).sizeMB, 12.5f);
    EXPECT_FLOAT_EQ(pane->Rows().at(7).sizeMB, 3.0f);
    EXPECT_EQ(pane->Rows().at(3).cominfo5, WideToLocal(L"动作"));
}

// A later report moves game 3's percent text to 41%, and the id-0 total entry makes no row. Game 7
// had no new report and stays paused.
TEST_F(DowningDlgTest, PeriodicReportsLeaveThePausedRowPaused) {
    ReportEveryTask();
    pane->OnGameProgress(MakeParam(3, 0), Progress(41, 130));
    pane->OnGameProgress(MakeParam(0, 1), 0);  // the total entry
    EXPECT_TRUE(pane->RowList().Rows().at(7).paused);
    EXPECT_EQ(ClientSkinFixture::ShownText(*pane->RowList().Rows().at(3).percentText), L"41%");
    EXPECT_EQ(RowIds(), (std::vector<int>{3, 7}));
}

// An id missing from the game table (999) and the total entry make neither a data row nor a list
// row.
TEST_F(DowningDlgTest, ReportsForUnknownGamesAndTheTotalMakeNoRow) {
    pane->OnGameProgress(MakeParam(999, 0), Progress(10, 10));
    pane->OnGameProgress(MakeParam(0, 2), 0);
    EXPECT_TRUE(pane->Rows().empty());
    EXPECT_TRUE(pane->RowList().Rows().empty());
}

// A 0%, speed 0 report for a connecting game makes no row; its report of 1% at 64 does.
TEST_F(DowningDlgTest, ConnectingGameGetsItsRowWithItsFirstTransfer) {
    pane->OnGameProgress(MakeParam(12, 0), Progress(0, 0));
    EXPECT_TRUE(pane->RowList().Rows().empty());
    pane->OnGameProgress(MakeParam(12, 0), Progress(1, 64));
    EXPECT_EQ(RowIds(), std::vector<int>{12});
}

// The size text "m" holds no number, so the size becomes 0.
TEST_F(DowningDlgTest, SizeTextWithoutNumberIsZero) {
    pane->OnGameProgress(MakeParam(20, 0), Progress(5, 5));
    EXPECT_FLOAT_EQ(pane->Rows().at(20).sizeMB, 0.0f);
}

// Units follow the number in either case, with spaces dropped. K or KB divides by 1024 (700KB
// gives about 0.684), and G multiplies by 1024 (0.5g gives 512). M, MB or no unit stays in
// megabytes, and text with no number gives 0.
TEST_F(DowningDlgTest, SizesAreReadInTheirOwnUnits) {
    struct SizeCase {
        const char* text;
        float megabytes;
    };
    const SizeCase cases[] = {
        {"10K", 10 / 1024.0f},
        {"700KB", 700 / 1024.0f},
        {"512k", 0.5f},
        {"1.5M", 1.5f},
        {" 3 mb ", 3.0f},
        {"2G", 2048.0f},
        {"0.5g", 512.0f},
        {"12.5", 12.5f},  // bare: megabytes
        {"m", 0.0f},
        {"", 0.0f},
        {"\xB4\xF3\xD0\xA1", 0.0f},  // "大小": no number
    };
    std::vector<DownloadManagerFixture::Game> games;
    for (int k = 0; k < static_cast<int>(std::size(cases)); ++k)
        games.push_back({100 + k, L"游戏", GS_DOWNLOADING, cases[k].text, L""});
    fixture.SetGames(games);
    for (int k = 0; k < static_cast<int>(std::size(cases)); ++k) {
        pane->OnGameProgress(MakeParam(100 + k, 0), Progress(1, 0));
        EXPECT_FLOAT_EQ(pane->Rows().at(100 + k).sizeMB, cases[k].megabytes) << cases[k].text;
    }
}

// The header counts the rows and adds up their sizes, including the paused one: 10K plus 20K is
// 30/1024, about 0.0293, shown with three decimals as 0.029MB.
TEST_F(DowningDlgTest, HeaderTotalsGamesOfKilobytesInMegabytes) {
    fixture.SetGames(
        {{30, L"小游戏甲", GS_DOWNLOADING, "10K", L""}, {31, L"小游戏乙", GS_PAUSED, "20K", L""}});
    pane->OnGameProgress(MakeParam(30, 0), Progress(5, 3));
    pane->OnGameProgress(MakeParam(31, 0), Progress(41, 0));
    EXPECT_EQ(ClientSkinFixture::ShownText(*pane->RowList().CountText()), L"2");
    EXPECT_EQ(ClientSkinFixture::ShownText(*pane->RowList().TotalText()), L"0.029MB");  // 30 KB
}

// A row button only asks for the change. The paused flag moves only when OnDownloadChanged brings
// the OP_PAUSE or OP_RESUME notice.
TEST_F(DowningDlgTest, RowChangesOnlyWhenTheControlThreadHasActed) {
    ReportEveryTask();
    pane->OnRowButton(MakeParam(3, RB_PAUSE), 0);
    EXPECT_FALSE(pane->RowList().Rows().at(3).paused);
    pane->OnDownloadChanged(MakeParam(3, OP_PAUSE), 0);
    EXPECT_TRUE(pane->RowList().Rows().at(3).paused);
    pane->OnDownloadChanged(MakeParam(3, OP_RESUME), 0);
    EXPECT_FALSE(pane->RowList().Rows().at(3).paused);
}

// One notice passed to OnDownloadChanged, and the row ids expected after it, starting from rows 3
// and 7.
struct ChangeCase {
    const char* name;
    WPARAM wParam;
    LPARAM lParam;
    std::vector<int> rows;
};

void PrintTo(const ChangeCase& row, std::ostream* out) {
    *out << row.name;
}

// Removal drops game 3's row even when lParam is OP_FAILED. A zero wParam, the removal of a game
// that has no row and the unknown operation 9 change nothing. A pause for game 20 makes its row.
const ChangeCase kChangeCases[] = {
    {"Removed", MakeParam(3, OP_REMOVE), 0, {7}},
    {"FailedRemoval", MakeParam(3, OP_REMOVE), OP_FAILED, {7}},
    {"QueuedNotice", 0, 0, {3, 7}},
    {"RemovalOfGameWithoutRow", MakeParam(12, OP_REMOVE), 0, {3, 7}},
    {"PauseOfGameWithoutRowMakesIt", MakeParam(20, OP_PAUSE), 0, {3, 7, 20}},
    {"UnknownOperation", MakeParam(3, 9), 0, {3, 7}},
};

class DowningChangeTest : public DowningDlgTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(DowningChangeTest, NoticeChangesTheRows) {
    ReportEveryTask();
    pane->OnDownloadChanged(GetParam().wParam, GetParam().lParam);
    EXPECT_EQ(RowIds(), GetParam().rows);
    pane->OnDownloadChanged(GetParam().wParam, GetParam().lParam);  // a second notice changes nothing more
    std::vector<int> again = GetParam().rows;
    EXPECT_EQ(RowIds(), again);
}

INSTANTIATE_TEST_SUITE_P(DowningDlg, DowningChangeTest, ::testing::ValuesIn(kChangeCases),
                         [](const ::testing::TestParamInfo<ChangeCase>& row) {
                             return std::string(row.param.name);
                         });

// Each known button becomes one WM_GAME_ACTION for game 3, in the order pressed: stop as
// GA_CANCEL, continue as GA_RESUME and pause as GA_PAUSE. Unknown button 7 posts nothing. The test
// waits for three actions, then pumps so that any fourth would also show up in the list.
TEST_F(DowningDlgTest, RowButtonsBecomeGameActions) {
    pane->OnRowButton(MakeParam(3, RB_STOP), 0);
    pane->OnRowButton(MakeParam(3, RB_CONTINUE), 0);
    pane->OnRowButton(MakeParam(3, RB_PAUSE), 0);
    pane->OnRowButton(MakeParam(3, 7), 0);
    ASSERT_TRUE(mainWindow.WaitFor(WM_GAME_ACTION, 3));
    GuiTest::Pump();
    std::vector<WPARAM> actions;
    for (const Message& m : mainWindow.MessagesOf(WM_GAME_ACTION)) actions.push_back(m.wParam);
    EXPECT_EQ(actions, (std::vector<WPARAM>{MakeParam(3, GA_CANCEL), MakeParam(3, GA_RESUME),
                                            MakeParam(3, GA_PAUSE)}));
}

// A real click on game 3's drawn stop button goes through the pane's own mouse handling and
// arrives as GA_CANCEL for game 3. PumpUntil lets the posted message be delivered.
TEST_F(DowningDlgTest, ClickOnARowsStopButtonReachesTheMainWindow) {
    ReportEveryTask();
    pane->show();
    GuiTest::Pump();
    pane->repaint();
    GuiTest::Click(*pane, {486, 53});  // first row (top 47), stop button at x 480
    ASSERT_TRUE(GuiTest::PumpUntil([&] { return !mainWindow.MessagesOf(WM_GAME_ACTION).empty(); }));
    EXPECT_EQ(mainWindow.MessagesOf(WM_GAME_ACTION)[0].wParam, MakeParam(3, GA_CANCEL));
}

}  // namespace
