/*
 * Sets up theApp and the environment the way the main window's tests start, and posts a download
 * failure to a window. Prepare replaces the settings, the game map and the class map outright, so
 * nothing from an earlier test carries over.
 */
#include "MainWindowFixture.h"

#include <cstdlib>
#include <filesystem>

#include "TempFolder.h"
#include "client/core/ContentServer.h"
#include "client/core/DownloadMessages.h"
#include "client/ui/CTavrin_ClientApp.h"
#include "client/ui/CTavrin_ClientDlg.h"
#include "platform/TextEncoding.h"

namespace MainWindowFixture {

void Prepare(const TempFolder& runtimeFolder, const TempFolder& programFolder) {
    // Setting exactly owner_all (0700) matters because the XDG base directory rules require the
    // runtime folder to be private to its owner.
    std::filesystem::permissions(runtimeFolder.Path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", runtimeFolder.Path().c_str(), 1);
    ContentServer::SetBaseAddress("http://127.0.0.1:9/");  // no download gets far
    theApp.m_strProgramFolder = programFolder.WideFolder();
    theApp.m_pSetInfo = std::make_unique<SetInfo>();
    theApp.m_gameMap.clear();
    ClassInfo newest{WideToLocal(L"每日最新"), "99", {}};
    newest.subClassMap["1"] =
        SubClassInfo{WideToLocal(L"今日新游"), "1", {{"1", "a"}, {"2", "b"}, {"3", "c"}}};
    // Assigning the map replaces every class, so tests add their own classes only after Prepare.
    theApp.m_classMap = {{"99", newest}};
}

void FailByItself(const CTavrin_ClientDlg& window, unsigned gameId) {
    // The worker's status is posted before the removal result, so the window handles the failure
    // report first.
    PostMessage(window.Handle(), WM_DOWNLOAD_STATUS, MakeParam(gameId, DL_NO_HEADERS), 0);
    PostMessage(window.Handle(), WM_DOWNLOAD_RESULT, MakeParam(gameId, OP_REMOVE), OP_FAILED);
}

}  // namespace MainWindowFixture
