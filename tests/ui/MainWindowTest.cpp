#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include "ClientSkinFixture.h"
#include "Eventually.h"
#include "GuiTest.h"
#include "MainWindowFixture.h"
#include "OpenDialogCase.h"
#include "TempFolder.h"
#include "client/core/ContentServer.h"
#include "client/core/DownloadMessages.h"
#include "client/core/UnzipMessages.h"
#include "client/ui/CTavrin_ClientApp.h"
#include "client/ui/CTavrin_ClientDlg.h"
#include "client/ui/GameDetailPanel.h"
#include "client/ui/GameDownloadAddress.h"
#include "client/ui/GameSetDlg.h"
#include "client/ui/ListDlg.h"
#include "client/ui/MainWindowMessages.h"
#include "client/ui/MsgBox.h"
#include "client/ui/MsgBoxQueue.h"
#include "client/ui/SubClassBar.h"
#include "client/ui/TopBar.h"
#include "markup/MarkupText.h"
#include "platform/DialogResult.h"
#include "platform/QuitChannel.h"
#include "platform/TextEncoding.h"

namespace {

std::wstring ButtonText(const MarkupText& text) {
    for (const MarkupSpan& span : text.Document().spans)
        if (span.buttonText) return *span.buttonText;
    return {};
}

// Answers every message box that opens with the given result and keeps its title and text.
class BoxAnswerer {
public:
    explicit BoxAnswerer(int answer) {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this, answer] {
            if (auto* box = dynamic_cast<MsgBox*>(QApplication::activeModalWidget())) {
                m_titles.push_back(box->windowTitle().toStdWString());
                m_texts.push_back(box->Text());
                box->done(answer);
            }
        });
        m_timer.start();
    }
    const std::vector<std::wstring>& Titles() const { return m_titles; }
    const std::vector<std::wstring>& Texts() const { return m_texts; }

private:
    QTimer m_timer;
    std::vector<std::wstring> m_titles;
    std::vector<std::wstring> m_texts;
};

// Keeps the text of every message box that opens, and how many were open at once at most;
// answers none.
class BoxLog {
public:
    BoxLog() {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            int open = 0;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* box = dynamic_cast<MsgBox*>(window);
                if (!box || !box->isVisible()) continue;
                ++open;
                if (!box->property("logged").toBool()) {
                    box->setProperty("logged", true);
                    m_texts.push_back(box->Text());
                }
            }
            m_mostOpen = std::max(m_mostOpen, open);
        });
        m_timer.start();
    }
    const std::vector<std::wstring>& Texts() const { return m_texts; }
    int MostOpenAtOnce() const { return m_mostOpen; }

private:
    QTimer m_timer;
    std::vector<std::wstring> m_texts;
    int m_mostOpen = 0;
};

void AnswerTheOpenBox() {
    if (auto* box = dynamic_cast<MsgBox*>(QApplication::activeModalWidget())) box->done(IDOK);
}

using MainWindowFixture::FailByItself;

GameInfo Game(const std::string& id, int state) {
    GameInfo game;
    game.id = id;
    game.name = "game" + id;
    game.sizetext = "1M";
    game.state = state;
    return game;
}

// A small catalogue: the day's class 99 with sub-class 1 (games 1 to 3) and class 14 with
// sub-classes 20 (games 4 and 5) and 21 (game 6, which the game table lacks).
class MainWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ClientSkinFixture::EnsureSkin(); }

    void SetUp() override {
        MainWindowFixture::Prepare(m_runtime, m_folder);
        ClassInfo puzzles{WideToLocal(L"益智休闲"), "14", {}};
        puzzles.subClassMap["20"] = SubClassInfo{WideToLocal(L"消除"), "20", {{"4", "d"}, {"5", "e"}}};
        puzzles.subClassMap["21"] = SubClassInfo{WideToLocal(L"拼图"), "21", {{"6", "f"}}};
        theApp.m_classMap["14"] = puzzles;
        for (int id = 1; id <= 5; ++id) theApp.m_gameMap[std::to_string(id)] = Game(std::to_string(id), GS_NONE);
    }

    // Opens the window and waits until the day's class has chosen its first sub-class.
    void Open(CTavrin_ClientDlg& window) {
        window.OnInitDialog();
        ASSERT_TRUE(GuiTest::PumpUntil([&] { return window.SubClassId() == 1; }));
        GuiTest::Pump();
    }

    int State(const char* id) const { return theApp.m_gameMap.at(id).state; }

    TempFolder m_runtime;
    TempFolder m_folder;
};

