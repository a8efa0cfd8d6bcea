#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "client/core/ClassInfo.h"  // ClassMap
#include "client/core/GameInfo.h"   // GameMap
#include "client/core/SetInfo.h"
#include "client/core/UiText.h"

// The client's process-wide tables that need no window. The loader fills them while the
// splash runs; afterwards only the UI thread changes them. The application object adds the skin.
struct ClientTables {
    std::unique_ptr<UiText> m_pUiText;
    std::unique_ptr<SetInfo> m_pSetInfo;
    std::wstring m_strProgramFolder;  // "/"-separated, ending in "/"
    GameMap m_gameMap;
    ClassMap m_classMap;
    // Where the loader set an unreadable "gamelist.xml" aside at this start; empty when it did not.
    std::filesystem::path m_setAsideCatalogue;
    // An unreadable "gamelist.xml" that could not be set aside: it stands, and nothing writes
    // over it.
    bool m_catalogueUnkept = false;
};
