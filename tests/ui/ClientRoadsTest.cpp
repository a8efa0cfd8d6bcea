// The roads a user takes through the real main window: the real loader, download engine and
// unzip thread against the demo content server, driven by clicks on the windows' links.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <set>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>

#include "ClientSkinFixture.h"
#include "DownloadManagerFixture.h"
#include "GuiTest.h"
#include "TempFolder.h"
#include "TestContentServer.h"
#include "ZipWriter.h"
#include "client/core/ContentServer.h"
#include "client/core/DownloadMessages.h"
#include "client/ui/CTavrin_ClientApp.h"
#include "client/ui/CTavrin_ClientDlg.h"
#include "client/ui/CheckDetialDlg.h"
#include "client/ui/DownedDlg.h"
#include "client/ui/DowningDlg.h"
#include "client/ui/DowningList.h"
#include "client/ui/GameDetailPanel.h"
#include "client/ui/GameSetDlg.h"
#include "client/ui/ListDlg.h"
#include "client/ui/LoadingDlg.h"
#include "client/ui/MainWindowMessages.h"
#include "client/ui/MsgBox.h"
#include "client/ui/SubClassBar.h"
#include "client/ui/TopBar.h"
#include "markup/MarkupText.h"
#include "net/DownloadMarker.h"
#include "net/HttpParsing.h"
#include "net/HttpText.h"
#include "platform/DialogResult.h"
#include "platform/Files.h"
#include "platform/TextEncoding.h"

namespace {

using ClientSkinFixture::ShownText;

// Downloads go through the content server's slow location, so they last a few seconds.
constexpr int kPackBytes = 1 << 20;
constexpr std::chrono::seconds kDownloadDeadline{90};  // a deadline only: downloads take a few seconds

void Click(const MarkupText& text) {
    ASSERT_TRUE(GuiTest::ClickText(text)) << "the text was never drawn";
}

// Answers every message box with its first button and keeps what each one said.
class BoxRecorder {
  public:
    BoxRecorder() {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = dynamic_cast<MsgBox*>(QApplication::activeModalWidget());
            if (!box) return;
            m_timer.stop();
            // What it says is what it draws.
            GuiTest::PumpUntil([&] { return !ShownTexts(*box).empty(); });
            m_said.push_back(box->windowTitle().toStdWString() + L":" + ShownTexts(*box));
            box->done(IDOK);
            m_timer.start();
        });
        m_timer.start();
    }
    const std::vector<std::wstring>& Said() const { return m_said; }

  private:
    QTimer m_timer;
    std::vector<std::wstring> m_said;
};

// Runs the body inside the modal loop of the first dialog of the type that opens.
template <class Dialog>
class WhenOpen {
  public:
    explicit WhenOpen(std::function<void(Dialog&)> body) : m_body(std::move(body)) {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            m_timer.stop();
            dialog->repaint();
            m_body(*dialog);
            m_done = true;
        });
        m_timer.start();
    }
    bool Done() const { return m_done; }

  private:
    std::function<void(Dialog&)> m_body;
    QTimer m_timer;
    bool m_done = false;
};

std::string Id(int id) {
    return std::to_string(id);
}

class ClientRoadsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ClientSkinFixture::EnsureSkin(); }

    void SetUp() override {
        ClientSkinFixture::UseRuntimeFolder(m_runtime.Path());
        theApp.m_strProgramFolder = m_folder.WideFolder();
        theApp.m_pSetInfo = std::make_unique<SetInfo>();
        theApp.m_gameMap.clear();
        theApp.m_classMap.clear();
        // The starting catalogue as the build makes it, then the real loader with the day's sync.
        std::filesystem::copy_file(TestContentServer::Root().parent_path() / "starting-gamelist.xml",
                                   m_folder.Path() / "gamelist.xml");
        m_previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(m_folder.Path());
        ContentServer::SetBaseAddress(TestContentServer::Url());
        {
            LoadingDlg splash;
            splash.exec();
        }
        ASSERT_GT(theApp.m_gameMap.size(), 100u);
        ContentServer::SetBaseAddress(TestContentServer::Url("slow/"));
        ChooseSubClass();
    }

    void TearDown() override { std::filesystem::current_path(m_previousFolder); }

    // The first class shown after the day's, and its last sub-class, so choosing it takes a click.
    void ChooseSubClass() {
        for (const auto& [key, info] : theApp.m_classMap) {
            if (key == "99" || info.subClassMap.size() < 2) continue;
            m_classId = std::stoi(key);
            m_subClassId = std::stoi(info.subClassMap.rbegin()->first);
            return;
        }
        FAIL() << "no class with two sub-classes";
    }
    SubClassInfo& FixtureSubClass() const {
        return theApp.m_classMap.at(Id(m_classId)).subClassMap.at(Id(m_subClassId));
    }

    // A game of the test's own in the chosen sub-class, with its archive on the content server:
    // a start file that writes "ran.txt" into the game's folder, and a pack of kPackBytes.
    GameInfo& AddFixtureGame(int id, const std::string& sizeText = "1M") {
        std::mt19937 random(static_cast<unsigned>(id));
        ZipWriter::Entry pack;
        pack.name = "data/pack.bin";
        pack.stored = true;
        pack.data.resize(kPackBytes);
        for (char& byte : pack.data) byte = static_cast<char>(random());
        ZipWriter archive;
        archive.Add("index.dat", "[config]\r\nfile=run.sh\r\n")
            .Add(UnixEntry("run.sh", "#!/bin/sh\necho started > ran.txt\n", 0100755))
            .Add(pack);
        const std::filesystem::path target =
            TestContentServer::Root() / "download" / Id(id / 1000) / (Id(id) + ".zip");
        std::filesystem::create_directories(target.parent_path());
        const std::filesystem::path part = target.string() + ".part";
        archive.Write(part);
        std::filesystem::rename(part, target);

        GameInfo game;
        game.id = Id(id);
        game.name = WideToLocal(L"测试游戏" + std::to_wstring(id));
        game.srcname = "Fixture";
        game.sizetext = sizeText;
        game.cominfo5 = WideToLocal(L"测试");
        game.language = WideToLocal(L"中文");
        FixtureSubClass().gameNameMap[game.id] = game.name;
        m_fixtureGames.insert(game.id);
        return theApp.m_gameMap[game.id] = game;
    }

    // Opens the window, waits for the day's class, then clicks the chosen class and sub-class.
    void OpenOnTheSubClass(CTavrin_ClientDlg& window) {
        window.OnInitDialog();
        ASSERT_TRUE(GuiTest::PumpUntil([&] { return window.SubClassId() != 0; }));
        window.repaint();
        Click(*window.Bar()->ClassButtons().at(m_classId).text);
        ASSERT_TRUE(
            GuiTest::PumpUntil([&] { return window.ClassId() == m_classId && window.SubClassId() != 0; }));
        window.repaint();
        Click(*window.SubClassBarOf(m_classId)->Buttons().at(m_subClassId).text);
        ASSERT_TRUE(GuiTest::PumpUntil([&] { return window.SubClassId() == m_subClassId; }));
        // The sub-class's list follows by a message of its own: until then the class's first
        // sub-class is shown. Its fixture games are in it once it is there.
        ASSERT_TRUE(GuiTest::PumpUntil([&] {
            for (const std::string& id : m_fixtureGames)
                if (!window.List()->IsListed(id)) return false;
            return window.List()->GameCount() > 0;
        }));
    }

    static const ListCell* CellOf(const CTavrin_ClientDlg& window, int id) {
        for (const auto& [page, cells] : window.List()->Pages())
            for (const auto& [index, cell] : cells)
                if (cell.id == Id(id) && cell.created) return &cell;
        return nullptr;
    }

    // Clicks the game's cell and waits until the detail panel shows it.
    static void ShowInDetail(CTavrin_ClientDlg& window, int id) {
        ASSERT_TRUE(GuiTest::PumpUntil([&] { return CellOf(window, id) != nullptr; }))
            << "game " << id << " not listed";
        window.repaint();
        Click(*CellOf(window, id)->frameButton);
        ASSERT_TRUE(GuiTest::PumpUntil([&] { return window.DetailPanel()->ShownId() == Id(id); }));
        window.repaint();
    }

    static int State(int id) { return theApp.m_gameMap.at(Id(id)).state; }

    static std::wstring Shown(const MarkupText& text) { return ShownText(text); }
    static std::wstring Tab(const CTavrin_ClientDlg& window, int tab) {
        return ButtonText(window.Bar()->Tab(tab));
    }

    static std::string Render(QWidget& window, const std::string& name) {
        const QSize screen = QGuiApplication::primaryScreen()->size();
        const std::string sized =
            name + "_" + std::to_string(screen.width()) + "x" + std::to_string(screen.height());
        ClientSkinFixture::Render(window, "roads_" + sized);
        return sized;
    }

    TempFolder m_runtime;
    TempFolder m_folder;
    std::filesystem::path m_previousFolder;
    int m_classId = 0;
    int m_subClassId = 0;
    std::set<std::string> m_fixtureGames;
};