TEST_F(MainWindowTest, OpensOnTheDaysClassWithItsFirstSubClassAndTheOnlineList) {
    theApp.m_gameMap["2"].state = GS_DOWNLOADED;
    theApp.m_gameMap["4"].state = GS_DOWNLOADED;
    CTavrin_ClientDlg window;
    Open(window);
    EXPECT_EQ(window.ClassId(), 99);
    EXPECT_TRUE(window.IsOnlineList());
    EXPECT_EQ(window.size(), QSize(970, 630));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Orbelle"));
    EXPECT_EQ(ButtonText(window.Bar()->Tab(TopBar::kOnlineTab)), L"在线游戏(2)");
    EXPECT_EQ(ButtonText(window.Bar()->Tab(TopBar::kLocalTab)), L"本地游戏(2)");
    EXPECT_TRUE(window.SubClassBarOf(99)->Buttons().at(1).text->IsVisible());
    EXPECT_FALSE(window.SubClassBarOf(14)->Buttons().at(20).text->IsVisible());
    ClientSkinFixture::Render(window, "main_window");

    PostMessage(window.Handle(), WM_SELECT_CLASS, MakeParam(14, 0), 0);
    ASSERT_TRUE(GuiTest::PumpUntil([&] { return window.SubClassId() == 20; }));
    GuiTest::Pump();
    EXPECT_EQ(ButtonText(window.Bar()->Tab(TopBar::kOnlineTab)), L"在线游戏(1)");
    // A sub-class of another class is ignored, as is one the class lacks.
    PostMessage(window.Handle(), WM_SELECT_SUBCLASS, MakeParam(99, 1), 0);
    PostMessage(window.Handle(), WM_SELECT_SUBCLASS, MakeParam(14, 22), 0);
    GuiTest::Pump();
    EXPECT_EQ(window.SubClassId(), 20);
    ClientSkinFixture::Render(window, "main_window_class_14");
}

TEST_F(MainWindowTest, TabCountsCountUnfinishedGamesOfTheSubClassAndEveryLocalGame) {
    theApp.m_gameMap["1"].state = GS_CONNECTING;
    theApp.m_gameMap["2"].state = GS_TRASH;
    theApp.m_gameMap["3"].state = GS_PAUSED;
    theApp.m_gameMap["4"].state = GS_DOWNLOADED;
    theApp.m_gameMap["5"].state = GS_DOWNLOADED;
    CTavrin_ClientDlg window;
    Open(window);
    EXPECT_EQ(ButtonText(window.Bar()->Tab(TopBar::kOnlineTab)), L"在线游戏(2)");
    EXPECT_EQ(ButtonText(window.Bar()->Tab(TopBar::kLocalTab)), L"本地游戏(2)");
}

TEST_F(MainWindowTest, DownloadReportsMoveTheGamesState) {
    CTavrin_ClientDlg window;
    Open(window);
    const struct {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        const char* id;
        int state;
    } steps[] = {
        {WM_DOWNLOAD_STATUS, MakeParam(1, DL_STARTED), 0, "1", GS_CONNECTING},
        {WM_DOWNLOAD_STATUS, MakeParam(1, DL_TRANSFERRING), 0, "1", GS_DOWNLOADING},
        {WM_DOWNLOAD_RESULT, MakeParam(1, OP_PAUSE), 0, "1", GS_PAUSED},
        {WM_DOWNLOAD_RESULT, MakeParam(1, OP_RESUME), 0, "1", GS_DOWNLOADING},
        {WM_DOWNLOAD_RESULT, MakeParam(1, OP_REMOVE), 0, "1", GS_DOWNLOADED},
        {WM_DOWNLOAD_RESULT, MakeParam(2, OP_REMOVE), OP_FAILED, "2", GS_NONE},
        {WM_DOWNLOAD_STATUS, MakeParam(3, 8), 0, "3", GS_NONE},  // no such status
        {WM_DOWNLOAD_RESULT, MakeParam(77, OP_REMOVE), 0, "3", GS_NONE},  // no such game
    };
    for (const auto& step : steps) {
        PostMessage(window.Handle(), step.message, step.wParam, step.lParam);
        GuiTest::Pump();
        EXPECT_EQ(State(step.id), step.state) << "after message " << step.message << " for " << step.id;
    }
    // The date is written without leading zeros, as "2011-3-5 9:7:2".
    const std::string& date = theApp.m_gameMap["1"].dawndate;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    ASSERT_EQ(std::sscanf(date.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s), 6) << date;
    char rebuilt[64];
    std::snprintf(rebuilt, sizeof rebuilt, "%d-%d-%d %d:%d:%d", y, mo, d, h, mi, s);
    EXPECT_EQ(date, rebuilt);
    EXPECT_GE(y, 2000);
    EXPECT_EQ(ButtonText(window.Bar()->Tab(TopBar::kLocalTab)), L"本地游戏(1)");
    EXPECT_FALSE(theApp.m_gameMap.contains("77"));
}

