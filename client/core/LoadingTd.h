#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "client/core/GameInfo.h"
#include "net/TransferLimits.h"
#include "platform/MessageThread.h"
#include "platform/WindowHandle.h"

class HttpText;
struct ClientTables;

// The start-up loader: on WM_START_LOAD it builds the text table, reads the catalogue,
// merges the day's list from the content server (fetching the new games' icons and
// pictures, and those of the list's other games that are missing), builds the class tree with the daily class
// "99" and reads the download dates and the settings, posting each stage to the splash. Stage 100 comes last,
// after every table is complete; afterwards the thread idles.
class LoadingTd : public MessageThread {
  public:
    // The day's sync, its list with the icons and pictures, has one bound, after which the
    // start goes on, so the main window comes within 45 s whatever the server does. What was
    // not fetched in it is fetched again at the next sync.
    static constexpr TransferLimits kSyncLimits{.totalSeconds = 35};

    explicit LoadingTd(ClientTables& tables, TransferLimits syncLimits = kSyncLimits);
    ~LoadingTd() override;

    // Set by the splash before it posts WM_START_LOAD.
    void SetNotifyWindow(WindowHandle window) { m_hNotifyWnd = window; }

    void SyncDailyList(GameMap& dailyList);
    void AddDailyNewestClass(GameMap dailyList);

  private:
    void OnStartLoad();
    void Post(unsigned stage, LPARAM lParam = 0) const;
    // Appends the day's new games to "gamelist.xml".
    void AddToCatalogueFile(const GameMap& newGames) const;
    // Keeps the bytes of a "gamelist.xml" that could not be read beside it, under a name no
    // earlier one has, for whoever can mend it, and notes the name for the main window to tell.
    // False when the file stands and could not be kept: then nothing may be written over it,
    // and the main window tells that instead.
    bool SetAsideUnreadableCatalogue() const;
    // Whether an icon or picture the server names is absent below the program folder, or
    // was left short by its last transfer.
    bool IsMissing(const std::string& pathFromServer) const;
    void FetchMedia(HttpText& http, const std::string& pathFromServer) const;

    ClientTables& m_tables;
    TransferLimits m_syncLimits;
    WindowHandle m_hNotifyWnd;
};

// The number of the day's list: days since the install date, counted modulo 365 (an install
// date in the future counts backwards); without one, the day of the year (0 on 1 January).
int DayNumber(std::time_t now, std::optional<std::time_t> installTime);
