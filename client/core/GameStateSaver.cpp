#include "client/core/GameStateSaver.h"

#include <filesystem>

#include "client/core/XmlData.h"
#include "platform/Files.h"

namespace {

const wchar_t* const kGameListFile = L"gamelist.xml";

// What the writer needs of a game: the state for "gamelist.xml", the date for the log.
GameInfo StateOf(const GameInfo& game) {
    GameInfo state;
    state.id = game.id;
    state.state = game.state;
    state.dawndate = game.dawndate;
    return state;
}

}  // namespace

GameStateSaver::GameStateSaver(std::wstring programFolder)
    : m_strProgramFolder(std::move(programFolder)), m_writer([this] { Run(); }) {}

GameStateSaver::~GameStateSaver() {
    {
        std::lock_guard guard(m_lock);
        m_stop = true;
    }
    m_wake.notify_one();
    m_idle.notify_all();
    m_writer.join();
}

void GameStateSaver::Watch(const GameMap& gameMap) {
    const std::vector<const GameInfo*> changed = TakeChanges(gameMap);
    if (!m_watching) {
        m_watching = true;
        return;
    }
    if (changed.empty()) return;
    GameMap snapshot;
    auto next = changed.begin();
    for (const auto& [id, game] : gameMap) {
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

void GameStateSaver::Run() {
    std::unique_lock lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_pending.empty(); });
        if (m_stop) return;
        GameMap snapshot = std::move(m_pending);
        m_pending.clear();
        snapshot.merge(m_unwritten);
        m_unwritten.clear();
        m_writing = true;
        lock.unlock();
        const bool written = Write(snapshot);
        lock.lock();
        m_writing = false;
        if (written)
            ++m_writes;
        else
            m_unwritten = std::move(snapshot);
        m_idle.notify_all();
    }
}

bool GameStateSaver::Write(const GameMap& snapshot) const {
    // Without a catalogue file the states have nowhere to go: written from this snapshot it
    // would be a catalogue of bare ids.
    std::error_code error;
    if (!std::filesystem::is_regular_file(Files::FromWide(m_strProgramFolder + kGameListFile), error))
        return false;
    XmlData store(m_strProgramFolder);
    return store.SaveGameStates(kGameListFile, snapshot);
}
