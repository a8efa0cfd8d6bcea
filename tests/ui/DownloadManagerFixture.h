#pragma once

#include <functional>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "client/core/GameInfo.h"

class MarkupText;
class QWidget;

// The game table, program folder, settings and configuration folder that the download manager's windows and the
// settings dialog work on, set into theApp for one test and taken out again afterwards.
class DownloadManagerFixture {
public:
    struct Game {
        int id;
        const wchar_t* name;
        int state;
        const char* size;
        const wchar_t* info;  // cominfo5
    };

    DownloadManagerFixture();
    ~DownloadManagerFixture();

    void SetGames(const std::vector<Game>& games);
    // count games of the state, ids from first on, named "游戏 <id>".
    void AddNumberedGames(int first, int count, int state);
    const TempFolder& ProgramFolder() const { return m_folder; }

private:
    TempFolder m_folder;
};

// Runs the action and answers the first message box it opens; returns the box's title and
// texts joined, or nothing when no box opened.
std::wstring AnswerMessageBox(const std::function<void()>& action);
// The label of a markup button, empty when the text has none.
std::wstring ButtonText(const MarkupText& text);
// What the texts drawn in the window show, in the order they were made.
std::wstring ShownTexts(const QWidget& window);
