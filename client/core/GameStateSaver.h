#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "client/core/GameInfo.h"

// Keeps "gamelist.xml" and "DownLog.xml" in step with the game table while the client runs,
// so a client that dies loses only the last moment. Watch runs on the thread that owns the
// table: it compares the table with what it saw last and hands what changed to a writer
// thread of its own, which writes both files through XmlData::SaveGameStates. Changes handed
// over while a write runs go out together in the next one.
//
// The writer gets the states and download dates only, never whole games, so it leaves a
// missing "gamelist.xml" missing: the exit save, which holds the whole catalogue, writes it
// anew. What could not be written is kept and goes out with the next change.
class GameStateSaver {
  public:
    explicit GameStateSaver(std::wstring programFolder);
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
    // Writes that reached both files.
    int WriteCount() const;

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
    bool Write(const GameMap& snapshot) const;

    const std::wstring m_strProgramFolder;
    std::vector<SeenState> m_seen;
    bool m_watching = false;

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    GameMap m_pending;    // handed over, not yet begun
    GameMap m_unwritten;  // begun and failed: goes out under the next hand-over
    bool m_writing = false;
    bool m_stop = false;
    int m_writes = 0;
    std::thread m_writer;
};
