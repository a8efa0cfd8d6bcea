/*
 * Points theApp at a temporary program folder with fresh settings for download manager tests and
 * clears those fields again afterwards, fills the game table, and reads the markup texts a window
 * shows, including answering a modal message box while an action runs.
 */
#include "DownloadManagerFixture.h"

#include <cstdlib>

#include <QApplication>
#include <QTimer>

#include "ClientSkinFixture.h"
#include "GuiTest.h"
#include "client/ui/CTavrin_ClientApp.h"
#include "client/ui/MsgBox.h"
#include "markup/GetSonicUI.h"
#include "markup/MarkupLibrary.h"
#include "markup/MarkupText.h"
#include "platform/TextEncoding.h"

DownloadManagerFixture::DownloadManagerFixture() {
    ClientSkinFixture::EnsureSkin();
    theApp.m_strProgramFolder = m_folder.WideFolder();
    theApp.m_pSetInfo = std::make_unique<SetInfo>();
    theApp.m_gameMap.clear();
    // The download folder exists from the start; a test removes it to reach the missing-folder
    // message.
    std::filesystem::create_directories(m_folder.Path() / "download");
    // The autostart entry lives in a configuration folder of this test's own.
    setenv("XDG_CONFIG_HOME", (m_folder.Path() / "config").c_str(), 1);
}

DownloadManagerFixture::~DownloadManagerFixture() {
    theApp.m_gameMap.clear();
    theApp.m_pSetInfo.reset();
    theApp.m_strProgramFolder.clear();
}

// Replaces the whole table; a repeated id keeps the last game given.
void DownloadManagerFixture::SetGames(const std::vector<Game>& games) {
    theApp.m_gameMap.clear();
    for (const Game& game : games) {
        GameInfo info;
        info.id = std::to_string(game.id);
        info.name = WideToLocal(game.name);
        info.state = game.state;
        info.sizetext = game.size;
        info.cominfo5 = WideToLocal(game.info);
        theApp.m_gameMap[info.id] = info;
    }
}

// Adds without clearing: first 5 and count 3 make ids 5, 6 and 7, each sized 10M.
void DownloadManagerFixture::AddNumberedGames(int first, int count, int state) {
    for (int id = first; id < first + count; ++id) {
        GameInfo info;
        info.id = std::to_string(id);
        info.name = WideToLocal(L"游戏 " + std::to_wstring(id));
        info.state = state;
        info.sizetext = "10M";
        theApp.m_gameMap[info.id] = info;
    }
}

std::wstring ButtonText(const MarkupText& text) {
    for (const MarkupSpan& span : text.Document().spans)
        if (span.buttonText) return *span.buttonText;
    return {};
}

// Only visible texts placed on this very window count, each followed by "|".
std::wstring ShownTexts(const QWidget& window) {
    std::wstring shown;
    MarkupLibrary& library = *GetSonicUI();
    // Ids are handed out in order and never reused; the windows under test make a few hundred.
    for (int id = 1; id < 100000; ++id) {
        const MarkupText* text = library.FindText(id);
        if (text && text->IsVisible() && text->CurrentPlacement().window == &window)
            shown += ClientSkinFixture::ShownText(*text) + ButtonText(*text) + L"|";
    }
    return shown;
}

std::wstring AnswerMessageBox(const std::function<void()>& action) {
    std::wstring seen;
    QTimer poll;
    poll.setInterval(10);
    // The timer fires every 10 ms while the action runs; once the active modal widget is a MsgBox,
    // events are pumped once so its texts are shown, then title and texts are read and the box is
    // closed so the action can return.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = dynamic_cast<MsgBox*>(QApplication::activeModalWidget());
        if (!box) return;
        poll.stop();
        GuiTest::Pump();
        seen = box->windowTitle().toStdWString() + L":" + ShownTexts(*box);
        box->close();
    });
    poll.start();
    action();
    return seen;
}