// Online list, detail panel, download with its progress everywhere, the download manager,
// the local list, starting the game, the trash and back.
TEST_F(ClientRoadsTest, AGameGoesFromTheOnlineListThroughItsDownloadToTheLocalListItsStartAndTheTrash) {
    const int id = 4001;
    AddFixtureGame(id);
    BoxRecorder boxes;
    CTavrin_ClientDlg window;
    OpenOnTheSubClass(window);
    ASSERT_TRUE(window.List()->IsListed(Id(id)));
    ShowInDetail(window, id);
    EXPECT_EQ(ButtonText(window.DetailPanel()->ActionButton()), L"开始下载");

    // "开始下载": progress in the detail panel, the count and speed in the top bar.
    Click(window.DetailPanel()->ActionButton());
    ASSERT_TRUE(GuiTest::PumpUntil(
        [&] {
            const GameDetailPanel& panel = *window.DetailPanel();
            return panel.ProgressShown() && panel.Percent() > 0 && panel.Percent() < 100;
        },
        kDownloadDeadline));
    EXPECT_EQ(State(id), GS_DOWNLOADING);
    EXPECT_FALSE(window.DetailPanel()->ActionButton().IsVisible());
    ASSERT_TRUE(GuiTest::PumpUntil(
        [&] { return Shown(window.Bar()->Text(TopBar::kCount)).starts_with(L"1个"); }, kDownloadDeadline));
    ASSERT_TRUE(GuiTest::PumpUntil(
        [&] { return Shown(window.Bar()->Text(TopBar::kSpeedText)) != L"速度：0Kb/s"; }, kDownloadDeadline))
        << Shown(window.Bar()->Text(TopBar::kSpeedText));
    Render(window, "main_window_downloading");

    // The download manager, opened from the top bar, shows the row and then the finished game.
    WhenOpen<CheckDetialDlg> manager([&](CheckDetialDlg& dialog) {
        ASSERT_TRUE(GuiTest::PumpUntil([&] { return dialog.DowningPane().RowList().Rows().contains(id); },
                                       kDownloadDeadline));
        EXPECT_TRUE(GuiTest::PumpUntil([&] { return ShownText(*dialog.PaneLabel(0)) == L"正在下载(1)"; }));
        Render(dialog, "download_manager_downloading");
        ASSERT_TRUE(GuiTest::PumpUntil([&] { return State(id) == GS_DOWNLOADED; }, kDownloadDeadline));
        ASSERT_TRUE(GuiTest::PumpUntil([&] { return dialog.DowningPane().RowList().Rows().empty(); }));
        ASSERT_TRUE(GuiTest::PumpUntil([&] { return dialog.DownedPane().ItemCount() == 1; }));
        EXPECT_EQ(dialog.DownedPane().Pages().at(1).at(0).id, id);
        EXPECT_TRUE(GuiTest::PumpUntil([&] { return ShownText(*dialog.PaneLabel(1)) == L"已下载(1)"; }));
        Click(*dialog.PaneLabel(1));
        EXPECT_EQ(dialog.ShownPane(), 2);
        Render(dialog, "download_manager_downloaded");
        dialog.SetPane(nullptr, 0);
    });
    Click(window.Bar()->Text(TopBar::kManagerLink));
    ASSERT_TRUE(
        GuiTest::PumpUntil([&] { return manager.Done() && !window.m_pDownloadManager; }, kDownloadDeadline));

    // The game left the online list and joined the local one.
    EXPECT_TRUE(GuiTest::PumpUntil([&] { return !window.List()->IsListed(Id(id)); }));
    EXPECT_FALSE(theApp.m_gameMap.at(Id(id)).dawndate.empty());
    EXPECT_EQ(Tab(window, TopBar::kLocalTab), L"本地游戏(1)");
    EXPECT_TRUE(std::filesystem::exists(m_folder.Path() / "game" / Id(id) / "run.sh"));
    window.repaint();
    Click(window.Bar()->Tab(TopBar::kLocalTab));
    ASSERT_TRUE(
        GuiTest::PumpUntil([&] { return !window.IsOnlineList() && window.List()->IsListed(Id(id)); }));

    // "打开游戏" starts it: its start file leaves its mark in the game's folder.
    ShowInDetail(window, id);
    EXPECT_EQ(ButtonText(window.DetailPanel()->ActionButton()), L"打开游戏");
    Click(window.DetailPanel()->ActionButton());
    const std::filesystem::path marker = m_folder.Path() / "game" / Id(id) / "ran.txt";
    EXPECT_TRUE(GuiTest::PumpUntil([&] { return std::filesystem::exists(marker); }, kDownloadDeadline));
    EXPECT_TRUE(
        GuiTest::PumpUntil([&] { return ButtonText(window.DetailPanel()->ActionButton()) == L"打开游戏"; }));
    Render(window, "main_window_local_list");

    // Ticked and "删除已选": to the trash; "还原" in the trash pane brings it back.
    window.repaint();
    Click(*CellOf(window, id)->captionText);
    Click(window.List()->HeaderButton());
    ASSERT_TRUE(
        GuiTest::PumpUntil([&] { return State(id) == GS_TRASH && !window.List()->IsListed(Id(id)); }));
    EXPECT_TRUE(GuiTest::PumpUntil([&] { return Tab(window, TopBar::kLocalTab) == L"本地游戏(0)"; }));
    WhenOpen<CheckDetialDlg> trash([&](CheckDetialDlg& dialog) {
        Click(*dialog.PaneLabel(2));
        ASSERT_EQ(dialog.ShownPane(), 3);
        ASSERT_EQ(dialog.TrashPane().ItemCount(), 1);
        dialog.TrashPane().repaint();
        Render(dialog, "download_manager_trash");
        Click(*dialog.TrashPane().Pages().at(1).at(0).actionButton);
        EXPECT_EQ(State(id), GS_DOWNLOADED);
        EXPECT_EQ(dialog.TrashPane().ItemCount(), 0);
        EXPECT_TRUE(GuiTest::PumpUntil([&] { return dialog.DownedPane().ItemCount() == 1; }));
        EXPECT_TRUE(GuiTest::PumpUntil([&] { return ShownText(*dialog.PaneLabel(2)) == L"垃圾箱(0)"; }));
        dialog.SetPane(nullptr, 0);
    });
    Click(window.Bar()->Text(TopBar::kManagerLink));
    ASSERT_TRUE(GuiTest::PumpUntil([&] { return trash.Done() && !window.m_pDownloadManager; }));
    EXPECT_TRUE(GuiTest::PumpUntil([&] { return window.List()->IsListed(Id(id)); }));
    EXPECT_EQ(Tab(window, TopBar::kLocalTab), L"本地游戏(1)");
    EXPECT_TRUE(boxes.Said().empty()) << boxes.Said().front().size();
}

