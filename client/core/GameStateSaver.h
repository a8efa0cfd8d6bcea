#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "client/core/GameInfo.h"
#include "platform/Message.h"
#include "platform/WindowHandle.h"

// Posted by the saver to its notify window when writing the states has begun to fail: the
// first failed write, or the first after one that reached both files. wParam and lParam 0.
constexpr UINT WM_STATES_UNSAVED = WM_USER + 120;

// Keeps "gamelist.xml" and "DownLog.xml" in step with the game table while the client runs,
// so a client that dies loses only the last moment. Watch runs on the thread that owns the
// table: it compares the table with what it saw last and hands what changed to a writer
// thread of its own, which writes both files through XmlData::SaveStatesOf. Changes handed
// over while a write runs go out together in the next one.
//
// The writer gets the states and download dates only, never whole games, so it leaves a
// missing "gamelist.xml" missing: the exit save, which holds the whole catalogue, writes it
// anew. What could not be written is kept: it is tried again every retry interval, and goes
// out with the next change, whichever comes first.
class GameStateSaver {
  public:
    static constexpr std::chrono::milliseconds kRetryInterval = std::chrono::seconds(3);

    explicit GameStateSaver(std::wstring programFolder, WindowHandle notifyWnd = {},
                            std::chrono::milliseconds retryInterval = kRetryInterval);
    // Ends the writer after the write in progress; what it has not begun is dropped.
    ~GameStateSaver();
    GameStateSaver(const GameStateSaver&) = delete;
    GameStateSaver& operator=(const GameStateSaver&) = delete;

    // The first call notes the table as it stands, which is what the files hold. Each later
    // call hands over the games whose state or download date changed since the call before,
    // with every downloaded game, since the download log is written whole. Cheap when
    // nothing changed.
    void Watch(const GameMap& gameMap);
    // Waits until everything handed over has been written or has failed.
    void Flush();
    // Writes that reached both files, and writes that failed on the disk.
    int WriteCount() const;
    int FailureCount() const;

  private:
    struct SeenState {
        std::string id;
        int state;
        std::string dawndate;
    };

    // The changed games of the table, or every game when the table's ids are not the ones
    // seen last; the seen states follow the table.
    std::vector<const GameInfo*> TakeChanges(const GameMap& gameMap);
    void Run();

    const std::wstring m_strProgramFolder;
    const WindowHandle m_hNotifyWnd;
    const std::chrono::milliseconds m_retryInterval;
    std::vector<SeenState> m_seen;
    bool m_watching = false;

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    GameMap m_pending;    // handed over, not yet begun
    GameMap m_unwritten;  // begun and not written: tried again, or goes out with the next hand-over
    bool m_writing = false;
    bool m_failing = false;  // writes have failed since the last one that got through
    bool m_stop = false;
    int m_writes = 0;
    int m_failures = 0;
    std::thread m_writer;
};