TEST_F(MainWindowTest, UnfinishedDownloadsWaitPausedAndThoseOverTheLimitAreDropped) {
    theApp.m_pSetInfo->maxnum = 1;
    theApp.m_gameMap["1"].state = GS_DOWNLOADING;
    theApp.m_gameMap["2"].state = GS_PAUSED;
    BoxAnswerer boxes(IDOK);
    CTavrin_ClientDlg window;
    Open(window);
    ASSERT_TRUE(GuiTest::PumpUntil([&] { return State("2") == GS_NONE; }));
    EXPECT_NE(State("1"), GS_NONE);
    EXPECT_NE(State("1"), GS_DOWNLOADING);  // autodown is off
    EXPECT_EQ(boxes.Titles(), std::vector<std::wstring>{L"Orbelle"});
}

// What game 1's download goes through, each message handled before the next; then game 3 fails
// by itself. One box tells game 1 beside game 3 when its download failed by itself, and only
// game 3 otherwise.
struct DownloadStep {
    UINT message;
    unsigned code;  // wParam is (1 << 16) | code
    LPARAM lParam = 0;
};

constexpr DownloadStep WorkerReports(unsigned status) { return {WM_DOWNLOAD_STATUS, status}; }
constexpr DownloadStep kUserCancels{WM_GAME_ACTION, GA_CANCEL};
constexpr DownloadStep kRemovedAsFailed{WM_DOWNLOAD_RESULT, OP_REMOVE, OP_FAILED};
constexpr DownloadStep kRemovedAsComplete{WM_DOWNLOAD_RESULT, OP_REMOVE};

struct DownloadEnd {
    const char* name;
    std::vector<DownloadStep> steps;
    const wchar_t* told;
    int state;  // game 1's afterwards
};

void PrintTo(const DownloadEnd& row, std::ostream* out) { *out << row.name; }

class DownloadEndTest : public MainWindowTest, public ::testing::WithParamInterface<DownloadEnd> {};

