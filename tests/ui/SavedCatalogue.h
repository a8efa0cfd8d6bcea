#pragma once

#include <string>

#include "client/core/GameInfo.h"

// The games of a program folder as the next start reads them: "gamelist.xml" with the dates
// of "DownLog.xml".
GameMap SavedCatalogue(const std::wstring& programFolder);
