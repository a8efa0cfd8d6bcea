// The main window's ways out, and the game states it keeps on disk while it runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

#include "ClientSkinFixture.h"
#include "GuiTest.h"
#include "MainWindowFixture.h"
#include "OpenDialogCase.h"
#include "SavedCatalogue.h"
#include "TempFolder.h"
#include "TrayIconWindow.h"
#include "client/core/DownloadMessages.h"
#include "client/core/GameListFiles.h"
#include "client/core/GameStateSaver.h"
#include "client/core/UnzipMessages.h"
#include "client/core/XmlData.h"
#include "client/ui/CTavrin_ClientApp.h"
#include "client/ui/CTavrin_ClientDlg.h"
#include "client/ui/GameDetailPanel.h"
#include "client/ui/GameSetDlg.h"
#include "client/ui/MainWindowMessages.h"
#include "client/ui/MsgBox.h"
#include "client/ui/MsgBoxQueue.h"
#include "platform/DialogResult.h"
#include "platform/QuitChannel.h"
#include "platform/TextCodec.h"

namespace {

// Counts the message boxes that open and answers each when given an answer; without one
// they stay open.
class BoxWatcher {
  public:
    explicit BoxWatcher(std::optional<int> answer = std::nullopt) : m_answer(answer) {}

    void Look() {
        const QWidgetList windows = QApplication::topLevelWidgets();
        const auto shown = std::count_if(windows.begin(), windows.end(), [](QWidget* window) {
            return dynamic_cast<MsgBox*>(window) && window->isVisible();
        });
        m_mostOpen = std::max(m_mostOpen, static_cast<int>(shown));
        auto* box = dynamic_cast<MsgBox*>(QApplication::activeModalWidget());
        if (!box) return;
        if (box != m_current) {
            m_current = box;
            m_titles.push_back(box->windowTitle().toStdWString());
            m_texts.push_back(box->Text());
        }
        if (m_answer) box->done(*m_answer);
    }
    bool IsOpen() const { return m_current && m_current->isVisible(); }
    // Answers the box open now.
    void Answer(int result) {
        if (IsOpen()) m_current->done(result);
    }
    // Closes the box open now with the × in its corner.
    void CloseWithItsLink() {
        if (IsOpen()) GuiTest::Click(*m_current, {128, 9});
    }
    const std::vector<std::wstring>& Titles() const { return m_titles; }
    const std::vector<std::wstring>& Texts() const { return m_texts; }
    int MostOpenAtOnce() const { return m_mostOpen; }

  private:
    std::optional<int> m_answer;
    int m_mostOpen = 0;
    QPointer<MsgBox> m_current;
    std::vector<std::wstring> m_titles;
    std::vector<std::wstring> m_texts;
};

QSystemTrayIcon& TrayOf(CTavrin_ClientDlg& window) {
    auto* tray = window.findChild<QSystemTrayIcon*>();
    EXPECT_NE(tray, nullptr);
    return *tray;
}

class MainWindowExitTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ClientSkinFixture::EnsureSkin(); }

    void SetUp() override { MainWindowFixture::Prepare(m_runtime, m_folder); }

    static void AddGames(int count, int state) {
        for (int id = 1; id <= count; ++id) {
            GameInfo game;
            game.id = std::to_string(id);
            game.name = "game" + game.id;
            game.sizetext = "1k";
            game.state = state;
            theApp.m_gameMap[game.id] = game;
        }
    }

    // The catalogue files the window starts from: the table as it stands.
    void WriteCatalogue() const {
        ASSERT_TRUE(SaveGameList(theApp.m_gameMap, m_folder.WideFolder() + L"gamelist.xml"));
        XmlData(m_folder.WideFolder()).SaveGameStates(L"gamelist.xml", theApp.m_gameMap);
    }

    GameMap SavedGames() const { return SavedCatalogue(m_folder.WideFolder()); }

    // Runs the window until it ends. `step` runs every few milliseconds inside its loop, also
    // while a box or a dialog is open, but never inside itself: what it runs modally must start
    // from a call of its own. After a minute every box, dialog and the window are ended and the
    // result is -1.
    static int Run(CTavrin_ClientDlg& window, const std::function<void()>& step) {
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, step);
        poll.start();
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            MsgBoxQueue::EndAll();
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible())
                    dialog->done(IDCANCEL);
            window.EndDialog(-1);
        });
        guard.start(60000);
        return window.DoModal();
    }

    TempFolder m_runtime;
    TempFolder m_folder;
};

