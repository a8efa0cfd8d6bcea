/*
 * Tests ListDlg, a paged game list pane, against a catalogue built by GameCatalogueFixture and a
 * RecordingSink parent that records the messages the pane posts. ShowList fills the 290 x 430 pane
 * with pages of six cells, shows the largest id first, and posts WM_SHOW_GAME with the first shown
 * game's id in the high word of wParam. The tests turn pages with GotoPage, tick cells with
 * ToggleSelect, act on ticks with DoSelected and search with SetSearchText. They check the posted
 * messages, the page buttons and the game states in theApp.m_gameMap. The last tests measure text
 * contrast from the drawn pixels.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QApplication>

#include "ClientSkinFixture.h"
#include "DrawnText.h"
#include "GameCatalogueFixture.h"
#include "GuiTest.h"
#include "RecordingSink.h"
#include "client/core/UnzipMessages.h"
#include "client/ui/CTavrin_ClientApp.h"
#include "client/ui/ListDlg.h"
#include "client/ui/MainWindowMessages.h"
#include "markup/MarkupCanvas.h"
#include "markup/MarkupText.h"

namespace {

using ClientSkinFixture::ShownText;


// Names are chosen by id modulo the 12 entries, so id 3 gets the only name here containing the
// searched word, and id 12 wraps to the first name.
const wchar_t* const kNames[] = {L"星际飞船", L"泡泡龙",   L"连连看", L"俄罗斯方块", L"祖玛",   L"坦克大战",
                                 L"超级玛丽", L"水果忍者", L"跳一跳", L"贪吃蛇",     L"五子棋", L"扫雷"};

class ListDlgTest : public ::testing::Test {
protected:
    // Games 1..count in class 2, sub-class 3; a 290 x 430 pane holds six a page.
    void AddGames(int count, int state = GS_NONE) {
        std::vector<int> ids;
        for (int id = 1; id <= count; ++id) {
            catalogue.AddGame(id, kNames[id % std::size(kNames)], L"(英文版)", 0, state);
            ids.push_back(id);
        }
        catalogue.AddToSubClass(2, 3, ids);
    }

    // The high word of each recorded message's wParam, in posting order. That word carries the
    // game id.
    std::vector<unsigned> PostedIds(UINT message) const {
        std::vector<unsigned> ids;
        for (const Message& m : parent.MessagesOf(message)) ids.push_back(HighWord(m.wParam));
        return ids;
    }

    // Labels of the visible page buttons, each followed by a space, so three pages give "1 2 3 ".
    // Hidden buttons are skipped.
    std::wstring PageLabels() const {
        std::wstring labels;
        for (int k = 0; k < kPageButtonCount; ++k)
            if (pane.PageButton(k).IsVisible()) labels += ButtonLabels(pane.PageButton(k)) + L" ";
        return labels;
    }

    // The caption of a cell of the current page is its check box; ticks it.
    void Tick(int index) { pane.ToggleSelect(nullptr, index); }

    GameCatalogueFixture catalogue;
    RecordingSink parent;
    // Built with the sink's handle as parent, so everything the pane posts is recorded.
    ListDlg pane{nullptr, parent.Handle()};

    // This size holds six cells a page. Several expected numbers rest on it, such as the canvas
    // moving 290 pixels per page and the cell coordinates used below.
    void SetUp() override { pane.resize(290, 430); }
};

// 13 games at six per page make three pages, the last holding only id 1. The first shown game is
// 13, the largest id. The canvas holds 6 cells x 3 objects = 18.
TEST_F(ListDlgTest, ThirteenGamesMakeThreePagesAndShowTheNewestFirst) {
    AddGames(13);
    parent.Clear();
    EXPECT_EQ(pane.ShowList(2, 3, false, LIST_SORT_ID, false), 1);
    EXPECT_EQ(ShownText(pane.StatusText()), L"共3页 共13款");
    EXPECT_EQ(pane.GameCount(), 13);
    EXPECT_EQ(PageLabels(), L"1 2 3 ");
    EXPECT_EQ(PostedIds(WM_SHOW_GAME), (std::vector<unsigned>{13}));
    ASSERT_EQ(pane.Pages().size(), 3u);
    EXPECT_EQ(pane.Pages().at(2).size(), 1u);
    // Only the shown page has its cells: three objects each.
    EXPECT_EQ(pane.Canvas().ObjectCount(), 18);
    EXPECT_EQ(ButtonLabels(pane.HeaderButton()), L"下载已选");
}

// Sub-class 99 does not exist: ShowList returns 0, and WM_SHOW_GAME carries id 0 so the detail
// panel clears.
TEST_F(ListDlgTest, EmptyListTellsTheDetailPanelThatNothingIsShown) {
    AddGames(3);
    parent.Clear();
    EXPECT_EQ(pane.ShowList(2, 99, false, LIST_SORT_ID, false), 0);
    EXPECT_EQ(ShownText(pane.StatusText()), L"共0页 共0款");
    EXPECT_EQ(PostedIds(WM_SHOW_GAME), (std::vector<unsigned>{0}));
    EXPECT_EQ(PageLabels(), L"");
}

// Five labels show at a time, with the current page kept near the middle where possible. Page 3
// (label 4) shows 2–6, and the last page 8 shows 5–9. The canvas offset is -290 per page, so page
// 3 sits at -870.
TEST_F(ListDlgTest, PageButtonsFollowTheCurrentPage) {
    AddGames(54);  // 9 pages of 6
    pane.ShowList(2, 3, false, LIST_SORT_ID, false);
    const struct {
        int page;
        const wchar_t* labels;
    } cases[] = {{0, L"1 2 3 4 5 "}, {3, L"2 3 4 5 6 "}, {8, L"5 6 7 8 9 "}, {0, L"1 2 3 4 5 "}};
    for (const auto& row : cases) {
        pane.GotoPage(nullptr, row.page);
        EXPECT_EQ(pane.CurrentPage(), row.page);
        EXPECT_EQ(PageLabels(), row.labels) << "page " << row.page;
        EXPECT_EQ(pane.Canvas().Offset().x(), -290 * row.page);
    }
}

// 8 games make pages of ids 8–3 and 2–1. Previous on page 0 and going to the current page post
// nothing. Next posts the first id of page 1, which is 2. Next on the last page changes nothing.
TEST_F(ListDlgTest, PreviousOnTheFirstAndNextOnTheLastPageDoNothing) {
    AddGames(8);
    pane.ShowList(2, 3, false, LIST_SORT_ID, false);
    parent.Clear();
    pane.GotoPage(nullptr, kPreviousPage);
    pane.GotoPage(nullptr, 0);
    EXPECT_EQ(pane.CurrentPage(), 0);
    EXPECT_TRUE(parent.Messages().empty());
    pane.GotoPage(nullptr, kNextPage);
    EXPECT_EQ(pane.CurrentPage(), 1);
    EXPECT_EQ(PostedIds(WM_SHOW_GAME), (std::vector<unsigned>{2}));
    pane.GotoPage(nullptr, kNextPage);
    EXPECT_EQ(pane.CurrentPage(), 1);
    EXPECT_EQ(parent.Messages().size(), 1u);
}

// With 18 games, page 0 holds 18–13 and page 1 holds 12–7, so indexes 1, 4 and 5 of page 1 are 11,
// 8 and 7. Only ticks on the page in view are requested, so game 18 is skipped, and ticks survive
// leaving and returning to the page.
TEST_F(ListDlgTest, DownloadSelectedRequestsOnlyTheTicksOfThePageInView) {
    AddGames(18);
    pane.ShowList(2, 3, false, LIST_SORT_ID, false);
    Tick(0);  // game 18
    pane.GotoPage(nullptr, 1);
    Tick(1);  // game 11
    Tick(4);  // game 8
    Tick(4);  // untick again
    Tick(5);  // game 7
    pane.GotoPage(nullptr, 2);
    pane.GotoPage(nullptr, 1);
    parent.Clear();
    pane.DoSelected(nullptr, 0);
    const auto actions = parent.MessagesOf(WM_GAME_ACTION);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].wParam, MakeParam(11, GA_DOWNLOAD));
    EXPECT_EQ(actions[1].wParam, MakeParam(7, GA_DOWNLOAD));
    // The ticks stay: the pane does not rebuild itself.
    EXPECT_TRUE(pane.Pages().at(1).at(1).selected);
    EXPECT_TRUE(pane.Pages().at(0).at(0).selected);
}

// Four downloaded games without dates list in id order 4, 3, 2, 1, so index 1 is game 3. Deleting
// rebuilds the list as a search and posts LA_LISTS_CHANGED once with id 0.
TEST_F(ListDlgTest, DeleteSelectedMovesLocalGamesToTheTrashAndKeepsTheSearch) {
    AddGames(4, GS_DOWNLOADED);
    pane.SetSearchText(L"");
    pane.ShowList(2, 3, true, LIST_SORT_DAWNDATE, true);
    EXPECT_EQ(ButtonLabels(pane.HeaderButton()), L"删除已选");
    Tick(1);  // game 3
    parent.Clear();
    pane.DoSelected(nullptr, 0);
    EXPECT_EQ(theApp.m_gameMap.at("3").state, GS_TRASH);
    EXPECT_TRUE(pane.IsSearchResult());
    EXPECT_EQ(pane.GameCount(), 3);
    EXPECT_FALSE(pane.IsListed("3"));
    const auto changes = parent.MessagesOf(WM_LOCAL_GAME_ACTION);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].wParam, MakeParam(0, LA_LISTS_CHANGED));
    // Nothing ticked: nothing changes and nothing is posted.
    parent.Clear();
    pane.DoSelected(nullptr, 0);
    EXPECT_TRUE(parent.MessagesOf(WM_LOCAL_GAME_ACTION).empty());
}

// The search covers every game, not just the sub-class, and matches case-sensitively. "TETRIS"
// finds nothing while "tetr" finds game 40 by its source name.
TEST_F(ListDlgTest, SearchShowsTheGamesFoundInNameOrSourceName) {
    AddGames(12);
    catalogue.AddGame(40, L"方块/消除", L"tetris", 0);
    pane.ShowList(2, 3, false, LIST_SORT_ID, false);
    pane.SetSearchText(L"方块");
    EXPECT_EQ(pane.GameCount(), 2);  // 俄罗斯方块 and 方块/消除, which no sub-class holds
    EXPECT_TRUE(pane.IsListed("40"));
    pane.SetSearchText(L"TETRIS");
    EXPECT_EQ(pane.GameCount(), 0);
    pane.SetSearchText(L"tetr");
    EXPECT_EQ(pane.GameCount(), 1);
    // A resize keeps a search a search.
    pane.resize(290, 560);
    EXPECT_EQ(pane.GameCount(), 1);
}

// The caption joins name and source name with their slashes intact. Ticking changes only the
// chosen look, not the text.
TEST_F(ListDlgTest, CaptionShowsSlashesAndTicksHoldTheChosenLook) {
    catalogue.AddGame(5, L"A/B", L"(c/d)", 0);
    catalogue.AddToSubClass(2, 3, {5});
    pane.ShowList(2, 3, false, LIST_SORT_ID, false);
    const ListCell& cell = pane.Pages().at(0).at(0);
    EXPECT_EQ(ShownText(*cell.captionText), L"A/B(c/d)");
    Tick(0);
    EXPECT_TRUE(cell.captionText->IsChosen());
    EXPECT_EQ(ShownText(*cell.captionText), L"A/B(c/d)");
    Tick(0);
    EXPECT_FALSE(cell.captionText->IsChosen());
}

// Cell 3 is the second cell of the second row, so with ids 12, 11, 10, 9 it holds game 9. Dragging
// 100 pixels left turns to the next page, 4 pixels does nothing, and 80 pixels right goes back.
TEST_F(ListDlgTest, ClickOnACellShowsItsGameAndRightDragTurnsPages) {
    AddGames(12);
    pane.show();
    pane.ShowList(2, 3, false, LIST_SORT_ID, false);
    GuiTest::Pump();
    parent.Clear();
    GuiTest::Click(pane, QPoint(148 + 60, 28 + 125 + 50));  // the picture of cell 3: game 9
    EXPECT_EQ(PostedIds(WM_SHOW_GAME), (std::vector<unsigned>{9}));

    // Builds a right-button event and sends it straight to the pane. The button is held on press
    // and released on release, as a real drag reports it.
    auto rightButton = [&](QEvent::Type type, QPoint at) {
        QMouseEvent event(type, QPointF(at), QPointF(at), pane.mapToGlobal(QPointF(at)), Qt::RightButton,
                          type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&pane, &event);
    };
    rightButton(QEvent::MouseButtonPress, {200, 420});
    rightButton(QEvent::MouseButtonRelease, {100, 380});
    EXPECT_EQ(pane.CurrentPage(), 1);
    rightButton(QEvent::MouseButtonPress, {100, 420});
    rightButton(QEvent::MouseButtonRelease, {104, 420});
    EXPECT_EQ(pane.CurrentPage(), 1);
    rightButton(QEvent::MouseButtonPress, {100, 420});
    rightButton(QEvent::MouseButtonRelease, {180, 420});
    EXPECT_EQ(pane.CurrentPage(), 0);
}

// Renders a page with one ticked cell, then the local list, which has no downloaded games here.
TEST_F(ListDlgTest, RendersAPageOfGames) {
    AddGames(14);
    pane.show();
    pane.ShowList(2, 3, false, LIST_SORT_ID, false);
    Tick(1);
    GuiTest::Pump();
    ClientSkinFixture::Render(pane, "list_pane");
    pane.ShowList(2, 3, true, LIST_SORT_DAWNDATE, false);
    GuiTest::Pump();
    ClientSkinFixture::Render(pane, "list_pane_empty_local");
}

// Labels and hover colours are judged by the pixels drawn: the core of each stroke against the
// face beside it, at rest and under the mouse.
TEST_F(ListDlgTest, PageBarAndHeaderLabelsReadAtSevenToOneAtRestAndUnderTheMouse) {
    AddGames(14, GS_NONE);
    for (int id = 101; id <= 102; ++id) catalogue.AddGame(id, L"本地", L"", 0, GS_DOWNLOADED);
    pane.show();
    const int right = pane.width();
    // The page bar runs along the bottom 23 rows. The face rectangles below follow from that and
    // from the pane's width.
    const int bar = pane.height() - 23;
    struct Button {
        const char* name;
        bool local;
        QRect face;  // where the button is drawn
    };
    const Button buttons[] = {
        {"前页", false, QRect(20, bar + 2, 50, 18)},
        {"后页", false, QRect(right - 51, bar + 2, 50, 18)},
        {"page 2", false, QRect(101, bar, 24, 23)},
        {"下载已选", false, QRect(right - 65, 3, 60, 20)},
        {"删除已选", true, QRect(right - 65, 3, 60, 20)},
    };
    // Each button is shown on the list that has it: the delete header needs the local list, which
    // games 101 and 102 fill. The mouse rests at the top middle of the pane or hovers over the
    // face's centre.
    for (const Button& button : buttons) {
        pane.ShowList(2, 3, button.local, LIST_SORT_ID, false);
        for (const bool hover : {false, true}) {
            GuiTest::Move(pane, hover ? button.face.center() : QPoint(right / 2, 20));
            GuiTest::Pump();
            const QImage shown = pane.grab().toImage();
            // Insets the face by 3 pixels so its border is not measured as text.
            const double contrast = DrawnText::LowestTextContrast(shown, button.face.adjusted(3, 3, -3, -3));
            EXPECT_GE(contrast, 7.0) << button.name << (hover ? " under the mouse" : " at rest");
            const std::string render = std::string("list_pane_hover_") + (button.local ? "local_" : "") +
                                       std::to_string(&button - buttons);
            if (hover) ClientSkinFixture::Render(pane, render);
        }
    }
}

// A ticked caption keeps its own colour, and reads on the pane at the top row, with the cell's
// frame at rest and lit under the mouse.
TEST_F(ListDlgTest, TickedCaptionsStandOutAndReadAtSevenToOne) {
    AddGames(6);
    pane.show();
    pane.ShowList(2, 3, false, LIST_SORT_ID, false);
    // Both rectangles sit 25 pixels into their cell, past the check box, on the caption row of the
    // top cells; cell 1 starts 146 pixels right of cell 0.
    const QRect untickedText(2 + 25, 28 + 103, 105, 16);      // cell 0, after its check box
    const QRect tickedText(2 + 146 + 25, 28 + 103, 105, 16);  // cell 1
    Tick(1);
    for (const bool frameLit : {false, true}) {
        // Hovers near cell 1's left edge to light its frame, or rests in the header to leave it
        // unlit.
        GuiTest::Move(pane, frameLit ? QPoint(2 + 146 + 4, 28 + 60) : QPoint(140, 10));
        GuiTest::Pump();
        const QImage shown = pane.grab().toImage();
        EXPECT_GE(DrawnText::LowestTextContrast(shown, tickedText), 7.0)
            << (frameLit ? "lit frame" : "frame at rest");
        if (frameLit) ClientSkinFixture::Render(pane, "list_pane_ticked_lit_frame");
    }
    const QImage shown = pane.grab().toImage();
    // After the loop the mouse is still over cell 1, and the ticked caption must still stand out
    // more than the unticked one.
    EXPECT_GT(DrawnText::TextContrast(shown, tickedText), DrawnText::TextContrast(shown, untickedText));
}

}  // namespace
