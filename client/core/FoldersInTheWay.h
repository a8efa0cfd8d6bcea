#pragma once

#include <optional>
#include <string>

// The folders of games that stood where their archives have a file, kept by the thread whose
// unpacking they refused until the main window takes one to name it in its box: a path does not
// fit in a message. Safe to use from any thread.
class FoldersInTheWay {
  public:
    // Keeps the folder (relative to the game's folder, "/"-separated, UTF-8) in place of any kept
    // for the game; called before the failure is posted.
    static void Keep(int gameId, const std::string& folder);
    // The folder kept for the game, forgotten here; nothing when none is kept.
    static std::optional<std::wstring> Take(int gameId);
};