// The row buttons of the downloading pane: pause holds the download, continue takes it up
// again, stop cancels it and the game is a plain online game once more.
TEST_F(ClientRoadsTest, TheDownloadingPanePausesContinuesAndCancels) {
    const int id = 4011;
    AddFixtureGame(id);
    CTavrin_ClientDlg window;
    OpenOnTheSubClass(window);
    ShowInDetail(window, id);
    Click(window.DetailPanel()->ActionButton());
    ASSERT_TRUE(GuiTest::PumpUntil([&] { return State(id) == GS_DOWNLOADING; }, kDownloadDeadline));

    WhenOpen<CheckDetialDlg> manager([&](CheckDetialDlg& dialog) {
        const DowningList& rows = dialog.DowningPane().RowList();
        ASSERT_TRUE(GuiTest::PumpUntil([&] { return rows.Rows().contains(id); }, kDownloadDeadline));
        Click(*rows.Rows().at(id).pauseButton);
        ASSERT_TRUE(GuiTest::PumpUntil([&] { return State(id) == GS_PAUSED && rows.Rows().at(id).paused; },
                                       kDownloadDeadline));
        EXPECT_TRUE(rows.Rows().at(id).continueButton->IsVisible());
        EXPECT_FALSE(rows.Rows().at(id).pauseButton->IsVisible());
        EXPECT_EQ(ShownText(*rows.Rows().at(id).speedText), L"0KB/s");
        Render(dialog, "download_manager_paused");

        Click(*rows.Rows().at(id).continueButton);
        ASSERT_TRUE(GuiTest::PumpUntil(
            [&] { return State(id) == GS_DOWNLOADING && !rows.Rows().at(id).paused; }, kDownloadDeadline));
        EXPECT_TRUE(rows.Rows().at(id).pauseButton->IsVisible());

        Click(*rows.Rows().at(id).stopButton);
        ASSERT_TRUE(GuiTest::PumpUntil([&] { return !rows.Rows().contains(id); }, kDownloadDeadline));
        EXPECT_EQ(State(id), GS_NONE);
        EXPECT_TRUE(GuiTest::PumpUntil([&] { return ShownText(*dialog.PaneLabel(0)) == L"正在下载(0)"; }));
        dialog.SetPane(nullptr, 0);
    });
    Click(window.Bar()->Text(TopBar::kManagerLink));
    ASSERT_TRUE(
        GuiTest::PumpUntil([&] { return manager.Done() && !window.m_pDownloadManager; }, kDownloadDeadline));
    EXPECT_TRUE(GuiTest::PumpUntil([&] { return window.List()->IsListed(Id(id)); }));
    EXPECT_EQ(ButtonText(window.DetailPanel()->ActionButton()), L"开始下载");
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path() / "game" / Id(id)));
}

