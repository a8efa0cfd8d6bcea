#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/MessageThread.h"
#include "platform/WindowHandle.h"

struct ClientTables;
struct SetInfo;

// Runs and deletes downloaded games away from the UI thread: unpacks a game whose folder is
// not usable, makes its desktop launcher when the settings ask for one, starts it, and on
// deletion ends it and moves its folder to the trash. Every request is answered with
// WM_LOCAL_GAME_ACTION.
class UnzipThread : public MessageThread {
  public:
    UnzipThread(WindowHandle notifyWindow, const ClientTables& tables);
    ~UnzipThread() override;

  private:
    void OnRunGame(WPARAM wParam, LPARAM lParam);
    void OnDeleteGame(WPARAM wParam, LPARAM lParam);
    unsigned RunGame(int id);
    bool DeleteGame(int id);
    std::filesystem::path GameFolder(int id) const;

    WindowHandle m_hNotifyWnd;
    const ClientTables& m_tables;
};

// The start file that the game folder's "index.dat" names (section "config", key "file"), when
// it lies inside the folder and is a regular file, "index.dat" is one too, and neither the folder
// (given without a final "/"), nor "index.dat", nor a part of the start file's path is a symbolic
// link; an empty value names the folder itself.
std::optional<std::filesystem::path> StartFileOf(const std::filesystem::path& gameFolder);
// Makes the desktop launcher of a game when the settings ask for one, named after the game (the
// catalogue's name, GBK; the id when it has none), in the desktop folder, which is made when
// missing. The game's launcher is left as it is when it exists; another game's of the same name
// is never replaced: this game's then takes a name with its id.
bool CreateDesktopShortcut(const SetInfo& settings, const std::filesystem::path& startFile,
                           const std::filesystem::path& gameFolder, const std::string& gameName, int id);
// Ends every process whose image is the game's start file; true when none is left running.
bool KillGameProcess(const std::filesystem::path& gameFolder);