// At start the resume rule refuses game 2 (one download at most) and its box stays open; each
// way out ends the box as if cancelled and the client, and the refusal is on disk.
struct QuitRoad {
    const char* name;
    std::function<void(CTavrin_ClientDlg&)> quit;
};

void PrintTo(const QuitRoad& road, std::ostream* out) {
    *out << road.name;
}

class QuitWithABoxOpenTest : public MainWindowExitTest, public ::testing::WithParamInterface<QuitRoad> {};

TEST_P(QuitWithABoxOpenTest, EndsTheBoxAndTheClientAndSaves) {
    theApp.m_pSetInfo->maxnum = 1;
    AddGames(2, GS_PAUSED);
    WriteCatalogue();
    BoxWatcher boxes;
    bool asked = false;
    CTavrin_ClientDlg window;
    EXPECT_EQ(Run(window,
                  [&] {
                      boxes.Look();
                      if (boxes.IsOpen() && !asked) {
                          asked = true;
                          GetParam().quit(window);
                      }
                  }),
              IDOK);
    EXPECT_TRUE(asked);
    EXPECT_EQ(boxes.Titles(), std::vector<std::wstring>{L"Orbelle"});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    const GameMap saved = SavedGames();
    EXPECT_EQ(saved.at("1").state, GS_PAUSED);
    EXPECT_EQ(saved.at("2").state, GS_NONE);
}

INSTANTIATE_TEST_SUITE_P(Roads, QuitWithABoxOpenTest,
                         ::testing::Values(QuitRoad{"UpdatersQuitRequest",
                                                    [](CTavrin_ClientDlg&) {
                                                        // As the updater sends it, from outside the window's
                                                        // thread.
                                                        std::thread([] {
                                                            QuitChannel::PostToWindow(L"Orbelle",
                                                                                      WM_CLIENT_QUIT);
                                                        }).join();
                                                    }},
                                           QuitRoad{"SIGTERM",
                                                    [](CTavrin_ClientDlg&) { std::raise(SIGTERM); }},
                                           QuitRoad{"SIGINT", [](CTavrin_ClientDlg&) { std::raise(SIGINT); }},
                                           QuitRoad{"SIGHUP", [](CTavrin_ClientDlg&) { std::raise(SIGHUP); }},
                                           QuitRoad{"TrayMenusExit",
                                                    [](CTavrin_ClientDlg& window) {
                                                        TrayIconWindow icon(TrayOf(window));
                                                        EXPECT_TRUE(icon.Choose(QStringLiteral("退出")));
                                                    }}),
                         [](const auto& row) { return std::string(row.param.name); });

// Where each message box's own window was made, and whether it was made at the place it opens.
class BoxBirthPlaces : public QObject {
  public:
    BoxBirthPlaces() { qApp->installEventFilter(this); }
    bool MadeWhereShown(const MsgBox& box) const {
        const auto found = m_places.find(&box);
        return found != m_places.end() && found->second == box.geometry();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WinIdChange)
            if (auto* box = dynamic_cast<MsgBox*>(watched)) m_places[box] = box->geometry();
        return false;
    }

  private:
    std::map<const QObject*, QRect> m_places;
};

bool CentredOn(const QWidget& window, const QWidget& owner) {
    return window.frameGeometry().center() == owner.frameGeometry().center();
}

// While the download manager or the settings dialog is open, the tray still opens its menu and
// its "退出" only warns; the window beneath the dialog stays blocked. One warning is open at a
// time: chosen again meanwhile, "退出" brings the open one forward. Each warning opens centred on
// the dialog, wherever the dialog was moved and while download reports arrive, and its window is
// made there, not moved there. The updater's quit request then ends the warning, the dialog and
// the client.
class TrayExitGuardTest : public MainWindowExitTest, public ::testing::WithParamInterface<OpenDialogCase> {};