// A download paused in an earlier run shows the part on disk as soon as the client has started,
// and continues from there: a part of the archive is fetched on, a whole one (its unpacking was
// cut) is unpacked.
TEST_F(ClientRoadsTest, APausedDownloadShowsItsPartOnDiskFromTheStart) {
    for (const int percent : {41, 100}) {
        SCOPED_TRACE(percent);
        const int id = percent == 100 ? 4062 : 4061;
        AddFixtureGame(id).state = GS_PAUSED;
        // That part of the archive, beside the marker that names the server's version of it.
        const std::string file = "download/4/" + Id(id) + ".zip";
        const std::string remote = *Files::ReadWholeFile(TestContentServer::Root() / file);
        const size_t part = (remote.size() * percent + 99) / 100;
        const std::filesystem::path archive =
            m_folder.Write("download/" + Id(id) + ".zip", remote.substr(0, part));
        const std::string validator =
            ParseValidator(HttpText().Head(TestContentServer::Url(file + "?probe")));
        ASSERT_TRUE(WriteVersionMarker(MarkerPath(archive.string()), validator,
                                       static_cast<std::int64_t>(remote.size())));

        CTavrin_ClientDlg window;
        OpenOnTheSubClass(window);
        WhenOpen<CheckDetialDlg> manager([&](CheckDetialDlg& dialog) {
            const DowningList& rows = dialog.DowningPane().RowList();
            ASSERT_TRUE(GuiTest::PumpUntil([&] { return rows.Rows().contains(id); }, kDownloadDeadline));
            EXPECT_TRUE(rows.Rows().at(id).paused);
            EXPECT_EQ(ShownText(*rows.Rows().at(id).percentText), std::to_wstring(percent) + L"%");
            EXPECT_EQ(rows.Rows().at(id).percent, percent);
            dialog.repaint();
            Render(dialog, "download_manager_paused_at_start_" + std::to_string(percent));

            Click(*rows.Rows().at(id).continueButton);
            if (percent == 100) {
                ASSERT_TRUE(
                    GuiTest::PumpUntil([&] { return State(id) == GS_DOWNLOADED; }, kDownloadDeadline));
                EXPECT_TRUE(std::filesystem::exists(m_folder.Path() / "game" / Id(id) / "index.dat"));
            } else {
                ASSERT_TRUE(
                    GuiTest::PumpUntil([&] { return State(id) == GS_DOWNLOADING; }, kDownloadDeadline));
                int lowest = 100;
                ASSERT_TRUE(GuiTest::PumpUntil(
                    [&] {
                        lowest = std::min(lowest, rows.Rows().at(id).percent);
                        return rows.Rows().at(id).percent > percent;
                    },
                    kDownloadDeadline));
                EXPECT_EQ(lowest, percent);
                Click(*rows.Rows().at(id).stopButton);
            }
            ASSERT_TRUE(GuiTest::PumpUntil([&] { return !rows.Rows().contains(id); }, kDownloadDeadline));
            dialog.SetPane(nullptr, 0);
        });
        Click(window.Bar()->Text(TopBar::kManagerLink));
        ASSERT_TRUE(GuiTest::PumpUntil([&] { return manager.Done() && !window.m_pDownloadManager; },
                                       kDownloadDeadline));
    }
}

