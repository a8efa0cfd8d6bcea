#pragma once

#include "platform/Message.h"

// Running and deleting games: the unzip thread's requests and its answers to the main window.

// --- Thread messages the unzip thread receives (wParam: game id << 16; lParam 0) ---

constexpr UINT WM_RUN_GAME = WM_USER + 100;
constexpr UINT WM_DELETE_GAME = WM_USER + 200;
// Unpacks again a downloaded game whose unpacking did not finish; answered only when it cannot
// go in for want of room or a folder in the way (LA_FINISH_FAILED).
constexpr UINT WM_FINISH_UNPACKING = WM_USER + 101;
// Removes what finished or abandoned unpackings left beside the games, among them the files that
// new versions replaced (wParam 0); no answer. A quit stops it.
constexpr UINT WM_REMOVE_LEFTOVERS = WM_USER + 102;

// --- The message the main window receives ---

// wParam: (game id << 16) | a LocalAction. lParam: for LA_RUN_RESULT (RunResult << 16) |
// failed flag; for LA_DELETED the failed flag (1 when the game could not be ended or its
// files not removed); for LA_FINISH_FAILED a DownloadFailure; otherwise 0. A folder in the way
// is kept in FoldersInTheWay before it is posted.
constexpr UINT WM_LOCAL_GAME_ACTION = WM_USER + 107;

enum LocalAction : unsigned {
    LA_RUN = 1,
    LA_DELETE = 2,
    LA_RUN_RESULT = 3,
    LA_DELETED = 4,
    LA_LISTS_CHANGED = 5,
    LA_FINISH_FAILED = 6,  // the start's finishing of an unpacking could not go in
};

enum RunResult : unsigned {
    RR_ZIP_OPEN_FAILED = 0,
    RR_UNZIP_FAILED = 1,
    RR_NO_INDEX = 2,
    RR_NO_START_FILE = 3,  // also when the start file could not be started
    RR_STARTED = 4,
    RR_NO_ROOM = 5,            // the unpacking would not fit the disk
    RR_FOLDER_IN_THE_WAY = 6,  // a folder of the game stands where the archive has a file
};

constexpr LPARAM RunResultParam(RunResult result) {
    return static_cast<LPARAM>(MakeParam(result, result == RR_STARTED ? 0 : 1));
}
