// The progress window and the whole hand-over with a stand-in client.
#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

#include "Eventually.h"
#include "ScriptedHttpServer.h"
#include "StandInLog.h"
#include "TempFolder.h"
#include "UpdateListFixture.h"
#include "platform/Files.h"
#include "platform/Processes.h"
#include "platform/TextCodec.h"
#include "updater/core/CNovaliftApp.h"
#include "updater/core/UpdateMessages.h"
#include "updater/ui/CNovaliftDlg.h"
#include "updater/ui/RecoveryFailure.h"

namespace {

class NovaliftDlgTest : public ::testing::Test {
  protected:
    NovaliftDlgTest()
        : server([this](const HttpRequest& request) {
              if (request.target == "/update/XMLUpdate.xml") {
                  HttpReply reply = HttpReply::Status(200, "OK", list);
                  reply.headers.emplace_back("Content-Type", "text/xml");
                  return reply;
              }
              if (request.target == "/files/data.txt") return HttpReply::ForFile(request, "new data");
              if (request.target == "/files/client") return HttpReply::ForFile(request, clientBytes);
              return HttpReply::Status(404, "Not Found");
          }) {}

    ~NovaliftDlgTest() override {
        for (pid_t pid : Processes::FindByImage(folder.Path() / "Tavrin_Client")) Processes::Kill(pid);
    }

    // A title of its own: ctest runs tests side by side in one runtime folder.
    static std::string Title() {
        return std::string("Orbelle-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }

    void WriteConfig() {
        folder.Write("XMLUpdateLocal.xml", "<root><update><fileurl>" + server.Url("update/XMLUpdate.xml") +
                                               "</fileurl><windowname>" + Title() +
                                               "</windowname><mwindowname></mwindowname>"
                                               "<exename>TAVRIN_client</exename></update></root>");
    }

    // Pumps events until the condition holds or a generous limit passes.
    static bool PumpUntil(const std::function<bool()>& condition) {
        return Eventually::HoldsWhilePumping(condition);
    }
    std::string Log() const { return StandInLog(folder.Path()); }

    // A program folder with a running stand-in client that obeys or stays.
    void StartStandIn(const char* mode) {
        std::filesystem::copy_file(STANDIN_CLIENT_PATH, folder.Path() / "Tavrin_Client");
        folder.Write("standin-mode", mode);
        folder.Write("standin-title", Title());
        folder.Write("data.txt", "old data");
        list = UpdateListXml({{"data.txt", server.Url("files/data.txt"), Md5Of("new data"), "8"}});
        WriteConfig();
        EXPECT_TRUE(Processes::StartDetached(folder.Path() / "Tavrin_Client", {}, folder.Path()));
        EXPECT_TRUE(PumpUntil([&] { return Log().find("listening") != std::string::npos; })) << Log();
    }

    // Answers each system box as it opens; what the boxes said, as "title: text", in order.
    class BoxAnswers {
      public:
        BoxAnswers() {
            QObject::connect(&m_timer, &QTimer::timeout, [this] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    m_said.push_back(box->windowTitle() + ": " + box->text());
                    box->accept();
                }
            });
            m_timer.start(20);
        }
        const QStringList& Said() const { return m_said; }

      private:
        QTimer m_timer;
        QStringList m_said;
    };

    // Runs the progress window to its end, answering the success box; true when that was shown.
    static bool RunWindow(const CNovaliftApp& app) {
        CNovaliftDlg dialog(app, kQuickTimings);
        BoxAnswers answers;
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        return answers.Said() == QStringList{QStringLiteral("升级: 升级成功")};
    }

    // Runs the hand-over with a stand-in client that obeys or stays; returns its log.
    std::string HandOver(const char* mode) {
        StartStandIn(mode);
        CNovaliftApp app(folder.WideFolder());
        EXPECT_NE(app.RecoverFolder(), UpdateJournal::Recovery::Failed);
        EXPECT_TRUE(app.LoadLocalConfig());
        EXPECT_TRUE(app.CheckForUpdates());
        EXPECT_TRUE(RunWindow(app));
        EXPECT_TRUE(PumpUntil([&] { return Occurrences(Log(), "listening") == 2; })) << Log();
        EXPECT_EQ(folder.Read("data.txt"), "new data");
        return Log();
    }

