#pragma once

#include <filesystem>
#include <string>

#include "client/core/GameInfo.h"
#include "platform/WindowHandle.h"

class XmlDocument;
class XmlElement;
struct SetInfo;

// The short-lived store through which "gamelist.xml", "DownLog.xml" and "set.xml" in the
// program folder are read and written. It reports loading progress to its notify window.
class XmlData {
  public:
    explicit XmlData(std::wstring programFolder);

    // Reads a game list file into the map; a missing or broken file leaves the map as it was
    // and gives false.
    bool LoadGameList(const std::wstring& fileName, GameMap& gameMap, WindowHandle notifyWnd);
    // The same for the whole text of a game list.
    void LoadGameListText(const std::wstring& text, GameMap& gameMap, WindowHandle notifyWnd);
    // Reads the games of a parsed game list into the map. Games whose id is not a game id
    // are skipped; a later game replaces an earlier one of the same id.
    void ParseGameList(XmlDocument& doc, GameMap& gameMap);
    // The state to use for a state read from the file, or to write: a downloaded game whose
    // archive is gone is paused, and a download still connecting is a download, so that it
    // resumes.
    int CheckGameState(int state, int id) const;

    // At exit: writes every game's state into the game list file and the download dates of
    // the local games into "DownLog.xml". A file that could not be read is not replaced by
    // an empty document; a missing one is written anew from the map. False when something
    // that was to be written was not.
    bool SaveGameStates(const std::wstring& fileName, const GameMap& gameMap);

    // What a write of the running client's states came to.
    enum class StateWrite { kWritten, kFailed, kNoGameList };
    // While the client runs: the same two files from games that carry only their id, state
    // and download date. What happens is decided by the game list file's own load: a missing
    // file stays missing (kNoGameList), as such games cannot make a catalogue, and one that
    // cannot be read is left as it is (kFailed).
    StateWrite SaveStatesOf(const std::wstring& fileName, const GameMap& states);

    // Reads the settings; keys that are missing keep their values, a broken file changes nothing.
    void LoadSet(const std::wstring& fileName, SetInfo& settings);
    // Writes the settings file anew; false when it could not be written.
    bool SaveSet(const std::wstring& fileName, const SetInfo& settings);

  private:
    void Notify(unsigned stage, unsigned kind) const;
    // Goes to the top-level "gamelist" and reports whether there is one.
    bool FindGameList(XmlDocument& doc) const;
    // Reads the games of the "gamelist" into the map. False, with the map unchanged, when a
    // text may lack white space that the document dropped.
    bool ReadGames(XmlDocument& doc, GameMap& gameMap) const;
    // Reads one game; false when its id is not a game id. `whole` becomes false when a text
    // may lack white space.
    bool ReadGame(XmlElement& element, GameInfo& game, bool& whole) const;
    // Writes the states into the loaded game list document and saves it at the path, then
    // writes the download log.
    bool SaveStatesInto(XmlDocument& doc, const std::filesystem::path& path, const GameMap& gameMap);
    bool SaveDownLog(const GameMap& gameMap) const;

    WindowHandle m_hNotifyWnd;
    std::wstring m_strProgramFolder;
};