// "开始下载" while maxnum downloads run, and for a game larger than the free space: the
// engine refuses, the user is told, and the game stays as it was.
TEST_F(ClientRoadsTest, DownloadsOverTheLimitOrLargerThanTheDiskAreRefusedWithABox) {
    theApp.m_pSetInfo->maxnum = 1;
    const int running = 4021, waiting = 4022, huge = 4023;
    AddFixtureGame(running);
    AddFixtureGame(waiting);
    AddFixtureGame(huge, "99999999M");  // some 95 TB
    BoxRecorder boxes;
    CTavrin_ClientDlg window;
    OpenOnTheSubClass(window);
    ShowInDetail(window, running);
    Click(window.DetailPanel()->ActionButton());
    ASSERT_TRUE(GuiTest::PumpUntil([&] { return State(running) == GS_DOWNLOADING; }, kDownloadDeadline));

    ShowInDetail(window, waiting);
    Click(window.DetailPanel()->ActionButton());
    ASSERT_TRUE(GuiTest::PumpUntil([&] { return boxes.Said().size() == 1; }));
    EXPECT_NE(boxes.Said()[0].find(L"下载个数达到最大！"), std::wstring::npos) << boxes.Said()[0];
    EXPECT_EQ(State(waiting), GS_NONE);

    theApp.m_pSetInfo->maxnum = 5;
    ShowInDetail(window, huge);
    Click(window.DetailPanel()->ActionButton());
    ASSERT_TRUE(GuiTest::PumpUntil([&] { return boxes.Said().size() == 2; }));
    EXPECT_NE(boxes.Said()[1].find(L"磁盘空间不足，请清理磁盘！"), std::wstring::npos) << boxes.Said()[1];
    EXPECT_EQ(State(huge), GS_NONE);
    EXPECT_EQ(ButtonText(window.DetailPanel()->ActionButton()), L"开始下载");
    for (const std::wstring& said : boxes.Said()) EXPECT_EQ(said.rfind(L"Orbelle", 0), 0u) << said;
}

