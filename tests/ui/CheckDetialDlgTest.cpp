#include <gtest/gtest.h>

#include <functional>

#include <QTimer>

#include "ClientSkinFixture.h"
#include "DownloadManagerFixture.h"
#include "DrawnText.h"
#include "GuiTest.h"
#include "RecordingSink.h"
#include "client/core/DownloadMessages.h"
#include "client/core/GameState.h"
#include "client/ui/CTavrin_ClientApp.h"
#include "client/ui/CheckDetialDlg.h"
#include "client/ui/DownedDlg.h"
#include "client/ui/DowningDlg.h"
#include "client/ui/DowningList.h"
#include "client/ui/DownloadManagerMessages.h"
#include "client/ui/MainWindowMessages.h"
#include "markup/MarkupCanvas.h"
#include "markup/MarkupText.h"
#include "platform/DialogResult.h"

namespace {

using ClientSkinFixture::ShownText;

LPARAM Progress(unsigned percent, unsigned speed) {
    return static_cast<LPARAM>(MakeParam(percent, speed));
}

// Tab faces at (5, 25), (5, 55), (5, 85); the close link at (590, 0).
const QPoint kTab[] = {{40, 35}, {40, 65}, {40, 95}};
const QPoint kCloseLink(605, 10);

class CheckDetialDlgTest : public ::testing::Test {
  protected:
    CheckDetialDlgTest() {
        fixture.SetGames({
            {101, L"星际矿工", GS_DOWNLOADING, "12.5M", L"动作"},
            {102, L"像素农场", GS_PAUSED, "3.25M", L"休闲"},
            {103, L"极速赛车 Turbo", GS_DOWNLOADING, "48M", L"竞速"},
            {104, L"深海探险", GS_DOWNLOADING, "7.75M", L"冒险"},
            {201, L"方块消除", GS_DOWNLOADED, "2M", L"益智"},
            {202, L"魔法塔防", GS_DOWNLOADED, "15M", L"策略"},
            {203, L"小小厨师", GS_DOWNLOADED, "5M", L"模拟"},
            {204, L"太空弹球", GS_DOWNLOADED, "4M", L"休闲"},
            {301, L"旧版坦克", GS_TRASH, "9M", L"射击"},
            {302, L"猜谜达人", GS_TRASH, "1M", L"益智"},
        });
        manager = std::make_unique<CheckDetialDlg>(mainWindow.Handle());
    }

    void Show() {
        manager->show();
        GuiTest::Pump();
        manager->repaint();
    }

    // The reports the download control thread sends the pane when it opens.
    void ReportTasks() {
        const struct {
            unsigned id, percent, speed;
        } tasks[] = {{101, 12, 230}, {102, 64, 0}, {103, 100, 0}, {104, 47, 512}};
        for (const auto& task : tasks)
            PostMessage(manager->Handle(), WM_GAME_PROGRESS, MakeParam(task.id, 0),
                        Progress(task.percent, task.speed));
        GuiTest::PumpUntil([&] { return manager->DowningPane().RowList().Rows().size() == 4; });
    }

    std::wstring Label(int index) const { return ShownText(*manager->PaneLabel(index)); }
    QRgb LabelColor(int index) const {
        return *manager->PaneLabel(index)->Document().spans.at(0).style.color;
    }