TEST_P(TrayExitGuardTest, TheTrayWarnsOnceAtATimeCentredOnTheDialogAndTheQuitRequestEndsEverything) {
    AddGames(3, GS_NONE);
    WriteCatalogue();
    const OpenDialogCase& row = GetParam();
    BoxWatcher boxes;
    BoxBirthPlaces births;
    CTavrin_ClientDlg window;
    std::unique_ptr<TrayIconWindow> icon;
    enum Stage { kStarting, kOpening, kWarning, kBringingForward, kWarnedOnce, kWarnedAgain, kQuitting };
    Stage stage = kStarting;
    std::vector<bool> menuOpened;
    bool dialogCentred = false;
    bool ownerBlocked = false;
    std::vector<bool> warningsCentred;
    std::vector<bool> warningsMadeInPlace;
    bool choseAgain = false;
    bool broughtForward = false;
    bool runsOnAfterTheWarning = false;
    // What runs modally (the dialog, the menu's warning) starts from a call of its own, so this
    // step keeps looking while it runs.
    const auto later = [&window](std::function<void()> action) { QTimer::singleShot(0, &window, action); };
    // A running download's reports reach the main window every second and the download manager
    // through it.
    const auto reportProgress = [&window] {
        PostMessage(window.Handle(), WM_GAME_PROGRESS, MakeParam(1, 0), MakeParam(40, 12));
        PostMessage(window.Handle(), WM_GAME_PROGRESS, MakeParam(0, 1), MakeParam(40, 12));
    };
    const auto chooseExit = [&] {
        reportProgress();
        menuOpened.push_back(icon->Choose(QStringLiteral("退出")));
    };
    const auto lookAtWarning = [&](const QDialog& dialog) {
        const auto* box = dynamic_cast<const MsgBox*>(QApplication::activeModalWidget());
        warningsCentred.push_back(box && CentredOn(*box, dialog));
        warningsMadeInPlace.push_back(box && births.MadeWhereShown(*box));
    };
    EXPECT_EQ(Run(window,
                  [&] {
                      boxes.Look();
                      QDialog* dialog = row.dialog(window);
                      const bool dialogOnTop = dialog && QApplication::activeModalWidget() == dialog;
                      if (stage == kStarting && window.isVisible()) {
                          stage = kOpening;
                          icon = std::make_unique<TrayIconWindow>(TrayOf(window));
                          later([&] { row.open(window); });
                      } else if (stage == kOpening && dialogOnTop) {
                          stage = kWarning;
                          dialogCentred = CentredOn(*dialog, window);
                          // The settings button of the window beneath does not answer.
                          const GameSetDlg* settings = window.m_pGameSetDlg;
                          GuiTest::ClickThroughWindowSystem(window, {920, 30});
                          ownerBlocked = window.m_pGameSetDlg == settings;
                          dialog->move(dialog->pos() + QPoint(70, -45));
                          reportProgress();
                          later(chooseExit);
                      } else if (stage == kWarning && boxes.IsOpen()) {
                          stage = kBringingForward;
                          lookAtWarning(*dialog);
                          // Another window takes the focus; "退出" again gives it back to the warning.
                          icon->activateWindow();
                          later([&] {
                              GuiTest::PumpUntil([&] { return QApplication::activeWindow() == icon.get(); });
                              // Chosen again, "退出" waits for the warning's answer, here or further in.
                              choseAgain = true;
                              chooseExit();
                          });
                      } else if (stage == kBringingForward && choseAgain &&
                                 QApplication::activeWindow() == QApplication::activeModalWidget()) {
                          stage = kWarnedOnce;
                          broughtForward = boxes.IsOpen() && boxes.Titles().size() == 1;
                          boxes.Answer(IDOK);
                      } else if (stage == kWarnedOnce && dialogOnTop) {
                          stage = kWarnedAgain;
                          runsOnAfterTheWarning = window.IsRunning() && window.isVisible();
                          later(chooseExit);
                      } else if (stage == kWarnedAgain && boxes.IsOpen() && boxes.Titles().size() == 2) {
                          stage = kQuitting;
                          lookAtWarning(*dialog);
                          PostMessage(window.Handle(), WM_CLIENT_QUIT, 0, 0);
                      }
                  }),
              IDOK);
    EXPECT_EQ(menuOpened, std::vector<bool>({true, true, true}));
    EXPECT_TRUE(dialogCentred);
    EXPECT_TRUE(ownerBlocked);
    EXPECT_TRUE(broughtForward);
    EXPECT_EQ(warningsCentred, std::vector<bool>({true, true}));
    EXPECT_EQ(warningsMadeInPlace, std::vector<bool>({true, true}));
    EXPECT_TRUE(runsOnAfterTheWarning);
    EXPECT_EQ(boxes.Titles(), std::vector<std::wstring>({L"Warning", L"Warning"}));
    EXPECT_EQ(boxes.Texts(), std::vector<std::wstring>({row.warning, row.warning}));
    EXPECT_EQ(row.dialog(window), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path() / "set.xml"));
}

