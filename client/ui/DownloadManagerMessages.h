#pragma once

#include "platform/Message.h"

// Messages the download manager and its panes receive.

// To the download manager and the downloading pane. wParam: (game id << 16) | the
// download-control operation just done; lParam 0 or OP_FAILED. (0, 0): a download was queued.
constexpr UINT WM_DOWNLOAD_CHANGED = WM_USER + 201;
// To the download manager. wParam: (PaneChange << 16) | count or mode; lParam 0.
constexpr UINT WM_PANE_CHANGED = WM_USER + 300;
// To the downloading pane. wParam: (game id << 16) | RowButton; lParam 0.
constexpr UINT WM_ROW_BUTTON = WM_USER + 100;

enum PaneChange : unsigned {
    PC_DOWNLOADING_COUNT = 0,
    PC_DOWNLOADED_COUNT = 3,
    PC_TRASH_COUNT = 4,
    PC_REBUILD_PANE = 5,
};

enum RowButton : unsigned {
    RB_STOP = 0,
    RB_CONTINUE = 1,
    RB_PAUSE = 2,
};