// A search through the window's box and its button lists every online game whose name or
// second name holds the text, and the tab says how many.
TEST_F(ClientRoadsTest, SearchListsTheGamesFoundAndTheTabCountsThem) {
    AddFixtureGame(4031);
    CTavrin_ClientDlg window;
    OpenOnTheSubClass(window);
    const std::wstring text = L"测试游戏";
    int expected = 0;
    for (const auto& [key, game] : theApp.m_gameMap)
        if (game.state != GS_DOWNLOADED && game.state != GS_TRASH &&
            (LocalToWide(game.name).find(text) != std::wstring::npos ||
             LocalToWide(game.srcname).find(text) != std::wstring::npos))
            ++expected;
    ASSERT_GE(expected, 1);

    window.SearchEdit()->setText(QString::fromStdWString(text));
    const QRect search(window.width() - 306 + 255, 82 + 15, 40, 24);  // the search button's face
    GuiTest::Click(window, search.center());
    ASSERT_TRUE(GuiTest::PumpUntil([&] { return window.List()->GameCount() == expected; }));
    EXPECT_TRUE(window.List()->IsListed("4031"));
    EXPECT_EQ(Tab(window, TopBar::kOnlineTab), L"在线游戏搜索(" + std::to_wstring(expected) + L")");
    Render(window, "main_window_search");

    // Enter in the box runs the same search; a text found nowhere lists nothing.
    window.SearchEdit()->setText(QStringLiteral("找不到的游戏名字"));
    GuiTest::Key(*window.SearchEdit(), Qt::Key_Return);
    ASSERT_TRUE(GuiTest::PumpUntil([&] { return window.List()->GameCount() == 0; }));
    EXPECT_EQ(Tab(window, TopBar::kOnlineTab), L"在线游戏搜索(0)");
}

// The pixels of a row that a render holds in colours other than the empty bar's, from x on.
int FilledWidth(const QImage& render, const QImage& empty, QPoint from, int most) {
    int width = 0;
    while (width <= most && render.pixel(from + QPoint(width, 0)) != empty.pixel(from + QPoint(width, 0)))
        ++width;
    return width;
}

// The bars of the detail panel and of a downloading row fill 94 pixels at 100 percent, 47 at
// 50 and none at 0, as the renders show.
TEST_F(ClientRoadsTest, ProgressBarsFillTheirShareOfTheirWidthInARender) {
    const int id = 4041;
    AddFixtureGame(id);
    CTavrin_ClientDlg window;
    OpenOnTheSubClass(window);
    ShowInDetail(window, id);
    const int percents[] = {0, 50, 100};
    const int widths[] = {0, 47, 94};
    auto report = [&](WindowHandle to, int percent) {
        PostMessage(to, WM_GAME_PROGRESS, MakeParam(id, 0), static_cast<LPARAM>(MakeParam(percent, 0)));
    };

    const GameDetailPanel& panel = *window.DetailPanel();
    const QPoint detailFill(panel.Area().x() + panel.Area().width() - 115 + 3,
                            panel.Area().y() + panel.Area().height() - 44 + 5);
    const QImage before = window.grab().toImage();
    std::vector<QImage> detail;
    for (int percent : percents) {
        report(window.Handle(), percent);
        ASSERT_TRUE(GuiTest::PumpUntil([&] { return panel.ProgressShown() && panel.Percent() == percent; }));
        detail.push_back(window.grab().toImage());
    }
    Render(window, "main_window_progress_full");

    // A downloading row, in a download manager of its own.
    theApp.m_gameMap.at(Id(id)).state = GS_DOWNLOADING;
    CheckDetialDlg manager(window.Handle());
    manager.show();
    const DowningList& rows = manager.DowningPane().RowList();
    std::vector<QImage> row;
    for (int percent : percents) {
        report(manager.Handle(), percent);
        ASSERT_TRUE(GuiTest::PumpUntil(
            [&] { return rows.Rows().contains(id) && rows.Rows().at(id).percent == percent; }));
        GuiTest::Pump();
        row.push_back(manager.grab().toImage());
    }
    const QRect place = rows.Rows().at(id).rect;
    const QPoint rowFill = QPoint(117, 25) + QPoint(place.left() + 223, place.top() + 7);
    for (size_t k = 0; k < std::size(percents); ++k) {
        EXPECT_EQ(FilledWidth(detail[k], detail[0], detailFill, 100), widths[k])
            << percents[k] << "% in the panel";
        EXPECT_EQ(FilledWidth(row[k], row[0], rowFill, 100), widths[k]) << percents[k] << "% in the row";
    }
    // At 0 percent the empty bar stands where the button stood.
    EXPECT_NE(before.pixel(detailFill + QPoint(47, 0)), detail[0].pixel(detailFill + QPoint(47, 0)));
}