INSTANTIATE_TEST_SUITE_P(Dialogs, TrayExitGuardTest, ::testing::ValuesIn(kOpenDialogCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A box is open over the download manager or the settings dialog when "退出" comes:
// the exit's warning waits until that box has been answered, then opens centred on the dialog,
// and the two never stand at once. The updater's quit request then ends the client.
struct BoxBeforeTheWarning {
    const char* name;
    const OpenDialogCase& dialog;
    // Asked for while the dialog is on top, from a call of its own.
    std::function<void(CTavrin_ClientDlg&)> openBox;
    const wchar_t* text;
};

void PrintTo(const BoxBeforeTheWarning& row, std::ostream* out) {
    *out << row.name;
}

const BoxBeforeTheWarning kBoxesBeforeTheWarning[] = {
    {"AFailureBoxOverTheDownloadManager", kOpenDialogCases[0],
     [](CTavrin_ClientDlg& window) { MainWindowFixture::FailByItself(window, 1); },
     L"游戏《game1》下载失败，请稍后重新下载！"},
    {"TheSettingsRangeBox", kOpenDialogCases[1],
     [](CTavrin_ClientDlg& window) {
         GameSetDlg& settings = *window.m_pGameSetDlg;
         settings.ShowTab(nullptr, 2);
         settings.MaxnumEdit().setText(QStringLiteral("11"));
         settings.Save(nullptr, 1);
     },
     L"最大下载个数必须在1到10之间！"},
};

class ExitWarningWaitsTest : public MainWindowExitTest,
                             public ::testing::WithParamInterface<BoxBeforeTheWarning> {};

TEST_P(ExitWarningWaitsTest, ForTheBoxOpenAndOpensAfterIt) {
    AddGames(4, GS_NONE);  // the day's sub-class lists games 1 to 3
    WriteCatalogue();
    const BoxBeforeTheWarning& row = GetParam();
    BoxWatcher boxes;
    CTavrin_ClientDlg window;
    enum Stage { kStarting, kOpening, kAskingTheBox, kExiting, kAnswering, kWarned, kQuitting };
    Stage stage = kStarting;
    bool waitedForTheBox = false;
    bool warningCentred = false;
    const auto later = [&window](std::function<void()> action) { QTimer::singleShot(0, &window, action); };
    EXPECT_EQ(Run(window,
                  [&] {
                      boxes.Look();
                      QDialog* dialog = row.dialog.dialog(window);
                      const bool dialogOnTop = dialog && QApplication::activeModalWidget() == dialog;
                      if (stage == kStarting && window.isVisible()) {
                          stage = kOpening;
                          later([&] { row.dialog.open(window); });
                      } else if (stage == kOpening && dialogOnTop) {
                          stage = kAskingTheBox;
                          later([&] { row.openBox(window); });
                      } else if (stage == kAskingTheBox && boxes.IsOpen()) {
                          stage = kExiting;
                          // What the tray's "退出" posts; then game 4, not on the list, is shown after
                          // the exit, which waits by then.
                          PostMessage(window.Handle(), WM_COMMAND, ID_TRAY_EXIT, 0);
                          PostMessage(window.Handle(), WM_SHOW_GAME, MakeParam(4, 0), 0);
                      } else if (stage == kExiting && window.DetailPanel()->ShownId() == "4") {
                          stage = kAnswering;
                          waitedForTheBox = boxes.IsOpen() && boxes.Texts().size() == 1;
                          boxes.Answer(IDOK);
                      } else if (stage == kAnswering && boxes.IsOpen() && boxes.Texts().size() == 2) {
                          stage = kWarned;
                          const QWidget* box = QApplication::activeModalWidget();
                          warningCentred = dialog && box && CentredOn(*box, *dialog);
                          boxes.Answer(IDOK);
                      } else if (stage == kWarned && dialogOnTop) {
                          stage = kQuitting;
                          PostMessage(window.Handle(), WM_CLIENT_QUIT, 0, 0);
                      }
                  }),
              IDOK);
    EXPECT_TRUE(waitedForTheBox);
    EXPECT_TRUE(warningCentred);
    EXPECT_EQ(boxes.Texts(), (std::vector<std::wstring>{row.text, row.dialog.warning}));
    EXPECT_EQ(boxes.MostOpenAtOnce(), 1);
    EXPECT_EQ(row.dialog.dialog(window), nullptr);
    EXPECT_FALSE(MsgBoxQueue::IsBusy());
}

INSTANTIATE_TEST_SUITE_P(Boxes, ExitWarningWaitsTest, ::testing::ValuesIn(kBoxesBeforeTheWarning),
                         [](const auto& row) { return std::string(row.param.name); });

// The download log cannot be replaced (a folder stands in its place), so the date of game 2,
// downloaded just now, cannot be written: the user is told once, and the box holds neither
// the next tries nor the way out. Mended while the box is open, a later try writes the date
// with no change to bring it; the updater's quit request then ends the box and the client.
TEST_F(MainWindowExitTest, AFailedSaveIsToldOnceAndWrittenWhileTheBoxIsOpen) {
    AddGames(3, GS_NONE);
    WriteCatalogue();
    m_folder.Write("download/2.zip", "PK");
    const std::filesystem::path log = m_folder.Path() / "DownLog.xml";
    std::filesystem::remove(log);
    std::filesystem::create_directory(log);
    const std::string date = "2025-1-2 3:4:5";
    BoxWatcher boxes;
    bool mended = false;
    bool quit = false;
    CTavrin_ClientDlg window;
    QTimer::singleShot(0, [&] {
        theApp.m_gameMap["2"].state = GS_DOWNLOADED;
        theApp.m_gameMap["2"].dawndate = date;
    });
    EXPECT_EQ(Run(window,
                  [&] {
                      boxes.Look();
                      if (!boxes.IsOpen()) return;
                      if (!mended) {
                          mended = true;
                          // A second report while the box is open adds no box.
                          PostMessage(window.Handle(), WM_STATES_UNSAVED, 0, 0);
                          std::filesystem::remove(log);
                      } else if (!quit && SavedGames().at("2").dawndate == date) {
                          quit = true;
                          PostMessage(window.Handle(), WM_CLIENT_QUIT, 0, 0);
                      }
                  }),
              IDOK);
    EXPECT_TRUE(quit);
    EXPECT_EQ(boxes.Texts(), std::vector<std::wstring>{L"无法保存游戏状态，请检查磁盘空间和权限！"});
    EXPECT_EQ(boxes.Titles(), std::vector<std::wstring>{L"Orbelle"});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The states cannot be written on the way out, after the window has ended. A user who chose to
// leave is told in a box, and what was mended meanwhile is written after it, whether the box is
// answered with its button or closed with its ×; a quit request waits for nobody, and one that
// comes while the box is open ends it. Standard error says so each time.
TEST_F(MainWindowExitTest, AnExitSaveThatFailsIsToldAndTriedOnceMoreAfterTheUsersAnswer) {
    enum class Told { Mended, MendedAndClosed, QuitRequest };
    struct Case {
        const char* name;
        bool userLeaves;  // else a quit request ends the window
        Told told;
        int boxes;
        bool written;
    };
    const Case cases[] = {
        {"the user leaves and mends the disk while told", true, Told::Mended, 1, true},
        {"the user leaves, mends the disk and closes the box", true, Told::MendedAndClosed, 1, true},
        {"the user leaves and a quit request comes while told", true, Told::QuitRequest, 1, false},
        {"a quit request", false, Told::QuitRequest, 0, false},
    };
    const std::filesystem::path log = m_folder.Path() / "DownLog.xml";
    const std::string date = "2025-1-2 3:4:5";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theApp.m_gameMap.clear();
        AddGames(3, GS_NONE);
        WriteCatalogue();
        CTavrin_ClientDlg window;
        bool asked = false;
        ASSERT_EQ(Run(window,
                      [&] {
                          if (std::exchange(asked, true)) return;
                          if (c.userLeaves)
                              window.OnExit();
                          else
                              PostMessage(window.Handle(), WM_CLIENT_QUIT, 0, 0);
                      }),
                  IDOK);
        theApp.m_gameMap["2"].state = GS_DOWNLOADED;
        theApp.m_gameMap["2"].dawndate = date;
        std::filesystem::remove(log);
        std::filesystem::create_directory(log);
        BoxWatcher boxes;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            boxes.Look();
            if (!boxes.IsOpen()) return;
            if (c.told == Told::QuitRequest) {
                PostMessage(window.Handle(), WM_CLIENT_QUIT, 0, 0);
                return;
            }
            std::filesystem::remove(log);
            if (c.told == Told::Mended)
                boxes.Answer(IDOK);
            else
                boxes.CloseWithItsLink();
        });
        poll.start();
        QTimer guard;  // only against a hang
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { MsgBoxQueue::EndAll(); });
        guard.start(60000);
        testing::internal::CaptureStderr();
        theApp.SaveStatesOnExit(window);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(guard.isActive()) << "the box was ended by the guard";
        EXPECT_EQ(boxes.Texts(),
                  std::vector<std::wstring>(c.boxes, L"无法保存游戏状态，请检查磁盘空间和权限！"));
        EXPECT_NE(said.find("无法保存游戏状态，请检查磁盘空间和权限！"), std::string::npos) << said;
        EXPECT_EQ(SavedGames().at("2").dawndate == date, c.written);
        std::filesystem::remove_all(log);
    }
}

