#pragma once

#include "platform/ClientQuitMessage.h"
#include "platform/Message.h"

// The updater's own messages; WM_CLIENT_QUIT is the one it sends to the client.
constexpr UINT WM_START_UPDATE = WM_USER + 200;     // to UpdateThread: start the worker
constexpr UINT WM_UPDATE_FINISHED = WM_USER + 500;  // to the window: wParam 1 all replaced, 0 not
constexpr UINT WM_UPDATE_PROGRESS = WM_USER + 501;  // to the window: wParam bytes since the last report