// Every window, at the window's smallest size and maximized on the screen it runs on.
TEST_F(ClientRoadsTest, RendersEveryWindowAtItsSizeAndMaximized) {
    AddFixtureGame(4051);
    CTavrin_ClientDlg window;
    OpenOnTheSubClass(window);
    ShowInDetail(window, 4051);
    Render(window, "main_window");
    window.repaint();
    Click(window.Bar()->Text(TopBar::kMaximize));
    ASSERT_TRUE(GuiTest::PumpUntil([&] { return window.IsMaximized(); }));
    GuiTest::Pump();
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    // A screen smaller than the window's smallest size leaves it at that size.
    const bool fits = screen.width() >= 970 && screen.height() >= 630;
    EXPECT_EQ(window.size(), fits ? screen : QSize(970, 630));
    Render(window, "main_window_maximized");
    // Hover faces: the list pane's "下载已选" and "后页" (its face at the bar's right end).
    QWidget& list = *window.List()->HeaderButton().CurrentPlacement().window;
    const QPoint header = window.List()->HeaderButton().WindowRect().center();
    const QPoint next(list.width() - 51 + 25, list.height() - 23 + 11);
    for (const auto& [point, name] :
         {std::pair{header, "main_window_hover_header"}, {next, "main_window_hover_next"}}) {
        window.repaint();
        GuiTest::Move(list, point);
        GuiTest::Pump();
        Render(window, name);
    }
    GuiTest::Move(list, {5, 5});

    WhenOpen<CheckDetialDlg> manager([&](CheckDetialDlg& dialog) {
        for (int pane : {0, 1, 2}) {
            Click(*dialog.PaneLabel(pane));
            GuiTest::Pump();
            Render(dialog, "download_manager_pane_" + std::to_string(pane + 1));
        }
        dialog.SetPane(nullptr, 0);
    });
    window.repaint();
    Click(window.Bar()->Text(TopBar::kManagerLink));
    ASSERT_TRUE(GuiTest::PumpUntil([&] { return manager.Done() && !window.m_pDownloadManager; }));

    WhenOpen<GameSetDlg> settings([&](GameSetDlg& dialog) {
        for (int tab : {1, 2, 3}) {
            dialog.ShowTab(nullptr, tab);
            GuiTest::Pump();
            Render(dialog, "settings_tab_" + std::to_string(tab));
        }
        dialog.ShowTab(nullptr, 0);
    });
    window.OnToolbarClick(nullptr, 1);
    ASSERT_TRUE(settings.Done());

    WhenOpen<MsgBox> box([&](MsgBox& shown) {
        GuiTest::PumpUntil([&] { return !ShownTexts(shown).empty(); });
        EXPECT_NE(ShownTexts(shown).find(L"请输入搜索关键词！"), std::wstring::npos);
        Render(shown, "message_box");
        shown.done(IDOK);
    });
    window.SearchEdit()->clear();
    GuiTest::Key(*window.SearchEdit(), Qt::Key_Return);  // the empty search's warning box
    ASSERT_TRUE(GuiTest::PumpUntil([&] { return box.Done(); }));
}

}  // namespace
