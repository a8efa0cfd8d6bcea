// Linked beside the client's own main into a test copy of the client: it answers the
// system message boxes of start-up, writing each one's title and text to standard output,
// writes the text of each of the client's own boxes there once, points the content server at
// the tests' one when the tests name it, and takes what the user does that only a tray host or
// a click gives: the word "tray-exit", "close", "cancel-ID" (a download's stop), "run-ID" (a
// game's "打开游戏") or "answer" ("确定" of the open box) written to ORBELLE_TEST_COMMAND_FILE.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <QApplication>
#include <QTimer>

#include "SystemBoxes.h"
#include "client/core/ContentServer.h"
#include "client/core/UnzipMessages.h"
#include "client/ui/CTavrin_ClientDlg.h"
#include "client/ui/MainWindowMessages.h"
#include "client/ui/MsgBox.h"

namespace {

constexpr std::string_view kCancel = "cancel-";
constexpr std::string_view kRun = "run-";

// What the tray's "退出", the close button and a download's stop post to the main window.
void TakeCommand() {
    const char* file = std::getenv("ORBELLE_TEST_COMMAND_FILE");
    std::string command;
    if (!file || !(std::ifstream(file) >> command)) return;
    if (command == "answer") {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* box = dynamic_cast<MsgBox*>(window); box && box->isVisible()) {
                std::filesystem::remove(file);
                box->accept();
                return;
            }
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* main = dynamic_cast<CTavrin_ClientDlg*>(window);
        if (!main || !main->isVisible()) continue;
        std::filesystem::remove(file);
        if (command == "tray-exit") PostMessage(main->Handle(), WM_COMMAND, ID_TRAY_EXIT, 0);
        if (command == "close") PostMessage(main->Handle(), WM_CAPTION_BUTTON, MakeParam(CB_CLOSE, 0), 0);
        if (command.starts_with(kCancel))
            PostMessage(
                main->Handle(), WM_GAME_ACTION,
                MakeParam(static_cast<unsigned>(std::stoi(command.substr(kCancel.size()))), GA_CANCEL), 0);
        if (command.starts_with(kRun))
            PostMessage(main->Handle(), WM_LOCAL_GAME_ACTION,
                        MakeParam(static_cast<unsigned>(std::stoi(command.substr(kRun.size()))), LA_RUN), 0);
    }
}

void PrintNewBoxes() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* box = dynamic_cast<MsgBox*>(window);
        if (!box || !box->isVisible() || box->property("printed").toBool()) continue;
        box->setProperty("printed", true);
        std::printf("msgbox %s: %s\n", box->windowTitle().toUtf8().constData(),
                    QString::fromStdWString(box->Text()).toUtf8().constData());
        std::fflush(stdout);
    }
}

void AnswerStartUpBoxes() {
    if (const char* server = std::getenv("ORBELLE_TEST_CONTENT_SERVER"))
        ContentServer::SetBaseAddress(server);
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [] {
        AnswerOpenSystemBoxes();
        PrintNewBoxes();
        TakeCommand();
    });
    poll->start();
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(AnswerStartUpBoxes)
