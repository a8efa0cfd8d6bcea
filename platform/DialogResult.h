#pragma once

// The results a modal window's run returns: its OK and its Cancel behaviour.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
