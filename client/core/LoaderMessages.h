#pragma once

#include "platform/Message.h"

// Thread messages the loader thread receives.

// Posted once by the splash: run the whole load sequence. wParam and lParam are 0.
constexpr UINT WM_START_LOAD = WM_USER + 100;