    DownloadManagerFixture fixture;
    RecordingSink mainWindow;
    std::unique_ptr<CheckDetialDlg> manager;
};

TEST_F(CheckDetialDlgTest, OpensOnTheDownloadingPaneWithTheCountsOfAllPanes) {
    EXPECT_EQ(manager->size(), QSize(640, 430));
    EXPECT_EQ(manager->windowTitle(), QStringLiteral("下载管理"));
    EXPECT_EQ(manager->ShownPane(), 1);
    EXPECT_TRUE(mainWindow.WaitFor(WM_REQUEST_PROGRESS));
    ASSERT_TRUE(GuiTest::PumpUntil([&] { return Label(1) == L"已下载(4)" && Label(2) == L"垃圾箱(2)"; }));
    EXPECT_EQ(Label(0), L"正在下载(0)");
    ReportTasks();
    ASSERT_TRUE(GuiTest::PumpUntil([&] { return Label(0) == L"正在下载(4)"; }));
}

TEST_F(CheckDetialDlgTest, CountLabelsTakeTheActiveColourOnlyForTheChosenPane) {
    const SkinTextStyle& style = theApp.m_pSkin->dialogTabStyle;
    manager->OnPaneChanged(MakeParam(PC_DOWNLOADING_COUNT, 2), 0);
    manager->OnPaneChanged(MakeParam(PC_TRASH_COUNT, 9), 0);
    EXPECT_EQ(Label(0), L"正在下载(2)");
    EXPECT_EQ(LabelColor(0), static_cast<QRgb>(style.activeColor));
    EXPECT_EQ(Label(2), L"垃圾箱(9)");
    EXPECT_EQ(LabelColor(2), static_cast<QRgb>(style.color));
    manager->SetPane(nullptr, 3);
    manager->OnPaneChanged(MakeParam(PC_TRASH_COUNT, 8), 0);
    EXPECT_EQ(LabelColor(2), static_cast<QRgb>(style.activeColor));
}

TEST_F(CheckDetialDlgTest, OtherPaneChangesHaveNoEffect) {
    GuiTest::Pump();
    const std::wstring before = Label(0) + Label(1) + Label(2);
    for (WPARAM w : {MakeParam(1, 3), MakeParam(2, 3), MakeParam(6, 3), MakeParam(PC_REBUILD_PANE, 0)})
        manager->OnPaneChanged(w, 0);
    EXPECT_EQ(Label(0) + Label(1) + Label(2), before);
}

TEST_F(CheckDetialDlgTest, RebuildRequestKeepsThePageOfTheOtherPane) {
    fixture.AddNumberedGames(1000, 25, GS_DOWNLOADED);
    manager->DownedPane().Refresh(1);
    manager->DownedPane().GotoPage(nullptr, 3);
    theApp.m_gameMap.at("1000").state = GS_TRASH;
    manager->OnPaneChanged(MakeParam(PC_REBUILD_PANE, GS_DOWNLOADED), 0);
    EXPECT_EQ(manager->DownedPane().CurrentPage(), 3);
    EXPECT_EQ(manager->DownedPane().ItemCount(), 28);
    manager->OnPaneChanged(MakeParam(PC_REBUILD_PANE, GS_TRASH), 0);
    EXPECT_EQ(manager->TrashPane().ItemCount(), 3);
}

// Download notices that add no game (queued, paused, resumed, failed) leave the downloaded
// pane alone; a finished download rebuilds it on the page the user is on, ticks kept.
TEST_F(CheckDetialDlgTest, OnlyAFinishedDownloadRebuildsTheDownloadedPaneKeepingPageAndTicks) {
    ReportTasks();
    fixture.AddNumberedGames(1000, 25, GS_DOWNLOADED);
    DownedDlg& pane = manager->DownedPane();
    pane.Refresh(1);
    pane.GotoPage(nullptr, 2);
    pane.OnRowCheck(nullptr, 3);
    const MarkupText* tickedBox = pane.Pages().at(2).at(3).checkText;
    const struct {
        const char* notice;
        WPARAM wParam;
        LPARAM lParam;
    } untouched[] = {
        {"queued", 0, 0},
        {"paused", MakeParam(102, OP_PAUSE), 0},
        {"resumed", MakeParam(102, OP_RESUME), 0},
        {"failed", MakeParam(104, OP_REMOVE), OP_FAILED},
    };
    for (const auto& notice : untouched) {
        manager->OnDownloadChanged(notice.wParam, notice.lParam);
        EXPECT_EQ(pane.CurrentPage(), 2) << notice.notice;
        EXPECT_EQ(pane.Pages().at(2).at(3).checkText, tickedBox) << notice.notice << ": rebuilt";
    }
    theApp.m_gameMap.at("101").state = GS_DOWNLOADED;  // as the main window marks it first
    manager->OnDownloadChanged(MakeParam(101, OP_REMOVE), 0);
    EXPECT_EQ(pane.ItemCount(), 30);
    EXPECT_EQ(pane.CurrentPage(), 2);
    // Game 101 is listed first, so the ticked game now stands one row further down.
    const DownedRow& ticked = pane.Pages().at(2).at(4);
    EXPECT_EQ(ticked.id, 1009);
    EXPECT_TRUE(ticked.ticked && ticked.checkText->IsChosen());
    EXPECT_FALSE(pane.Pages().at(2).at(3).ticked);
    // The failed and the finished download left the downloading rows.
    EXPECT_TRUE(GuiTest::PumpUntil([&] { return manager->DowningPane().RowList().Rows().size() == 2; }));
}

TEST_F(CheckDetialDlgTest, RemovalNoticeReachesTheDownloadingPane) {
    ReportTasks();
    PostMessage(manager->Handle(), WM_DOWNLOAD_CHANGED, MakeParam(104, OP_REMOVE), OP_FAILED);
    ASSERT_TRUE(GuiTest::PumpUntil([&] { return manager->DowningPane().RowList().Rows().size() == 3; }));
    ASSERT_TRUE(GuiTest::PumpUntil([&] { return Label(0) == L"正在下载(3)"; }));
}

TEST_F(CheckDetialDlgTest, TabsSwitchPanesAndTheShownTabChangesNothing) {
    Show();
    GuiTest::Click(*manager, kTab[1]);
    EXPECT_EQ(manager->ShownPane(), 2);
    EXPECT_TRUE(manager->DownedPane().isVisible());
    EXPECT_FALSE(manager->DowningPane().isVisible());
    GuiTest::Click(*manager, kTab[1]);
    EXPECT_EQ(manager->ShownPane(), 2);
    EXPECT_TRUE(manager->DownedPane().isVisible());
    GuiTest::Click(*manager, kTab[2]);
    EXPECT_TRUE(manager->TrashPane().isVisible());
    EXPECT_FALSE(manager->DownedPane().isVisible());
}

TEST_F(CheckDetialDlgTest, EnterAndEscLeaveItOpenAndTheCloseLinkEndsIt) {
    QTimer::singleShot(0, manager.get(), [&] {
        GuiTest::Pump();
        GuiTest::Key(*manager, Qt::Key_Return);
        GuiTest::Key(*manager, Qt::Key_Escape);
        manager->close();
        EXPECT_TRUE(manager->isVisible());
        manager->repaint();
        GuiTest::Click(*manager, kCloseLink);
    });
    EXPECT_EQ(manager->exec(), IDCANCEL);
}

TEST_F(CheckDetialDlgTest, QuitRequestEndsItWithOk) {
    QTimer::singleShot(0, manager.get(), [&] { manager->done(IDOK); });
    EXPECT_EQ(manager->exec(), IDOK);
}

TEST_F(CheckDetialDlgTest, TitleDragsTheWindow) {
    Show();
    const QPoint start = manager->pos();
    GuiTest::Press(*manager, {300, 12});
    GuiTest::Move(*manager, {340, 32}, true);
    GuiTest::Release(*manager, {340, 32});
    EXPECT_EQ(manager->pos(), start + QPoint(40, 20));
}

// Only the manager's own body drags it: a press on a pane, passed on to the manager or
// aimed at the manager over the pane, moves nothing.
TEST_F(CheckDetialDlgTest, APressOnAPaneDragsNothing) {
    fixture.AddNumberedGames(1000, 3, GS_DOWNLOADED);
    manager->DownedPane().Refresh(1);
    Show();
    GuiTest::Click(*manager, kTab[1]);
    const QPoint start = manager->pos();
    const QPoint onPane(250, 250);  // empty pane area, in the pane's own coordinates
    GuiTest::Press(manager->DownedPane(), onPane);
    GuiTest::Move(*manager, onPane + QPoint(117 + 40, 25 + 20), true);
    GuiTest::Release(*manager, onPane + QPoint(117 + 40, 25 + 20));
    EXPECT_EQ(manager->pos(), start);
    GuiTest::Press(*manager, onPane + QPoint(117, 25));
    GuiTest::Move(*manager, onPane + QPoint(117 + 40, 25 + 20), true);
    GuiTest::Release(*manager, onPane + QPoint(117 + 40, 25 + 20));
    EXPECT_EQ(manager->pos(), start);
    // The tab column is the manager's own.
    GuiTest::Press(*manager, {60, 300});
    GuiTest::Move(*manager, {100, 320}, true);
    GuiTest::Release(*manager, {100, 320});
    EXPECT_EQ(manager->pos(), start + QPoint(40, 20));
}

TEST_F(CheckDetialDlgTest, RendersEachPane) {
    fixture.AddNumberedGames(1000, 12, GS_DOWNLOADED);
    manager->DownedPane().Refresh(1);
    ReportTasks();
    Show();
    ClientSkinFixture::Render(*manager, "download-manager-downloading");
    GuiTest::Click(*manager, kTab[1]);
    GuiTest::Pump();
    manager->DownedPane().OnRowCheck(nullptr, 1);
    ClientSkinFixture::Render(*manager, "download-manager-downloaded");
    GuiTest::Click(*manager, kTab[2]);
    GuiTest::Pump();
    ClientSkinFixture::Render(*manager, "download-manager-trash");
    SUCCEED();
}

// A name of 70 characters, as a catalogue name of 80 bytes gives, and an info text as long, in
// every pane: each keeps to its own column, cut with "…". The window as drawn with it differs
// from the window with a short text only within that column, which ends where the row's next
// column starts (the name's at the progress bar in the downloading pane, at the info text in the
// other two; the info's at the row's button).
const wchar_t* const kLongName =
    L"超级无敌宇宙星际大冒险之银河守护者传奇：暗影帝国的崛起 Galaxy Guardians Rise of the Empire";
const wchar_t* const kLongInfo = L"HTML5 网页游戏，支持全屏、存档与手柄 Full screen, saves and gamepads";

struct RowColumn {
    const char* name;
    int state;  // the game's, which puts it into the pane
    int tab;
    bool info;  // the column of the game's cominfo5 text, else of its name
    int columnLeft;
    int columnEnd;
    std::function<const MarkupText&(CheckDetialDlg&)> text;
};

void PrintTo(const RowColumn& row, std::ostream* out) {
    *out << row.name;
}

// The panes stand at x 117 of the window; rows draw their names from x 10 of the pane, the
// downloaded and trash panes their info from x 370 and their button from x 440.
constexpr int kPaneLeft = 117;
const RowColumn kDowningColumns[] = {
    {"DownloadingName", GS_DOWNLOADING, 0, false, kPaneLeft + 10, kPaneLeft + 220,
     [](CheckDetialDlg& m) -> const MarkupText& { return *m.DowningPane().RowList().Rows().at(1).nameText; }},
};
// The columns of the panes whose pages stand side by side on one canvas.
const RowColumn kPagedColumns[] = {
    {"DownloadedName", GS_DOWNLOADED, 1, false, kPaneLeft + 10, kPaneLeft + 370,
     [](CheckDetialDlg& m) -> const MarkupText& { return *m.DownedPane().Pages().at(1).at(0).checkText; }},
    {"TrashName", GS_TRASH, 2, false, kPaneLeft + 10, kPaneLeft + 370,
     [](CheckDetialDlg& m) -> const MarkupText& { return *m.TrashPane().Pages().at(1).at(0).checkText; }},
    {"DownloadedInfo", GS_DOWNLOADED, 1, true, kPaneLeft + 370, kPaneLeft + 440,
     [](CheckDetialDlg& m) -> const MarkupText& { return *m.DownedPane().Pages().at(1).at(0).infoText; }},
    {"TrashInfo", GS_TRASH, 2, true, kPaneLeft + 370, kPaneLeft + 440,
     [](CheckDetialDlg& m) -> const MarkupText& { return *m.TrashPane().Pages().at(1).at(0).infoText; }},
};

class RowColumnTest : public ::testing::TestWithParam<RowColumn> {
  protected:
    // The download manager showing the pane, with game 1 in it bearing the text in the column,
    // and after it as many numbered games of the same state as asked.
    std::unique_ptr<CheckDetialDlg> Open(const std::wstring& text, int moreGames = 0) {
        const RowColumn& column = GetParam();
        fixture.SetGames({{1, column.info ? L"星际矿工" : text.c_str(), column.state, "2M",
                           column.info ? text.c_str() : L"HTML5"}});
        fixture.AddNumberedGames(2, moreGames, column.state);
        auto manager = std::make_unique<CheckDetialDlg>(mainWindow.Handle());
        if (column.state == GS_DOWNLOADING) {
            PostMessage(manager->Handle(), WM_GAME_PROGRESS, MakeParam(1, 0), Progress(42, 128));
            EXPECT_TRUE(
                GuiTest::PumpUntil([&] { return manager->DowningPane().RowList().Rows().size() == 1; }));
        }
        manager->show();
        GuiTest::Pump();
        manager->repaint();  // the tabs answer where they were drawn
        GuiTest::Click(*manager, kTab[column.tab]);
        GuiTest::Pump();
        manager->repaint();
        return manager;
    }
    std::wstring ShortText() const { return GetParam().info ? L"HTML5" : L"星际矿工"; }
    std::wstring LongText() const { return GetParam().info ? kLongInfo : kLongName; }