// A catalogue the loader set aside at this start is told once, by the name it was kept as.
TEST_F(MainWindowExitTest, ACatalogueSetAsideAtStartIsToldOnceByItsName) {
    AddGames(3, GS_NONE);
    theApp.m_setAsideCatalogue = m_folder.Path() / "gamelist.xml.bad-1";
    BoxWatcher boxes(IDOK);
    for (int start = 1; start <= 2; ++start) {
        CTavrin_ClientDlg window;
        GuiTest::WhenReady(
            window,
            [&] {
                return window.isVisible() && !boxes.Texts().empty() && !QApplication::activeModalWidget();
            },
            [&] { PostMessage(window.Handle(), WM_CLIENT_QUIT, 0, 0); });
        EXPECT_EQ(Run(window, [&] { boxes.Look(); }), IDOK);
    }
    EXPECT_EQ(boxes.Texts(), std::vector<std::wstring>{L"游戏列表损坏，另存为 gamelist.xml.bad-1"});
    EXPECT_TRUE(theApp.m_setAsideCatalogue.empty());
}

TEST_F(MainWindowExitTest, TenThousandPausedGamesOverTheLimitGiveOneBox) {
    theApp.m_pSetInfo->maxnum = 5;
    AddGames(10000, GS_PAUSED);
    WriteCatalogue();
    BoxWatcher boxes(IDOK);
    const auto refused = [] {
        return std::count_if(theApp.m_gameMap.begin(), theApp.m_gameMap.end(),
                             [](const auto& entry) { return entry.second.state == GS_NONE; });
    };
    CTavrin_ClientDlg window;
    EXPECT_EQ(Run(window,
                  [&] {
                      boxes.Look();
                      if (refused() == 9995 && !boxes.Titles().empty() && !QApplication::activeModalWidget())
                          window.EndDialog(IDOK);
                  }),
              IDOK);
    EXPECT_EQ(boxes.Titles(), std::vector<std::wstring>{L"Orbelle"});
    const GameMap saved = SavedGames();
    EXPECT_EQ(std::count_if(saved.begin(), saved.end(),
                            [](const auto& entry) { return entry.second.state == GS_NONE; }),
              9995);
}