TEST_P(DownloadEndTest, OnlyADownloadThatFailedByItselfIsTold) {
    const DownloadEnd& row = GetParam();
    BoxAnswerer boxes(IDOK);
    CTavrin_ClientDlg window;
    Open(window);
    for (const DownloadStep& step : row.steps) {
        PostMessage(window.Handle(), step.message, MakeParam(1, step.code), step.lParam);
        GuiTest::Pump();
    }
    FailByItself(window, 3);
    ASSERT_TRUE(
        GuiTest::PumpUntil([&] { return !boxes.Texts().empty() && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(boxes.Texts(), std::vector<std::wstring>{row.told});
    EXPECT_EQ(boxes.Titles(), std::vector<std::wstring>{L"Orbelle"});
    EXPECT_EQ(State("1"), row.state);
}

const wchar_t* const kBothFailed = L"游戏《game1》、《game3》下载失败，请稍后重新下载！";
const wchar_t* const kOnlyGame3Failed = L"游戏《game3》下载失败，请稍后重新下载！";

INSTANTIATE_TEST_SUITE_P(
    Ends, DownloadEndTest,
    ::testing::Values(
        DownloadEnd{"NoHeaders", {WorkerReports(DL_NO_HEADERS), kRemovedAsFailed}, kBothFailed, GS_NONE},
        DownloadEnd{"BadLength", {WorkerReports(DL_BAD_LENGTH), kRemovedAsFailed}, kBothFailed, GS_NONE},
        DownloadEnd{"Incomplete", {WorkerReports(DL_INCOMPLETE), kRemovedAsFailed}, kBothFailed, GS_NONE},
        DownloadEnd{"TheUsersCancel", {kUserCancels, kRemovedAsFailed}, kOnlyGame3Failed, GS_NONE},
        DownloadEnd{"TheUsersCancelAfterTheWorkersFailure",
                    {WorkerReports(DL_INCOMPLETE), kUserCancels, kRemovedAsFailed},
                    kOnlyGame3Failed,
                    GS_NONE},
        DownloadEnd{"Complete",
                    {WorkerReports(DL_COMPLETE), kRemovedAsComplete},
                    kOnlyGame3Failed,
                    GS_DOWNLOADED}),
    [](const auto& row) { return std::string(row.param.name); });

// Failures that come while a box is open are told once it has been answered, together in one more
// box, and never over it: the box open may be the one that tells an earlier failure, or another.
struct FirstBox {
    const char* name;
    std::function<void(const CTavrin_ClientDlg&)> open;
    const wchar_t* text;
};

void PrintTo(const FirstBox& row, std::ostream* out) { *out << row.name; }

class FailureWhileABoxIsOpenTest : public MainWindowTest, public ::testing::WithParamInterface<FirstBox> {};

TEST_P(FailureWhileABoxIsOpenTest, IsToldAfterTheBoxInOneMore) {
    BoxLog boxes;
    CTavrin_ClientDlg window;
    Open(window);
    GuiTest::WhenReady(
        window, [&] { return boxes.Texts().size() == 1; },
        [&] {
            FailByItself(window, 2);
            FailByItself(window, 3);
            GuiTest::WhenReady(
                window, [&] { return window.FailureTeller().WaitsForABox(); }, AnswerTheOpenBox);
        });
    GuiTest::WhenReady(window, [&] { return boxes.Texts().size() == 2; }, AnswerTheOpenBox);
    GetParam().open(window);
    ASSERT_TRUE(
        GuiTest::PumpUntil([&] { return boxes.Texts().size() == 2 && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(boxes.Texts(),
              (std::vector<std::wstring>{GetParam().text, L"游戏《game2》、《game3》下载失败，请稍后重新下载！"}));
    EXPECT_EQ(boxes.MostOpenAtOnce(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, FailureWhileABoxIsOpenTest,
    ::testing::Values(FirstBox{"AnEarlierFailures",
                               [](const CTavrin_ClientDlg& window) { FailByItself(window, 1); },
                               L"游戏《game1》下载失败，请稍后重新下载！"},
                      FirstBox{"TheContactBox",
                               [](const CTavrin_ClientDlg& window) {
                                   PostMessage(window.Handle(), WM_OPEN_DIALOG, MakeParam(DK_CONTACT, 0), 0);
                               },
                               L"support@orbelle.example"}),
    [](const auto& row) { return std::string(row.param.name); });

// How many games a failure box tells of, and the names it lists.
struct Told {
    int games = 0;
    std::vector<std::wstring> names;
};

Told TellsOf(const std::vector<std::wstring>& texts) {
    Told told;
    for (const std::wstring& text : texts) {
        int listed = 0;
        for (size_t open = text.find(L'《'); open != std::wstring::npos; open = text.find(L'《', open + 1)) {
            told.names.push_back(text.substr(open + 1, text.find(L'》', open) - open - 1));
            ++listed;
        }
        const size_t counted = text.find(L"等");
        told.games += counted == std::wstring::npos ? listed : std::stoi(text.substr(counted + 1));
    }
    return told;
}

// Ten downloads fail by themselves two seconds apart, and each box is answered as soon as it
// opens: at most two boxes tell of them, and each game once.
TEST_F(MainWindowTest, TenFailuresTwoSecondsApartAreToldInAtMostTwoBoxes) {
    for (int id = 1; id <= 10; ++id) theApp.m_gameMap[std::to_string(id)] = Game(std::to_string(id), GS_NONE);
    BoxAnswerer boxes(IDOK);
    CTavrin_ClientDlg window;
    Open(window);
    // Each at its own time from the start: a busy machine may delay one, but not the ones after it.
    for (unsigned k = 0; k < 10; ++k)
        QTimer::singleShot(std::chrono::seconds(2 * k), Qt::PreciseTimer, &window,
                           [&window, k] { FailByItself(window, k + 1); });
    ASSERT_TRUE(GuiTest::PumpUntil(
        [&] { return TellsOf(boxes.Texts()).games >= 10 && !QApplication::activeModalWidget(); },
        std::chrono::minutes(2)));
    const Told told = TellsOf(boxes.Texts());
    EXPECT_EQ(told.games, 10);
    EXPECT_LE(boxes.Texts().size(), 2u);
    std::vector<std::wstring> names = told.names;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "a game named twice";
    for (int id = 1; id <= 10; ++id) EXPECT_EQ(State(std::to_string(id).c_str()), GS_NONE);
}

// "下载已选" for six games of the page while the downloads are at their most, or for six that are
// each larger than the disk: six refusals, one box, and one "确定" ends it.
struct SelectedRefusal {
    const char* name;
    int maxnum;
    const char* sizeText;
    const wchar_t* text;
};

void PrintTo(const SelectedRefusal& row, std::ostream* out) {
    *out << row.name;
}

class DownloadSelectedRefusedTest : public MainWindowTest,
                                    public ::testing::WithParamInterface<SelectedRefusal> {};

TEST_P(DownloadSelectedRefusedTest, GivesOneBoxThatOneOkEnds) {
    const SelectedRefusal& row = GetParam();
    // Games 1 and 2 wait paused from the last run: two downloads under way.
    theApp.m_pSetInfo->maxnum = row.maxnum;
    theApp.m_gameMap["1"].state = GS_PAUSED;
    theApp.m_gameMap["2"].state = GS_PAUSED;
    std::map<std::string, std::string> listed;
    for (int id = 11; id <= 16; ++id) {
        GameInfo game = Game(std::to_string(id), GS_NONE);
        game.sizetext = row.sizeText;
        listed[game.id] = game.name;
        theApp.m_gameMap[game.id] = game;
    }
    theApp.m_classMap.at("99").subClassMap.at("1").gameNameMap = listed;
    BoxLog boxes;
    CTavrin_ClientDlg window;
    Open(window);
    ASSERT_TRUE(GuiTest::PumpUntil([&] { return window.DownloadCount() == 2; }));
    window.repaint();
    const auto& page = window.List()->Pages().at(0);
    ASSERT_EQ(page.size(), 6u);
    for (const auto& [index, cell] : page) ASSERT_TRUE(GuiTest::ClickText(*cell.captionText));
    for (const auto& [index, cell] : page) ASSERT_TRUE(cell.selected) << cell.id;
    // Game 3, not on the list, is shown after the six requests: they have all been refused then.
    // The box is answered from the loop of whoever runs it, once drawn: its button answers then.
    const auto drawnBox = [] {
        auto* box = dynamic_cast<MsgBox*>(QApplication::activeModalWidget());
        return box && box->MessageText().CurrentPlacement().window ? box : nullptr;
    };
    bool clickedOk = false;
    GuiTest::WhenReady(
        window, [&] { return window.DetailPanel()->ShownId() == "3" && drawnBox(); },
        [&] {
            MsgBox& box = *drawnBox();
            GuiTest::Click(box, {75, box.ButtonsTop() + 11});
            clickedOk = true;
        });
    // Only against a hang: boxes that stack would wait for answers no one gives.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { MsgBoxQueue::EndAll(); });
    guard.start(Eventually::kHangGuard);
    ASSERT_TRUE(GuiTest::ClickText(window.List()->HeaderButton()));
    PostMessage(window.Handle(), WM_SHOW_GAME, MakeParam(3, 0), 0);
    EXPECT_TRUE(GuiTest::PumpUntil(
        [&] { return clickedOk && !MsgBoxQueue::IsBusy() && !QApplication::activeModalWidget(); }));
    EXPECT_TRUE(guard.isActive()) << "the box was ended by the guard";
    EXPECT_EQ(boxes.Texts(), std::vector<std::wstring>{row.text});
    EXPECT_EQ(boxes.MostOpenAtOnce(), 1);
    for (const auto& [id, name] : listed) EXPECT_EQ(State(id.c_str()), GS_NONE);
}

INSTANTIATE_TEST_SUITE_P(Refusals, DownloadSelectedRefusedTest,
                         ::testing::Values(SelectedRefusal{"PastTheLimit", 2, "1M", L"下载个数达到最大！"},
                                           SelectedRefusal{"LargerThanTheDisk", 10, "99999999M",
                                                           L"磁盘空间不足，请清理磁盘！"}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(MainWindowTest, CloseButtonEndsTheClientWithoutATrayAndWhenClosingQuits) {
    {
        // The offscreen platform has no tray, so closing ends the client although "exit" is on.
        CTavrin_ClientDlg window;
        QTimer::singleShot(50, [&] {
            PostMessage(window.Handle(), WM_CAPTION_BUTTON, MakeParam(4, 0), 0);  // no such button
            PostMessage(window.Handle(), WM_CAPTION_BUTTON, MakeParam(CB_CLOSE, 0), 0);
        });
        EXPECT_EQ(window.DoModal(), IDOK);
        EXPECT_FALSE(window.isVisible());
    }
    theApp.m_pSetInfo->exit = false;
    CTavrin_ClientDlg window;
    QTimer::singleShot(50, [&] { PostMessage(window.Handle(), WM_CAPTION_BUTTON, MakeParam(CB_CLOSE, 0), 0); });
    EXPECT_EQ(window.DoModal(), IDOK);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(MainWindowTest, TheUpdatersQuitRequestEndsTheClient) {
    CTavrin_ClientDlg window;
    std::thread updater;
    // Once the window is open, its title is listened for.
    GuiTest::WhenReady(
        window, [&] { return window.isVisible(); },
        [&] { updater = std::thread([] { QuitChannel::PostToWindow(L"Orbelle", WM_CLIENT_QUIT); }); });
    QTimer::singleShot(Eventually::kHangGuard, &window,
                       [&] { window.EndDialog(-1); });  // the request never came
    EXPECT_EQ(window.DoModal(), IDOK);
    updater.join();
}

// While a dialog of the window is open, the tray's exit only warns; the updater's quit
// request closes the dialog (the settings unsaved) and ends the client.
class MainWindowDialogTest : public MainWindowTest, public ::testing::WithParamInterface<OpenDialogCase> {};

TEST_P(MainWindowDialogTest, ExitWaitsForTheDialogAndTheQuitRequestClosesIt) {
    BoxAnswerer boxes(IDOK);
    CTavrin_ClientDlg window;
    bool openSeen = false;
    // First the window, then its dialog running modally, and only then the exit and the request.
    // (Opening may run the dialog there and then, so what follows is set up first.)
    GuiTest::WhenReady(
        window, [&] { return window.isVisible(); },
        [&] {
            GuiTest::WhenReady(
                window, [&] { return GetParam().dialog(window) && QApplication::activeModalWidget(); },
                [&] {
                    openSeen = GetParam().dialog(window) != nullptr;
                    window.OnExit();  // refused: only a warning
                    PostMessage(window.Handle(), WM_CLIENT_QUIT, 0, 0);
                });
            GetParam().open(window);
        });
    QTimer::singleShot(Eventually::kHangGuard, &window, [&] { window.EndDialog(-1); });  // it never opened
    EXPECT_EQ(window.DoModal(), IDOK);
    EXPECT_TRUE(openSeen);
    EXPECT_EQ(GetParam().dialog(window), nullptr);
    EXPECT_EQ(boxes.Titles(), std::vector<std::wstring>{L"Warning"});
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path() / "set.xml"));
}

INSTANTIATE_TEST_SUITE_P(Dialogs, MainWindowDialogTest, ::testing::ValuesIn(kOpenDialogCases),
                         [](const auto& row) { return std::string(row.param.name); });

// After a search, every rebuild of the list (a download finishing, games trashed, restored or
// deleted, a list asked for) runs the same search again on the new states: the shown tab keeps
// its search mark with the new number found. Only the user's own choice of a list leaves it.
// Games 1 to 3 of the day's sub-class are online, game 4 is in the trash and game 5 is local.
struct SearchRoad {
    const char* name;
    ListKind list;
    const wchar_t* searchText;
    UINT message;
    WPARAM wParam;
    bool stillSearch;
    int found;
    const wchar_t* onlineTab;
    const wchar_t* localTab;
};

void PrintTo(const SearchRoad& row, std::ostream* out) { *out << row.name; }

class SearchTabTest : public MainWindowTest, public ::testing::WithParamInterface<SearchRoad> {};

TEST_P(SearchTabTest, ARebuildRunsTheSearchAgainAndOnlyTheUsersChoiceLeavesIt) {
    const SearchRoad& row = GetParam();
    theApp.m_gameMap["4"].state = GS_TRASH;
    theApp.m_gameMap["5"].state = GS_DOWNLOADED;
    CTavrin_ClientDlg window;
    Open(window);
    PostMessage(window.Handle(), WM_SHOW_LIST, MakeParam(row.list, 0), 0);
    GuiTest::Pump();
    window.SearchEdit()->setText(QString::fromWCharArray(row.searchText));
    GuiTest::Key(*window.SearchEdit(), Qt::Key_Return);
    ASSERT_TRUE(window.List()->IsSearchResult());
    ASSERT_EQ(window.List()->GameCount(), 1);
    if (row.list == LK_ONLINE)
        ASSERT_EQ(ButtonText(window.Bar()->Tab(TopBar::kOnlineTab)), L"在线游戏搜索(1)");
    else
        ASSERT_EQ(ButtonText(window.Bar()->Tab(TopBar::kLocalTab)), L"本地游戏搜索(1)");

    PostMessage(window.Handle(), row.message, row.wParam, 0);
    GuiTest::Pump();
    EXPECT_EQ(window.List()->IsSearchResult(), row.stillSearch);
    EXPECT_EQ(window.List()->GameCount(), row.found);
    EXPECT_EQ(ButtonText(window.Bar()->Tab(TopBar::kOnlineTab)), row.onlineTab);
    EXPECT_EQ(ButtonText(window.Bar()->Tab(TopBar::kLocalTab)), row.localTab);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, SearchTabTest,
    ::testing::Values(
        SearchRoad{"AnotherGamesDownloadFinishes", LK_ONLINE, L"game2", WM_DOWNLOAD_RESULT, MakeParam(3, OP_REMOVE),
                   true, 1, L"在线游戏搜索(1)", L"本地游戏(2)"},
        SearchRoad{"TheFoundGamesDownloadFinishes", LK_ONLINE, L"game2", WM_DOWNLOAD_RESULT, MakeParam(2, OP_REMOVE),
                   true, 0, L"在线游戏搜索(0)", L"本地游戏(2)"},
        SearchRoad{"APaneTrashedOrRestoredGames", LK_ONLINE, L"game2", WM_LOCAL_GAME_ACTION,
                   MakeParam(0, LA_LISTS_CHANGED), true, 1, L"在线游戏搜索(1)", L"本地游戏(1)"},
        SearchRoad{"NoSuchListIsAskedFor", LK_ONLINE, L"game2", WM_SHOW_LIST, MakeParam(7, 0), true, 1,
                   L"在线游戏搜索(1)", L"本地游戏(1)"},
        SearchRoad{"ATrashedGameIsDeletedForGood", LK_LOCAL, L"game5", WM_LOCAL_GAME_ACTION,
                   MakeParam(4, LA_DELETED), true, 1, L"在线游戏(3)", L"本地游戏搜索(1)"},
        SearchRoad{"ADownloadFinishesBesideALocalSearch", LK_LOCAL, L"game5", WM_DOWNLOAD_RESULT,
                   MakeParam(1, OP_REMOVE), true, 1, L"在线游戏(2)", L"本地游戏搜索(1)"},
        SearchRoad{"ADownloadFinishesIntoALocalSearch", LK_LOCAL, L"game", WM_DOWNLOAD_RESULT,
                   MakeParam(1, OP_REMOVE), true, 2, L"在线游戏(2)", L"本地游戏搜索(2)"},
        SearchRoad{"TheUserChoosesTheOtherTab", LK_ONLINE, L"game2", WM_SHOW_LIST, MakeParam(LK_LOCAL, 0),
                   false, 1, L"在线游戏(3)", L"本地游戏(1)"},
        SearchRoad{"TheUserChoosesASubClass", LK_LOCAL, L"game5", WM_SELECT_SUBCLASS, MakeParam(99, 1),
                   false, 3, L"在线游戏(3)", L"本地游戏(1)"}),
    [](const auto& row) { return std::string(row.param.name); });

// The local tab searched for a text two of three local games hold; then the third goes to the
// trash in the download manager: the tab still reads the search's number, and the list holds
// only the games found.
TEST_F(MainWindowTest, ALocalSearchStaysASearchWhenAnotherGameGoesToTheTrash) {
    const wchar_t* const names[] = {L"星际矿工", L"星际农场", L"深海探险"};
    for (int id = 1; id <= 3; ++id) {
        GameInfo& game = theApp.m_gameMap[std::to_string(id)];
        game.name = WideToLocal(names[id - 1]);
        game.state = GS_DOWNLOADED;
    }
    CTavrin_ClientDlg window;
    Open(window);
    PostMessage(window.Handle(), WM_SHOW_LIST, MakeParam(LK_LOCAL, 0), 0);
    GuiTest::Pump();
    window.SearchEdit()->setText(QStringLiteral("星际"));
    GuiTest::Key(*window.SearchEdit(), Qt::Key_Return);
    ASSERT_EQ(ButtonText(window.Bar()->Tab(TopBar::kLocalTab)), L"本地游戏搜索(2)");

    theApp.m_gameMap["3"].state = GS_TRASH;
    PostMessage(window.Handle(), WM_LOCAL_GAME_ACTION, MakeParam(0, LA_LISTS_CHANGED), 0);
    GuiTest::Pump();
    EXPECT_EQ(ButtonText(window.Bar()->Tab(TopBar::kLocalTab)), L"本地游戏搜索(2)");
    EXPECT_TRUE(window.List()->IsListed("1"));
    EXPECT_TRUE(window.List()->IsListed("2"));
    EXPECT_FALSE(window.List()->IsListed("3"));
    EXPECT_EQ(window.SearchEdit()->text(), QStringLiteral("星际"));
}

// The autostart entry cannot be written, and the updater's quit request comes while the
// settings dialog tells so: the dialog ends, and nothing of it is stored afterwards.
TEST_F(MainWindowTest, AQuitDuringTheAutostartNoticeStoresNothing) {
    const char* const configHomeSet = std::getenv("XDG_CONFIG_HOME");
    const std::string configHome = configHomeSet ? configHomeSet : "";
    const std::filesystem::path blocked = m_folder.Write("not-a-folder", "x");
    setenv("XDG_CONFIG_HOME", (blocked / "config").c_str(), 1);  // below a file: nothing can be made
    const SetInfo before = *theApp.m_pSetInfo;
    CTavrin_ClientDlg window;
    bool noticeSeen = false;
    GuiTest::WhenReady(
        window, [&] { return window.isVisible(); },
        [&] {
            GuiTest::WhenReady(
                window,
                [&] {
                    return window.m_pGameSetDlg && QApplication::activeModalWidget() == window.m_pGameSetDlg;
                },
                [&] {
                    GameSetDlg& dialog = *window.m_pGameSetDlg;
                    GuiTest::WhenReady(
                        window,
                        [] { return dynamic_cast<MsgBox*>(QApplication::activeModalWidget()) != nullptr; },
                        [&] {
                            noticeSeen = true;
                            PostMessage(window.Handle(), WM_CLIENT_QUIT, 0, 0);
                        });
                    dialog.OnCheck(nullptr, 1);  // autostart, on the first tab
                    dialog.OnCheck(nullptr, 2);  // close to the tray
                    dialog.Save(nullptr, 1);
                });
            window.OnToolbarClick(nullptr, 1);
        });
    QTimer::singleShot(Eventually::kHangGuard, &window, [&] {
        MsgBoxQueue::EndAll();
        window.EndDialog(-1);
    });
    EXPECT_EQ(window.DoModal(), IDOK);
    setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    EXPECT_TRUE(noticeSeen);
    EXPECT_EQ(window.m_pGameSetDlg, nullptr);
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path() / "set.xml"));
    EXPECT_EQ(theApp.m_pSetInfo->autostart, before.autostart);
    EXPECT_EQ(theApp.m_pSetInfo->exit, before.exit);
}

// Opening a local game whose files are gone: the unzip thread cannot open its archive, the
// user is asked whether to download it again (no), and the button offers the game again.
TEST_F(MainWindowTest, AFailedStartAsksAndGivesTheOpenButtonBack) {
    theApp.m_gameMap["2"].state = GS_DOWNLOADED;
    BoxAnswerer boxes(IDCANCEL);
    CTavrin_ClientDlg window;
    Open(window);
    PostMessage(window.Handle(), WM_SHOW_GAME, MakeParam(2, 0), 0);
    GuiTest::Pump();
    ASSERT_EQ(window.DetailPanel()->ShownId(), "2");
    GuiTest::Click(window, {590, 557});  // the action button at (R - 115, B - 44)
    ASSERT_TRUE(GuiTest::PumpUntil([&] { return !boxes.Titles().empty(); }));
    GuiTest::Pump();
    EXPECT_EQ(boxes.Titles(), std::vector<std::wstring>{L"Orbelle"});
    EXPECT_EQ(ButtonText(window.DetailPanel()->ActionButton()), L"打开游戏");
    EXPECT_EQ(State("2"), GS_DOWNLOADED);  // not downloaded again
}

TEST_F(MainWindowTest, TerminationSignalsEndTheClientItsRegularWay) {
    for (int signal : {SIGTERM, SIGINT}) {
        CTavrin_ClientDlg window;
        GuiTest::WhenReady(
            window, [&] { return window.isVisible(); }, [signal] { std::raise(signal); });
        EXPECT_EQ(window.DoModal(), IDOK) << signal;
    }
}

TEST_F(MainWindowTest, MaximizeRestoreAndTheSmallestSize) {
    CTavrin_ClientDlg window;
    Open(window);
    const QRect normal = window.geometry();
    PostMessage(window.Handle(), WM_CAPTION_BUTTON, MakeParam(CB_MAXIMIZE, 0), 0);
    GuiTest::Pump();
    EXPECT_TRUE(window.IsMaximized());
    PostMessage(window.Handle(), WM_CAPTION_BUTTON, MakeParam(CB_RESTORE, 0), 0);
    GuiTest::Pump();
    EXPECT_FALSE(window.IsMaximized());
    EXPECT_EQ(window.geometry(), normal);

    window.resize(800, 500);
    GuiTest::Pump();
    EXPECT_EQ(window.size(), QSize(970, 630));
}

TEST_F(MainWindowTest, EnterInAnEmptySearchBoxWarns) {
    BoxAnswerer boxes(IDOK);
    CTavrin_ClientDlg window;
    Open(window);
    GuiTest::Key(*window.SearchEdit(), Qt::Key_Return);
    GuiTest::Pump();
    EXPECT_EQ(boxes.Titles(), std::vector<std::wstring>{L"Warning"});
}

TEST_F(MainWindowTest, TheTrayAnimatesWhileGamesDownload) {
    CTavrin_ClientDlg window;
    Open(window);
    PostMessage(window.Handle(), WM_DOWNLOAD_COUNT, MakeParam(2, 0), 0);
    ASSERT_TRUE(GuiTest::PumpUntil([&] { return window.TrayFrame() >= 2; }));
    EXPECT_TRUE(window.IsTrayAnimating());
    EXPECT_EQ(window.DownloadCount(), 2);
    PostMessage(window.Handle(), WM_DOWNLOAD_COUNT, 0, 0);
    GuiTest::Pump();
    EXPECT_FALSE(window.IsTrayAnimating());
}

TEST(GameDownloadAddressTest, ArchivePathAndUrl) {
    ContentServer::SetBaseAddress("http://127.0.0.1:18080/");
    EXPECT_EQ(GameArchivePath(L"D:/Games/X/", 12345), "D:/Games/X/download/12345.zip");
    EXPECT_EQ(GameArchivePath(L"D:\\Games\\X\\", 7), "D:/Games/X/download/7.zip");
    EXPECT_EQ(GameArchiveUrl(12345), "http://127.0.0.1:18080/download/12/12345.zip");
    EXPECT_EQ(GameArchiveUrl(999), "http://127.0.0.1:18080/download/0/999.zip");
}

}  // namespace