    DownloadManagerFixture fixture;
    RecordingSink mainWindow;
};

TEST_P(RowColumnTest, ALongTextKeepsToItsColumnCutWithAnEllipsis) {
    const QImage withShortText = Open(ShortText())->grab().toImage();
    const std::unique_ptr<CheckDetialDlg> manager = Open(LongText());
    const QImage withLongText = manager->grab().toImage();
    const QRect changed = DrawnText::ChangedArea(withShortText, withLongText, withLongText.rect());
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_GE(changed.left(), GetParam().columnLeft);
    EXPECT_LT(changed.right(), GetParam().columnEnd) << "the text reaches x " << changed.right();
    const MarkupLayout& shown = GetParam().text(*manager).Layout();
    ASSERT_FALSE(shown.Items().empty());
    EXPECT_TRUE(shown.Items().back().text.endsWith(QChar(0x2026)));
    ClientSkinFixture::Render(*manager, std::string("download-manager-long-text-") + GetParam().name);
}

// The next page stands beside the first on the pane's canvas: once the pane has slid there,
// nothing of the first page's texts shows.
using NextPageTest = RowColumnTest;

TEST_P(NextPageTest, NothingOfTheFirstPageShowsOnTheNext) {
    auto showSecondPage = [this](const std::wstring& text) {
        std::unique_ptr<CheckDetialDlg> manager = Open(text, 10);
        DownedDlg& pane = GetParam().state == GS_TRASH ? manager->TrashPane() : manager->DownedPane();
        GuiTest::Click(pane, {331 + 15, 374 + 9});  // "后页"
        const MarkupCanvas* canvas = pane.Pages().at(1).at(0).checkText->CurrentPlacement().canvas;
        EXPECT_EQ(pane.CurrentPage(), 2);
        EXPECT_TRUE(GuiTest::PumpUntil([&] { return !canvas->IsSliding(); }));
        manager->repaint();
        return manager;
    };
    const QImage withShortText = showSecondPage(ShortText())->grab().toImage();
    const std::unique_ptr<CheckDetialDlg> manager = showSecondPage(LongText());
    const QImage withLongText = manager->grab().toImage();
    const QRect changed = DrawnText::ChangedArea(withShortText, withLongText, withLongText.rect());
    EXPECT_TRUE(changed.isEmpty()) << "the first page shows from x " << changed.left() << " to "
                                   << changed.right();
    ClientSkinFixture::Render(*manager, std::string("download-manager-next-page-") + GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Downloading, RowColumnTest, ::testing::ValuesIn(kDowningColumns),
                         [](const ::testing::TestParamInfo<RowColumn>& row) {
                             return std::string(row.param.name);
                         });
INSTANTIATE_TEST_SUITE_P(Panes, RowColumnTest, ::testing::ValuesIn(kPagedColumns),
                         [](const ::testing::TestParamInfo<RowColumn>& row) {
                             return std::string(row.param.name);
                         });
INSTANTIATE_TEST_SUITE_P(Panes, NextPageTest, ::testing::ValuesIn(kPagedColumns),
                         [](const ::testing::TestParamInfo<RowColumn>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace
