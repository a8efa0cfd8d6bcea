/*
 * Tests DownedDlg, the pane that lists the games of one state in pages of ten. A fixture fills
 * theApp.m_gameMap, and two RecordingSink windows stand for the main window and the download
 * manager. Each test builds a pane through MakePane, then drives it by calling its handlers
 * directly or by sending mouse events. It then checks the pages, page buttons and counts, the game
 * states in theApp, and the messages posted to the two sinks.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "ClientSkinFixture.h"
#include "DownloadManagerFixture.h"
#include "GuiTest.h"
#include "RecordingSink.h"
#include "client/core/GameState.h"
#include "client/core/UnzipMessages.h"
#include "client/ui/CTavrin_ClientApp.h"
#include "client/ui/DownedDlg.h"
#include "client/ui/DownloadManagerMessages.h"
#include "markup/MarkupText.h"

namespace {

using ClientSkinFixture::ShownText;

class DownedDlgTest : public ::testing::Test {
protected:
    // Sizes the pane to the page width and calls Refresh(1) so that pages exist before the test
    // looks. That Refresh posts a first WM_PANE_CHANGED to the manager, and several tests count
    // it.
    std::unique_ptr<DownedDlg> MakePane(int mode) {
        auto pane = std::make_unique<DownedDlg>(mode, mainWindow.Handle(), manager.Handle());
        pane->resize(DownedDlg::kPageWidth, 400);
        pane->Refresh(1);
        return pane;
    }

    // Hidden buttons are left out, so the list holds only the numbers a user would see, in the
    // pane's button order.
    std::vector<std::wstring> ShownPageButtons(const DownedDlg& pane) const {
        std::vector<std::wstring> shown;
        for (const MarkupText* button : pane.PageButtons())
            if (button->IsVisible()) shown.push_back(ButtonText(*button));
        return shown;
    }

    // Keeps the order the sink recorded, so a test can compare whole sequences such as a count of
    // 10 followed by 11.
    std::vector<WPARAM> Posted(const RecordingSink& sink, UINT message) const {
        std::vector<WPARAM> posted;
        for (const Message& m : sink.MessagesOf(message)) posted.push_back(m.wParam);
        return posted;
    }

    // Games are keyed by the decimal string of their id, for example 1010 as "1010".
    int State(int id) const { return theApp.m_gameMap.at(std::to_string(id)).state; }

    DownloadManagerFixture fixture;
    RecordingSink mainWindow;
    RecordingSink manager;
};

// Ids 100 to 109 fill page 1 and id 110 alone opens page 2. The manager gets one WM_PANE_CHANGED
// per Refresh, each with the same first half and the row count, 10 and then 11, as the second
// half.
TEST_F(DownedDlgTest, TenGamesMakeOnePageAndElevenTwo) {
    fixture.AddNumberedGames(100, 10, GS_DOWNLOADED);
    auto pane = MakePane(GS_DOWNLOADED);
    ASSERT_EQ(pane->PageCount(), 1);
    const auto& rows = pane->Pages().at(1);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_TRUE(rows.at(8).separator && rows.at(8).created);
    EXPECT_EQ(ShownPageButtons(*pane), std::vector<std::wstring>{L"1"});

    fixture.AddNumberedGames(110, 1, GS_DOWNLOADED);
    pane->Refresh(1);
    EXPECT_EQ(pane->PageCount(), 2);
    EXPECT_EQ(pane->Pages().at(2).size(), 1u);
    EXPECT_EQ(pane->Pages().at(2).at(0).id, 110);
    EXPECT_FALSE(pane->Pages().at(2).at(0).created);  // made when its page is first shown
    EXPECT_EQ(ShownText(*pane->CountText()), L"11");
    EXPECT_EQ(Posted(manager, WM_PANE_CHANGED), (std::vector<WPARAM>{MakeParam(3, 10), MakeParam(3, 11)}));
}

// Only games whose state matches the pane's mode are listed, in the fixture's order: games 2 and 4
// of the four. The single post carries the count 2.
TEST_F(DownedDlgTest, PaneListsOnlyTheGamesOfItsMode) {
    fixture.SetGames({{1, L"甲", GS_DOWNLOADED, "1M", L"a"},
                      {2, L"乙", GS_TRASH, "1M", L"b"},
                      {3, L"丙", GS_PAUSED, "1M", L"c"},
                      {4, L"丁", GS_TRASH, "1M", L"d"}});
    auto trash = MakePane(GS_TRASH);
    EXPECT_EQ(trash->ItemCount(), 2);
    EXPECT_EQ(trash->Pages().at(1).at(0).id, 2);
    EXPECT_EQ(trash->Pages().at(1).at(1).id, 4);
    EXPECT_EQ(Posted(manager, WM_PANE_CHANGED), std::vector<WPARAM>{MakeParam(4, 2)});
}

// The number of pages made (ten games each), the page turned to, and the numbers expected on
// screen.
struct PageButtonsCase {
    const char* name;
    int pages;
    int current;
    std::vector<std::wstring> shown;
};

void PrintTo(const PageButtonsCase& row, std::ostream* out) { *out << row.name; }

// At most five numbers show. They centre on the current page where they can and slide to stay
// within 1..pages, so 7 pages on page 6 shows 3 to 7, not 4 to 8. With 3 pages all three show.
const PageButtonsCase kPageButtons[] = {
    {"SevenPagesOnFour", 7, 4, {L"2", L"3", L"4", L"5", L"6"}},
    {"SevenPagesOnSix", 7, 6, {L"3", L"4", L"5", L"6", L"7"}},
    {"SevenPagesOnSeven", 7, 7, {L"3", L"4", L"5", L"6", L"7"}},
    {"SevenPagesOnThree", 7, 3, {L"1", L"2", L"3", L"4", L"5"}},
    {"ThreePages", 3, 2, {L"1", L"2", L"3"}},
};

class DownedPageButtonsTest : public DownedDlgTest, public ::testing::WithParamInterface<PageButtonsCase> {};

TEST_P(DownedPageButtonsTest, NumbersAroundTheCurrentPage) {
    // Ten games per page fill exactly the wanted number of pages, for example 70 games for 7.
    fixture.AddNumberedGames(1000, GetParam().pages * 10, GS_DOWNLOADED);
    auto pane = MakePane(GS_DOWNLOADED);
    pane->GotoPage(nullptr, GetParam().current);
    EXPECT_EQ(pane->CurrentPage(), GetParam().current);
    EXPECT_EQ(ShownPageButtons(*pane), GetParam().shown);
    for (const MarkupText* button : pane->PageButtons()) {
        if (!button->IsVisible()) continue;
        // Only the button whose number is the current page is chosen.
        EXPECT_EQ(button->IsChosen(), ButtonText(*button) == std::to_wstring(GetParam().current));
    }
}

INSTANTIATE_TEST_SUITE_P(DownedDlg, DownedPageButtonsTest, ::testing::ValuesIn(kPageButtons),
                         [](const ::testing::TestParamInfo<PageButtonsCase>& row) { return std::string(row.param.name); });

// 25 games make 3 pages, and GotoPage with -1 and 0 acts as previous and next. -1 on page 1 stays
// on 1, three 0s go to 2, to 3 and then stay on 3, and -1 goes back to 2.
TEST_F(DownedDlgTest, PreviousAndNextStopAtTheEnds) {
    fixture.AddNumberedGames(1000, 25, GS_DOWNLOADED);
    auto pane = MakePane(GS_DOWNLOADED);
    pane->GotoPage(nullptr, -1);
    EXPECT_EQ(pane->CurrentPage(), 1);
    pane->GotoPage(nullptr, 0);
    pane->GotoPage(nullptr, 0);
    pane->GotoPage(nullptr, 0);
    EXPECT_EQ(pane->CurrentPage(), 3);
    pane->GotoPage(nullptr, -1);
    EXPECT_EQ(pane->CurrentPage(), 2);
}

// A right-button drag of dx pixels that starts on page 2, and the page the pane must end on.
struct DragCase {
    const char* name;
    int dx;
    int page;
};

void PrintTo(const DragCase& row, std::ostream* out) { *out << row.name; }

// Five pixels either way do nothing. Six pixels turn the page, rightward back and leftward on, and
// a 300-pixel pull left ends on page 3.
const DragCase kDrags[] = {
    {"FiveRightTurnsNothing", 5, 2}, {"FiveLeftTurnsNothing", -5, 2}, {"SixRightGoesBack", 6, 1},
    {"SixLeftGoesOn", -6, 3},       {"FarLeftGoesOneOn", -300, 3},
};

class DownedDragTest : public DownedDlgTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DownedDragTest, RightDragTurnsThePage) {
    fixture.AddNumberedGames(1000, 30, GS_DOWNLOADED);
    auto pane = MakePane(GS_DOWNLOADED);
    pane->GotoPage(nullptr, 2);
    const QPointF from(250, 200);
    const QPointF to(250 + GetParam().dx, 210);
    // Press and release go straight to the pane with the same 10-pixel vertical move in every
    // case, so only dx decides the outcome.
    QMouseEvent press(QEvent::MouseButtonPress, from, pane->mapToGlobal(from), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(pane.get(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, to, pane->mapToGlobal(to), Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(pane.get(), &release);
    EXPECT_EQ(pane->CurrentPage(), GetParam().page);
}

INSTANTIATE_TEST_SUITE_P(DownedDlg, DownedDragTest, ::testing::ValuesIn(kDrags),
                         [](const ::testing::TestParamInfo<DragCase>& row) { return std::string(row.param.name); });

// 15 games make pages of 10 and 5. Select-all ticks only page 2's five rows and leaves page 1's
// ticks as they were. Turning the page clears the all-checked state but not the ticks. Delete acts
// only on the shown page, so 1010 to 1014 go to the trash while the ticked 1000 stays. With page 2
// gone the pane falls back to page 1, posts the count 10 and then a rebuild request.
TEST_F(DownedDlgTest, SelectAllTicksOnlyTheShownPageAndTheDeleteActsOnIt) {
    fixture.AddNumberedGames(1000, 15, GS_DOWNLOADED);
    auto pane = MakePane(GS_DOWNLOADED);
    pane->OnRowCheck(nullptr, 0);  // game 1000 on page 1, ticked
    pane->GotoPage(nullptr, 2);
    EXPECT_FALSE(pane->AllChecked());
    pane->OnSelectAll(nullptr, 0);
    EXPECT_TRUE(pane->AllChecked());
    for (const auto& [index, row] : pane->Pages().at(2)) EXPECT_TRUE(row.ticked && row.checkText->IsChosen());
    EXPECT_TRUE(pane->Pages().at(1).at(0).ticked);
    EXPECT_FALSE(pane->Pages().at(1).at(1).ticked);

    pane->GotoPage(nullptr, 1);
    EXPECT_FALSE(pane->AllChecked());  // turning the page clears the link, not the marks
    EXPECT_TRUE(pane->Pages().at(2).at(0).ticked);
    pane->GotoPage(nullptr, 2);
    pane->OnDeleteSelected(nullptr, 0);
    for (int id = 1010; id < 1015; ++id) EXPECT_EQ(State(id), GS_TRASH) << id;
    EXPECT_EQ(State(1000), GS_DOWNLOADED);  // ticked on another page
    EXPECT_EQ(pane->ItemCount(), 10);
    EXPECT_EQ(pane->CurrentPage(), 1);  // page 2 is gone
    EXPECT_EQ(Posted(manager, WM_PANE_CHANGED),
              (std::vector<WPARAM>{MakeParam(3, 15), MakeParam(3, 10), MakeParam(PC_REBUILD_PANE, 4)}));
    EXPECT_EQ(Posted(mainWindow, WM_LOCAL_GAME_ACTION), std::vector<WPARAM>{MakeParam(0, LA_LISTS_CHANGED)});
}

// The manager's count from MakePane is cleared first, so the check sees only what the delete does:
// nothing.
TEST_F(DownedDlgTest, DeleteWithNothingTickedPostsNothing) {
    fixture.AddNumberedGames(1, 3, GS_TRASH);
    auto pane = MakePane(GS_TRASH);
    manager.Clear();
    pane->OnDeleteSelected(nullptr, 0);
    EXPECT_TRUE(manager.Messages().empty());
    EXPECT_TRUE(mainWindow.Messages().empty());
}

// In the trash, delete removes games for good. Rows 0 and 2 (games 1 and 3) drop to GS_NONE. The
// main window gets one LA_DELETE per game in row order and then LA_LISTS_CHANGED, and the
// out-of-range row index 7 is ignored.
TEST_F(DownedDlgTest, TrashDeletesForGoodThroughTheMainWindow) {
    fixture.AddNumberedGames(1, 3, GS_TRASH);
    auto pane = MakePane(GS_TRASH);
    pane->OnRowCheck(nullptr, 0);
    pane->OnRowCheck(nullptr, 2);
    pane->OnRowCheck(nullptr, 7);  // no such row
    pane->OnDeleteSelected(nullptr, 0);
    EXPECT_EQ(State(1), GS_NONE);
    EXPECT_EQ(State(2), GS_TRASH);
    EXPECT_EQ(State(3), GS_NONE);
    EXPECT_EQ(Posted(mainWindow, WM_LOCAL_GAME_ACTION),
              (std::vector<WPARAM>{MakeParam(1, LA_DELETE), MakeParam(3, LA_DELETE), MakeParam(0, LA_LISTS_CHANGED)}));
    EXPECT_EQ(Posted(manager, WM_PANE_CHANGED).back(), MakeParam(PC_REBUILD_PANE, 3));
}

// Open on row 1 (game 6) only asks the main window to run the game; its row stays listed.
TEST_F(DownedDlgTest, OpenRunsTheGameAndKeepsItListed) {
    fixture.AddNumberedGames(5, 2, GS_DOWNLOADED);
    auto pane = MakePane(GS_DOWNLOADED);
    pane->OnOpenOrRestore(nullptr, 1);
    EXPECT_EQ(Posted(mainWindow, WM_LOCAL_GAME_ACTION), std::vector<WPARAM>{MakeParam(6, LA_RUN)});
    EXPECT_EQ(pane->ItemCount(), 2);
}

// Restore on row 0 moves game 5 back to the downloaded state. This pane shrinks to one row, and
// the manager is asked to rebuild the downloaded pane.
TEST_F(DownedDlgTest, RestoreLeavesTheTrashAndAsksForTheDownloadedPane) {
    fixture.AddNumberedGames(5, 2, GS_TRASH);
    auto pane = MakePane(GS_TRASH);
    pane->OnOpenOrRestore(nullptr, 0);
    EXPECT_EQ(State(5), GS_DOWNLOADED);
    EXPECT_EQ(pane->ItemCount(), 1);
    EXPECT_EQ(Posted(manager, WM_PANE_CHANGED).back(), MakeParam(PC_REBUILD_PANE, 3));
    EXPECT_EQ(Posted(mainWindow, WM_LOCAL_GAME_ACTION), std::vector<WPARAM>{MakeParam(0, LA_LISTS_CHANGED)});
}

// With the game table emptied, every handler finds no game and posts nothing, so the manager keeps
// only the count MakePane posted.
TEST_F(DownedDlgTest, RowOfAGameGoneFromTheTableDoesNothing) {
    fixture.AddNumberedGames(5, 1, GS_TRASH);
    auto pane = MakePane(GS_TRASH);
    theApp.m_gameMap.clear();
    pane->OnRowCheck(nullptr, 0);
    pane->OnOpenOrRestore(nullptr, 0);
    pane->OnDeleteSelected(nullptr, 0);
    EXPECT_TRUE(mainWindow.Messages().empty());
    EXPECT_EQ(manager.Messages().size(), 1u);  // the first count only
}

// Deleting the only row leaves no pages at all, hides every page button and shows the count 0.
TEST_F(DownedDlgTest, EmptiedPaneShowsNoRowNoPageButtonAndZero) {
    fixture.AddNumberedGames(5, 1, GS_DOWNLOADED);
    auto pane = MakePane(GS_DOWNLOADED);
    pane->OnRowCheck(nullptr, 0);
    pane->OnDeleteSelected(nullptr, 0);
    EXPECT_EQ(pane->ItemCount(), 0);
    EXPECT_TRUE(pane->Pages().empty());
    EXPECT_TRUE(ShownPageButtons(*pane).empty());
    EXPECT_EQ(ShownText(*pane->CountText()), L"0");
}

// 35 games make four pages, and Refresh(0) keeps the current page while Refresh(1) returns to page
// 1. Moving 1025 to 1034 to the trash leaves 25 games in three pages. Page 4 no longer exists, so
// Refresh(0) falls back to page 1, not to the last page.
TEST_F(DownedDlgTest, RefreshKeepsThePageWhileItExists) {
    fixture.AddNumberedGames(1000, 35, GS_DOWNLOADED);
    auto pane = MakePane(GS_DOWNLOADED);
    pane->GotoPage(nullptr, 3);
    pane->Refresh(0);
    EXPECT_EQ(pane->CurrentPage(), 3);
    pane->Refresh(1);
    EXPECT_EQ(pane->CurrentPage(), 1);
    pane->GotoPage(nullptr, 4);
    for (int id = 1025; id < 1035; ++id) theApp.m_gameMap.at(std::to_string(id)).state = GS_TRASH;
    pane->Refresh(0);
    EXPECT_EQ(pane->PageCount(), 3);
    EXPECT_EQ(pane->CurrentPage(), 1);
}

// 25 games give three page buttons. The offsets 12 and 11 put the click inside the second one, and
// clicking the button of the page already shown leaves the page as it is.
TEST_F(DownedDlgTest, ClickedPageNumberTurnsThePage) {
    fixture.AddNumberedGames(1000, 25, GS_DOWNLOADED);
    auto pane = MakePane(GS_DOWNLOADED);
    pane->show();
    GuiTest::Pump();
    pane->repaint();
    GuiTest::Click(*pane, {201 + 12, 374 + 11});  // the second page-number button
    EXPECT_EQ(pane->CurrentPage(), 2);
    GuiTest::Click(*pane, {201 + 12, 374 + 11});  // now the current page: nothing
    EXPECT_EQ(pane->CurrentPage(), 2);
}

}  // namespace
