#pragma once

#include "platform/ClientQuitMessage.h"
#include "platform/Message.h"

// Messages the main window receives from its bars, panes and dialogs. The download and
// local-game messages from the client's threads are declared beside those threads.

// wParam: class id << 16.
constexpr UINT WM_SELECT_CLASS = WM_USER + 100;
// wParam: (class id << 16) | sub-class id.
constexpr UINT WM_SELECT_SUBCLASS = WM_USER + 101;
// wParam: CaptionButton << 16.
constexpr UINT WM_CAPTION_BUTTON = WM_USER + 102;
// wParam: ListKind << 16.
constexpr UINT WM_SHOW_LIST = WM_USER + 103;
// wParam: (game id << 16) | GameAction.
constexpr UINT WM_GAME_ACTION = WM_USER + 104;
// wParam: DialogKind << 16.
constexpr UINT WM_OPEN_DIALOG = WM_USER + 105;
// wParam: the handle of the window that wants every task's progress now.
constexpr UINT WM_REQUEST_PROGRESS = WM_USER + 106;
// wParam: game id << 16 (0: none).
constexpr UINT WM_SHOW_GAME = WM_USER + 111;
// A menu command; wParam: the command's id.
constexpr UINT WM_COMMAND = 0x0111;

// The tray menu's "退出".
constexpr unsigned ID_TRAY_EXIT = 6025;

enum CaptionButton : unsigned {
    CB_CLOSE = 0,
    CB_MAXIMIZE = 1,
    CB_RESTORE = 2,
    CB_MINIMIZE = 3,
};

enum ListKind : unsigned {
    LK_ONLINE = 0,
    LK_LOCAL = 1,
};

enum GameAction : unsigned {
    GA_CANCEL = 0,
    GA_DOWNLOAD = 1,
    GA_PAUSE = 2,
    GA_RESUME = 3,
};

enum DialogKind : unsigned {
    DK_CONTACT = 2,
    DK_DOWNLOAD_MANAGER = 5,
};