// The offscreen platform has no tray: the close button ends the client although closing
// hides to the tray by default, and the game that has just finished is on disk.
TEST_F(MainWindowExitTest, CloseWithoutATrayEndsTheClientAndSaves) {
    AddGames(3, GS_NONE);
    WriteCatalogue();
    m_folder.Write("download/2.zip", "PK");
    ASSERT_TRUE(theApp.m_pSetInfo->exit);
    bool closed = false;
    CTavrin_ClientDlg window;
    QTimer::singleShot(0,
                       [&] { PostMessage(window.Handle(), WM_DOWNLOAD_RESULT, MakeParam(2, OP_REMOVE), 0); });
    EXPECT_EQ(Run(window,
                  [&] {
                      if (theApp.m_gameMap.at("2").state != GS_DOWNLOADED || closed) return;
                      closed = true;
                      PostMessage(window.Handle(), WM_CAPTION_BUTTON, MakeParam(CB_CLOSE, 0), 0);
                  }),
              IDOK);
    EXPECT_FALSE(window.isVisible());
    const GameMap saved = SavedGames();
    EXPECT_EQ(saved.at("2").state, GS_DOWNLOADED);
    EXPECT_FALSE(saved.at("2").dawndate.empty());
    EXPECT_EQ(saved.at("2").dawndate, theApp.m_gameMap.at("2").dawndate);
}

