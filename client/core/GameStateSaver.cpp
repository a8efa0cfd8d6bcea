/*
 * Runs a background writer for game states and download dates. Watch runs on the table's thread:
 * it diffs the table against the states it saw last and merges the result into a pending map. The
 * writer drains the pending map together with anything left unwritten, writes through XmlData
 * outside the lock, and keeps a failed map for a timed retry. Flush waits on m_idle until the
 * writer has drained, and the destructor stops the writer and joins it.
 */
#include "client/core/GameStateSaver.h"

#include <malloc.h>

#include "client/core/XmlData.h"

namespace {

const wchar_t* const kGameListFile = L"gamelist.xml";

// What the writer needs of a game: the state for "gamelist.xml", the date for the log.
GameInfo StateOf(const GameInfo& game) {
    // Only the id, state and date are copied, so snapshots carry none of the catalogue texts.
    GameInfo state;
    state.id = game.id;
    state.state = game.state;
    state.dawndate = game.dawndate;
    return state;
}

}  // namespace

GameStateSaver::GameStateSaver(std::wstring programFolder, WindowHandle notifyWnd,
                               std::chrono::milliseconds retryInterval)
    : m_strProgramFolder(std::move(programFolder)),
      m_hNotifyWnd(notifyWnd),
      m_retryInterval(retryInterval),
      m_writer([this] { Run(); }) {}

GameStateSaver::~GameStateSaver() {
    {
        std::lock_guard guard(m_lock);
        m_stop = true;
    }
    m_wake.notify_one();
    // Waking Flush as well lets a waiter return on stop instead of waiting for a write that will
    // not come.
    m_idle.notify_all();
    m_writer.join();
}

void GameStateSaver::Watch(const GameMap& gameMap) {
    const std::vector<const GameInfo*> changed = TakeChanges(gameMap);
    // The first call still runs TakeChanges, so m_seen holds the starting table, but it hands
    // nothing over.
    if (!m_watching) {
        m_watching = true;
        return;
    }
    if (changed.empty()) return;
    GameMap snapshot;
    auto next = changed.begin();
    for (const auto& [id, game] : gameMap) {
        // The changed list follows map order, so a single forward iterator matches it in one pass.
        const bool isChanged = next != changed.end() && *next == &game;
        if (isChanged) ++next;
        if (isChanged || (game.state == GS_DOWNLOADED && !game.dawndate.empty()))
            snapshot.emplace_hint(snapshot.end(), id, StateOf(game));
    }
    {
        std::lock_guard guard(m_lock);
        // What is still waiting counts only where the new hand-over has nothing newer.
        snapshot.merge(m_pending);
        m_pending = std::move(snapshot);
    }
    m_wake.notify_one();
}

std::vector<const GameInfo*> GameStateSaver::TakeChanges(const GameMap& gameMap) {
    std::vector<const GameInfo*> changed;
    // The fast path applies only when the sizes match and every id lines up in order. One
    // differing id, such as a game added while another was removed, falls to the full rebuild
    // below, which reports every game as changed.
    if (m_seen.size() == gameMap.size()) {
        auto seen = m_seen.begin();
        for (const auto& [id, game] : gameMap) {
            if (seen->id != id) break;
            if (seen->state != game.state || seen->dawndate != game.dawndate) {
                seen->state = game.state;
                seen->dawndate = game.dawndate;
                changed.push_back(&game);
            }
            ++seen;
        }
        if (seen == m_seen.end()) return changed;
    }
    changed.clear();
    m_seen.clear();
    m_seen.reserve(gameMap.size());
    for (const auto& [id, game] : gameMap) {
        m_seen.push_back({id, game.state, game.dawndate});
        changed.push_back(&game);
    }
    return changed;
}

void GameStateSaver::Flush() {
    std::unique_lock lock(m_lock);
    m_idle.wait(lock, [this] { return m_stop || (m_pending.empty() && !m_writing); });
}

int GameStateSaver::WriteCount() const {
    std::lock_guard guard(m_lock);
    return m_writes;
}

int GameStateSaver::FailureCount() const {
    std::lock_guard guard(m_lock);
    return m_failures;
}

void GameStateSaver::Run() {
    const auto handedOver = [this] { return m_stop || !m_pending.empty(); };
    std::unique_lock lock(m_lock);
    for (;;) {
        if (m_unwritten.empty())
            m_wake.wait(lock, handedOver);
        else
            m_wake.wait_for(lock, m_retryInterval, handedOver);
        if (m_stop) return;
        GameMap snapshot = std::move(m_pending);
        // Clearing leaves the moved-from map in a known empty state.
        m_pending.clear();
        // When both maps hold an id, merge keeps the entry from the pending map, so an older state
        // that failed to write never overwrites a newer one.
        snapshot.merge(m_unwritten);
        m_unwritten.clear();
        m_writing = true;
        lock.unlock();
        const XmlData::StateWrite outcome = XmlData(m_strProgramFolder).SaveStatesOf(kGameListFile, snapshot);
        // The whole catalogue was read and written again; what it took stays free in this
        // thread's heap for as long as the window lives unless it goes back now.
        malloc_trim(0);
        lock.lock();
        m_writing = false;
        bool tell = false;
        if (outcome == XmlData::StateWrite::kWritten) {
            ++m_writes;
            m_failing = false;
        } else {
            // Without a catalogue file the states wait for it (or for the exit save) untold.
            m_unwritten = std::move(snapshot);
            if (outcome == XmlData::StateWrite::kFailed) {
                ++m_failures;
                tell = !m_failing;
                m_failing = true;
            }
        }
        m_idle.notify_all();
        // tell is true only for the first failure since the last successful write, so a run of
        // failures posts a single message.
        if (tell) PostMessage(m_hNotifyWnd, WM_STATES_UNSAVED, 0, 0);
    }
}
