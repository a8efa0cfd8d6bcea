#pragma once

#include "platform/Message.h"

// The one message that passes between the programs: the updater asks the client's main
// window, through the quit channel, to quit at once. wParam and lParam 0.
constexpr UINT WM_CLIENT_QUIT = WM_USER + 350;