TEST_F(MainWindowExitTest, ASingleOrDoubleClickOnTheTrayIconBringsTheWindowBack) {
    AddGames(3, GS_NONE);
    CTavrin_ClientDlg window;
    window.OnInitDialog();
    auto* tray = window.findChild<QSystemTrayIcon*>();
    ASSERT_NE(tray, nullptr);
    for (const auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick}) {
        window.hide();
        emit tray->activated(reason);
        EXPECT_TRUE(window.isVisible()) << reason;
    }
    window.hide();
    emit tray->activated(QSystemTrayIcon::Context);
    EXPECT_FALSE(window.isVisible());
}

// Qt ends the process with exit() when the display connection breaks: the change made just
// before, which no watch has seen yet, is written on the way out. The child process runs this
// test again up to the exit, in the program folder of the parent.
TEST_F(MainWindowExitTest, AnExitOfTheProcessWritesTheLastChangesFirst) {
    AddGames(3, GS_NONE);
    WriteCatalogue();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("ORBELLE_EXIT_TEST_FOLDER", m_folder.Path().c_str(), 0);  // the child keeps the parent's
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);                     // the child ends with its windows alive
    EXPECT_EXIT(
        {
            theApp.m_strProgramFolder =
                TextCodec::Utf8ToWide(std::string(std::getenv("ORBELLE_EXIT_TEST_FOLDER")) + "/");
            CTavrin_ClientDlg window;
            window.OnInitDialog();
            theApp.m_gameMap["2"].state = GS_TRASH;
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
    unsetenv("ORBELLE_EXIT_TEST_FOLDER");
    EXPECT_EQ(SavedGames().at("2").state, GS_TRASH);
}

// "彻底删除" in the trash takes the game out and asks for its files to be deleted. When its
// folder cannot go to the desktop trash, the files stay, and so does the game in the trash: also
// when the client is asked to quit before the answer has come.
TEST_F(MainWindowExitTest, AFailedDeletionPutsTheGameBackInTheTrash) {
    for (const bool quitAtOnce : {false, true}) {
        SCOPED_TRACE(quitAtOnce ? "quit right after asking" : "answered while running");
        theApp.m_gameMap.clear();
        AddGames(3, GS_NONE);
        theApp.m_gameMap["3"].state = GS_TRASH;
        WriteCatalogue();
        m_folder.Write("download/3.zip", "PK");
        m_folder.Write("game/3/index.dat", "[config]\nfile=play.html\n");
        // No trash can be made below a file.
        const char* dataHome = std::getenv("XDG_DATA_HOME");
        const std::optional<std::string> oldDataHome =
            dataHome ? std::optional<std::string>(dataHome) : std::nullopt;
        setenv("XDG_DATA_HOME", (m_folder.Write("not-a-folder", "") / "data").c_str(), 1);
        BoxWatcher boxes(IDOK);
        CTavrin_ClientDlg window;
        QTimer::singleShot(0, [&] {
            theApp.m_gameMap["3"].state = GS_NONE;
            PostMessage(window.Handle(), WM_LOCAL_GAME_ACTION, MakeParam(3, LA_DELETE), 0);
            PostMessage(window.Handle(), WM_LOCAL_GAME_ACTION, MakeParam(0, LA_LISTS_CHANGED), 0);
            if (quitAtOnce) PostMessage(window.Handle(), WM_CLIENT_QUIT, 0, 0);
        });
        EXPECT_EQ(Run(window,
                      [&] {
                          boxes.Look();
                          if (!boxes.Titles().empty() && !QApplication::activeModalWidget())
                              window.EndDialog(IDOK);
                      }),
                  IDOK);
        if (oldDataHome)
            setenv("XDG_DATA_HOME", oldDataHome->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(boxes.Titles(), quitAtOnce ? std::vector<std::wstring>{} : std::vector<std::wstring>{L"Orbelle"});
        EXPECT_EQ(theApp.m_gameMap.at("3").state, GS_TRASH);
        EXPECT_TRUE(std::filesystem::exists(m_folder.Path() / "game/3/index.dat"));
        EXPECT_EQ(SavedGames().at("3").state, GS_TRASH);
    }
}

}  // namespace
