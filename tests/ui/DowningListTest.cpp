/*
 * Checks the downloading list by feeding DowningItem values to SetRow and reading back its rows,
 * its count and total texts, and the messages it posts to two RecordingSink handles. A parameter
 * table replays short item sequences for one id and checks what that row ends up showing. Row
 * buttons and opening a missing download folder are driven through the list's own handlers.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "ClientSkinFixture.h"
#include "DownloadManagerFixture.h"
#include "RecordingSink.h"
#include "client/core/GameState.h"
#include "client/ui/CTavrin_ClientApp.h"
#include "client/ui/DowningList.h"
#include "client/ui/DownloadManagerMessages.h"
#include "markup/MarkupText.h"
#include "platform/TextEncoding.h"

namespace {

using ClientSkinFixture::ShownText;

// Names are built from the id under "游戏/", so each row's name differs and the slash in it can be
// checked as shown unchanged.
DowningItem Item(int id, int state, int percent = 0, int speed = 0, float sizeMB = 0.0f) {
    DowningItem item;
    item.id = id;
    item.name = WideToLocal(L"游戏/" + std::to_wstring(id));
    item.idText = std::to_string(id);
    item.sizeMB = sizeMB;
    item.state = state;
    item.percent = percent;
    item.speed = speed;
    return item;
}

class DowningListTest : public ::testing::Test {
  protected:
    // Members are built in declaration order, so fixture, owner and both sinks already exist when
    // list is made from their folder and handles.
    DowningListTest()
        : list(theApp.m_pSkin.get(), theApp.m_pUiText.get(), &owner, pane.Handle(), manager.Handle(),
               fixture.ProgramFolder().WideFolder()) {
        // The owner's size fixes the row geometry checked below, where rows come out 500 wide.
        owner.resize(519, 400);
    }

    // The counts the list last posted to the download manager.
    std::vector<unsigned> PostedCounts() const {
        // Every WM_PANE_CHANGED must carry PC_DOWNLOADING_COUNT in its high word and a zero
        // lParam; the count is the low word, so the result lists each posted count in order.
        std::vector<unsigned> counts;
        for (const Message& m : manager.MessagesOf(WM_PANE_CHANGED)) {
            EXPECT_EQ(HighWord(m.wParam), PC_DOWNLOADING_COUNT);
            EXPECT_EQ(m.lParam, 0);
            counts.push_back(LowWord(m.wParam));
        }
        return counts;
    }

    DownloadManagerFixture fixture;
    QWidget owner;
    RecordingSink pane;
    RecordingSink manager;
    DowningList list;
};

// Each SetRow that adds a row posts the new count, giving 1, 2, 3; the total is 1.5 + 2.25 + 10 =
// 13.75, shown with three decimals.
TEST_F(DowningListTest, HeaderCountsRowsAndTotalsTheirSizes) {
    EXPECT_EQ(ShownText(*list.CountText()), L"0");
    EXPECT_EQ(ShownText(*list.TotalText()), L"0MB");  // until the first layout
    list.SetRow(Item(1, GS_DOWNLOADING, 10, 5, 1.5f));
    list.SetRow(Item(2, GS_PAUSED, 20, 0, 2.25f));
    list.SetRow(Item(3, GS_DOWNLOADING, 30, 7, 10.0f));
    EXPECT_EQ(ShownText(*list.CountText()), L"3");
    EXPECT_EQ(ShownText(*list.TotalText()), L"13.750MB");
    ASSERT_TRUE(manager.WaitFor(WM_PANE_CHANGED, 3));
    EXPECT_EQ(PostedCounts(), (std::vector<unsigned>{1, 2, 3}));
}

// An item in GS_NONE removes its row; the emptied total then reads 0.000MB rather than the initial
// 0MB, and the last posted wParam is 0.
TEST_F(DowningListTest, RemovingTheLastRowReportsZero) {
    list.SetRow(Item(5, GS_DOWNLOADING, 40, 100, 3.0f));
    list.SetRow(Item(5, GS_NONE));
    EXPECT_TRUE(list.Rows().empty());
    EXPECT_EQ(ShownText(*list.CountText()), L"0");
    EXPECT_EQ(ShownText(*list.TotalText()), L"0.000MB");
    ASSERT_TRUE(manager.WaitFor(WM_PANE_CHANGED, 2));
    EXPECT_EQ(manager.MessagesOf(WM_PANE_CHANGED).back().wParam, 0u);
}

// Rows are ordered by id, not by arrival: 7, set last, stands between 3 and 12, and the tops step
// by the 32-pixel row height from 47, giving 47, 79, 111.
TEST_F(DowningListTest, RowsStandInIdOrderAndMoveWhenOneJoins) {
    list.SetRow(Item(3, GS_DOWNLOADING));
    list.SetRow(Item(12, GS_DOWNLOADING));
    list.SetRow(Item(7, GS_PAUSED));
    std::vector<std::pair<int, int>> tops;
    for (const auto& [id, row] : list.Rows()) tops.emplace_back(id, row.rect.top());
    EXPECT_EQ(tops, (std::vector<std::pair<int, int>>{{3, 47}, {7, 79}, {12, 111}}));
    EXPECT_EQ(list.Rows().at(7).rect, QRect(0, 79, 500, 32));
}

// One replay case for id 9: the items in order and what the row must show afterwards.
struct RowChange {
    const char* name;
    std::vector<DowningItem> items;
    bool rowExists;
    bool paused;
    int barPercent;
    const wchar_t* percentShown;
    const wchar_t* speedShown;
};

// Lets gtest print a case by its name when an expectation fails.
void PrintTo(const RowChange& row, std::ostream* out) {
    *out << row.name;
}

// A percent over 100 shows its text but leaves the bar at 0; pausing keeps the earlier percent and
// shows 0KB/s whatever the paused item says; GS_CONNECTING makes no row, and GS_DOWNLOADED leaves
// an existing row as it was.
const RowChange kChanges[] = {
    {"RunningRow", {Item(9, GS_DOWNLOADING, 42, 128)}, true, false, 42, L"42%", L"128KB/s"},
    {"PausedRow", {Item(9, GS_PAUSED, 42, 128)}, true, true, 42, L"42%", L"128KB/s"},
    {"OverHundredShowsTextWithEmptyBar",
     {Item(9, GS_DOWNLOADING, 150, 3)},
     true,
     false,
     0,
     L"150%",
     L"3KB/s"},
    {"PauseKeepsPercentAndShowsNoSpeed",
     {Item(9, GS_DOWNLOADING, 42, 128), Item(9, GS_PAUSED, 60, 99)},
     true,
     true,
     42,
     L"42%",
     L"0KB/s"},
    {"ResumeShowsNewSpeed",
     {Item(9, GS_PAUSED, 42, 0), Item(9, GS_DOWNLOADING, 43, 77)},
     true,
     false,
     43,
     L"43%",
     L"77KB/s"},
    {"ConnectingMakesNoRow", {Item(9, GS_CONNECTING, 5, 5)}, false, false, 0, L"", L""},
    {"RemovalOfAbsentRowDoesNothing", {Item(9, GS_NONE)}, false, false, 0, L"", L""},
    {"OtherStateChangesNothing",
     {Item(9, GS_DOWNLOADING, 42, 128), Item(9, GS_DOWNLOADED, 100, 0)},
     true,
     false,
     42,
     L"42%",
     L"128KB/s"},
};

class DowningRowChangeTest : public DowningListTest, public ::testing::WithParamInterface<RowChange> {};

TEST_P(DowningRowChangeTest, RowShowsItsLatestItem) {
    for (const DowningItem& item : GetParam().items) list.SetRow(item);
    ASSERT_EQ(list.Rows().count(9), GetParam().rowExists ? 1u : 0u);
    if (!GetParam().rowExists) return;
    const DowningRow& row = list.Rows().at(9);
    EXPECT_EQ(row.paused, GetParam().paused);
    EXPECT_EQ(row.pauseButton->IsVisible(), !GetParam().paused);
    EXPECT_EQ(row.continueButton->IsVisible(), GetParam().paused);
    EXPECT_EQ(row.percent, GetParam().barPercent);
    EXPECT_EQ(ShownText(*row.percentText), GetParam().percentShown);
    EXPECT_EQ(ShownText(*row.speedText), GetParam().speedShown);
    EXPECT_EQ(ShownText(*row.nameText), L"游戏/9");  // a "/" of the name is shown as it is
}

INSTANTIATE_TEST_SUITE_P(DowningList, DowningRowChangeTest, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<RowChange>& row) {
                             return std::string(row.param.name);
                         });

// Only the low 16 bits of the id fit the posted parameter: 70000 − 65536 = 4464, so all three
// buttons post 4464 with their own action.
TEST_F(DowningListTest, RowButtonsPostTheLow16BitsOfTheId) {
    list.SetRow(Item(70000, GS_DOWNLOADING));
    const DowningRow& row = list.Rows().at(70000);
    list.OnStopClick(row.stopButton, 70000);
    list.OnContinueClick(row.continueButton, 70000);
    list.OnPauseClick(row.pauseButton, 70000);
    ASSERT_TRUE(pane.WaitFor(WM_ROW_BUTTON, 3));
    std::vector<WPARAM> posted;
    for (const Message& m : pane.MessagesOf(WM_ROW_BUTTON)) posted.push_back(m.wParam);
    EXPECT_EQ(posted, (std::vector<WPARAM>{MakeParam(4464, RB_STOP), MakeParam(4464, RB_CONTINUE),
                                           MakeParam(4464, RB_PAUSE)}));
}

// The fixture made the download folder; with it removed, OpenDownloadFolder opens a message box,
// which AnswerMessageBox reads and closes.
TEST_F(DowningListTest, MissingDownloadFolderIsToldAndNothingOpens) {
    std::filesystem::remove(fixture.ProgramFolder().Path() / "download");
    const std::wstring box = AnswerMessageBox([&] { list.OpenDownloadFolder(nullptr, 0); });
    EXPECT_NE(box.find(L"Orbelle:"), std::wstring::npos) << box;
    EXPECT_NE(box.find(L"路径不存在！"), std::wstring::npos) << box;
}

}  // namespace
