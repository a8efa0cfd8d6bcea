#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "client/core/GameInfo.h"
#include "client/core/UnzipMessages.h"
#include "platform/MessageThread.h"
#include "platform/WindowHandle.h"

struct ClientTables;
struct SetInfo;

// Runs and deletes downloaded games away from the UI thread: unpacks a game whose folder is
// not usable or was left unfinished, makes its desktop launcher when the settings ask for one,
// starts it, and on deletion ends it and moves its folder to the trash. Every run and delete
// request is answered with WM_LOCAL_GAME_ACTION. It also finishes and clears, in the
// background, what unpackings that were cut or killed left, and removes the files that new
// versions replaced.
class UnzipThread : public MessageThread {
  public:
    UnzipThread(WindowHandle notifyWindow, const ClientTables& tables);
    ~UnzipThread() override;

    // Asks the thread to end once it has answered what it was asked; leftovers still to clear and
    // unpackings still to finish wait for the next start. Returns at once.
    void RequestStop();
    // Ends the thread: an unpacking under way may finish until the time given, and is then cut.
    void Stop(std::chrono::steady_clock::time_point finishUntil = {});
    // At start, on the caller's thread before any download or run: sorts what cut or killed
    // unpackings left (SortUnfinishedUnpackings), and asks the thread to finish the downloaded
    // games among them and then to clear the leftovers, in the background.
    void TakeUpUnfinishedUnpackings();

  private:
    // How long a removal of leftovers goes on before what was asked meanwhile goes first.
    static constexpr std::chrono::milliseconds kRemovalSlice{100};

    void OnRunGame(WPARAM wParam, LPARAM lParam);
    void OnDeleteGame(WPARAM wParam, LPARAM lParam);
    void OnFinishUnpacking(WPARAM wParam, LPARAM lParam);
    void OnRemoveLeftovers();
    // Tells whether it unpacked the game's archive.
    unsigned RunGame(int id, bool& unpacked);
    // Unpacks the game's archive into its folder; the failure, or nothing when its files are in.
    // A folder in the way is kept in FoldersInTheWay.
    std::optional<RunResult> Unpack(int id);
    bool DeleteGame(int id);
    std::filesystem::path GameFolder(int id) const;
    std::filesystem::path GamesFolder() const;

    WindowHandle m_hNotifyWnd;
    const ClientTables& m_tables;
    std::atomic<bool> m_stopping{false};  // the client quits
    std::atomic<bool> m_cut{false};       // an unpacking under way ends
};

// At start, what unpackings that were cut or killed left in the games folder. A game counted as
// downloaded is to be unpacked again: its id is given, and its mark stays until then. The marks
// of games that are not (yet) downloaded are set aside, as their archives are unpacked anew before
// they count as downloaded; a game in the trash keeps its mark until it is restored and started.
std::vector<int> SortUnfinishedUnpackings(const std::filesystem::path& gamesFolder, const GameMap& games);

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
