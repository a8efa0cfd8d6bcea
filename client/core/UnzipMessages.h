#pragma once

#include "platform/Message.h"

// Running and deleting games: the unzip thread's requests and its answers to the main window.

// --- Thread messages the unzip thread receives (wParam: game id << 16; lParam 0) ---

constexpr UINT WM_RUN_GAME = WM_USER + 100;
constexpr UINT WM_DELETE_GAME = WM_USER + 200;
// Unpacks again a downloaded game whose unpacking did not finish; no answer.
constexpr UINT WM_FINISH_UNPACKING = WM_USER + 101;
// Removes what finished or abandoned unpackings left beside the games (wParam 0); no answer.
constexpr UINT WM_REMOVE_LEFTOVERS = WM_USER + 102;

// --- The message the main window receives ---

// wParam: (game id << 16) | a LocalAction. lParam: for LA_RUN_RESULT (RunResult << 16) |
// failed flag; for LA_DELETED the failed flag (1 when the game could not be ended or its
// files not removed); otherwise 0.
constexpr UINT WM_LOCAL_GAME_ACTION = WM_USER + 107;

enum LocalAction : unsigned {
    LA_RUN = 1,
    LA_DELETE = 2,
    LA_RUN_RESULT = 3,
    LA_DELETED = 4,
    LA_LISTS_CHANGED = 5,
};

enum RunResult : unsigned {
    RR_ZIP_OPEN_FAILED = 0,
    RR_UNZIP_FAILED = 1,
    RR_NO_INDEX = 2,
    RR_NO_START_FILE = 3,  // also when the start file could not be started
    RR_STARTED = 4,
};

constexpr LPARAM RunResultParam(RunResult result) {
    return static_cast<LPARAM>(MakeParam(result, result == RR_STARTED ? 0 : 1));
}