    // The waits of the hand-over, shortened but for the checks: a client still running is
    // ended at the sixth check, about ten seconds on as in the program, so even a slow
    // stand-in has answered the quit request by then. One that obeys is gone by the second.
    static constexpr ClientHandOver::Timings kQuickTimings{
        std::chrono::milliseconds(10), std::chrono::milliseconds(300), std::chrono::milliseconds(100),
        std::chrono::milliseconds(200), std::chrono::milliseconds(600)};

    int m_argc = 1;
    char m_name[16] = "novalift";
    char* m_argv[1] = {m_name};
    QApplication m_app{m_argc, m_argv};
    TempFolder folder;
    std::string list;
    std::string clientBytes;
    ScriptedHttpServer server;
};

TEST_F(NovaliftDlgTest, AClientThatObeysIsAskedToQuitAndStartedAgainAfterTheUpdate) {
    std::string log = HandOver("obey");
    const std::string first = log.substr(0, log.find("quit"));
    EXPECT_NE(first.find("data=old data"), std::string::npos) << log;
    EXPECT_NE(log.find("quit\nstarted"), std::string::npos) << log;
    EXPECT_NE(log.find("data=new data"), std::string::npos) << log;
}

TEST_F(NovaliftDlgTest, AClientThatStaysIsEndedAndStartedAgain) {
    std::string log = HandOver("stay");
    EXPECT_EQ(Occurrences(log, "ignored"), 1u) << log;
    EXPECT_EQ(Occurrences(log, "quit"), 0u) << log;
    EXPECT_NE(log.find("ignored\nstarted"), std::string::npos) << log;
    EXPECT_NE(log.find("data=new data"), std::string::npos) << log;
}

TEST_F(NovaliftDlgTest, AJournalItDidNotWriteIsSetAsideAndTheUpdateCompletes) {
    const std::string journal = "file\tdata.txt\t/etc/data.txt.magic\ncommit\n";
    folder.Write("Novalift.journal", journal);
    const std::string log = HandOver("obey");
    EXPECT_NE(log.find("data=new data"), std::string::npos) << log;
    EXPECT_EQ(folder.Read("Novalift.journal.bad"), journal);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Novalift.journal"));
}

TEST_F(NovaliftDlgTest, ARecoveryTheDiskRefusedIsToldAndTheClientStartedUnlessItRuns) {
    StartStandIn("stay");
    CNovaliftApp app(folder.WideFolder());
    ASSERT_TRUE(app.LoadLocalConfig());
    const QStringList told{QStringLiteral("升级: 升级恢复失败，请检查程序目录的权限！")};
    {
        BoxAnswers answers;
        // The client that started this updater runs on; a second one would only say so.
        EXPECT_FALSE(RecoveryFailure::Report(app));
        EXPECT_EQ(answers.Said(), told);
    }
    for (pid_t pid : Processes::FindByImage(folder.Path() / "Tavrin_Client")) Processes::Kill(pid);
    ASSERT_TRUE(PumpUntil([&] { return Processes::FindByImage(folder.Path() / "Tavrin_Client").empty(); }));
    {
        BoxAnswers answers;
        EXPECT_TRUE(RecoveryFailure::Report(app));
        EXPECT_EQ(answers.Said(), told);
    }
    EXPECT_TRUE(PumpUntil([&] { return Occurrences(Log(), "listening") == 2; })) << Log();
}

TEST_F(NovaliftDlgTest, AClientThatTheUpdateAddsIsRunAfterIt) {
    clientBytes = *Files::ReadWholeFile(STANDIN_CLIENT_PATH);
    folder.Write("standin-mode", "obey");
    folder.Write("standin-title", Title());
    folder.Write("data.txt", "old data");
    // The list writes the name in other letter case than the configuration does.
    list = UpdateListXml({{"Tavrin_Client", server.Url("files/client"), Md5Of(clientBytes), "1"},
                          {"data.txt", server.Url("files/data.txt"), Md5Of("new data"), "8"}});
    WriteConfig();
    CNovaliftApp app(folder.WideFolder());
    ASSERT_TRUE(app.LoadLocalConfig());
    ASSERT_TRUE(app.CheckForUpdates());
    EXPECT_TRUE(RunWindow(app));
    EXPECT_TRUE(PumpUntil([&] { return Occurrences(Log(), "listening") == 1; })) << Log();
    EXPECT_NE(Log().find("data=new data"), std::string::npos) << Log();
    struct stat info {};
    ASSERT_EQ(stat((folder.Path() / "Tavrin_Client").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
}

TEST_F(NovaliftDlgTest, EscWhileWaitingForTheClientEndsTheUpdaterWithoutARestart) {
    StartStandIn("obey");
    CNovaliftApp app(folder.WideFolder());
    ASSERT_TRUE(app.LoadLocalConfig());
    ASSERT_TRUE(app.CheckForUpdates());
    ClientHandOver::Timings slowCheck = kQuickTimings;
    slowCheck.firstCheck = std::chrono::hours(1);
    CNovaliftDlg dialog(app, slowCheck);
    // Esc once the client has been asked to quit.
    QTimer::singleShot(0, [&] {
        PumpUntil([&] { return Log().find("quit") != std::string::npos; });
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &escape);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(folder.Read("data.txt"), "old data");
    EXPECT_EQ(Occurrences(Log(), "started"), 1u) << Log();
}

TEST_F(NovaliftDlgTest, RendersTheWindowWithItsProgress) {
    list = UpdateListXml({{"a.bin", server.Url("files/a"), Md5Of("a"), "10240"},
                          {"b.bin", server.Url("files/b"), Md5Of("b"), "10240"}});
    WriteConfig();
    CNovaliftApp app(folder.WideFolder());
    ASSERT_TRUE(app.LoadLocalConfig());
    ASSERT_TRUE(app.CheckForUpdates());
    ClientHandOver::Timings never;
    never.closeDelay = std::chrono::hours(1);
    CNovaliftDlg dialog(app, never);
    EXPECT_EQ(dialog.windowTitle(), QString::fromStdString(Title()) + QStringLiteral("升级程序"));
    // The window's shape: rounded top corners, square bottom ones, nothing cut out between.
    const QRegion shape = dialog.mask();
    for (QPoint inside :
         {QPoint(175, 5), QPoint(175, 75), QPoint(175, 120), QPoint(0, 149), QPoint(349, 149)})
        EXPECT_TRUE(shape.contains(inside)) << inside.x() << "," << inside.y();
    EXPECT_FALSE(shape.contains(QPoint(0, 0)));
    EXPECT_FALSE(shape.contains(QPoint(349, 0)));
    dialog.show();
    PostMessage(dialog.Handle(), WM_UPDATE_PROGRESS, 10240, 0);
    QApplication::sendPostedEvents();
    QApplication::processEvents();
    QImage shot = dialog.grab().toImage();
    shot.save(QString::fromLocal8Bit(std::getenv("ORBELLE_BINARY_DIR")) + "/updater-window.png");
    // 10 KB of 20 KB: the fill is 155 pixels wide (50 % of 311, truncated).
    auto green = [&](int x) { return QColor(shot.pixel(x, 88)).green() > 200; };
    EXPECT_TRUE(green(20));
    EXPECT_TRUE(green(20 + 154));
    EXPECT_FALSE(green(20 + 155));
    // More than the total keeps the bar full.
    PostMessage(dialog.Handle(), WM_UPDATE_PROGRESS, 40000, 0);
    QApplication::sendPostedEvents();
    shot = dialog.grab().toImage();
    EXPECT_TRUE(green(20 + 310));
    EXPECT_FALSE(green(20 + 311));
}

}  // namespace
