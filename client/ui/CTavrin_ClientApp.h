#pragma once

#include <memory>
#include <string>

#include "client/core/ClientTables.h"
#include "client/ui/SkinInfo.h"

class CTavrin_ClientDlg;
class SingleInstanceLock;

// The client's application object: the process-wide tables and the skin record, and the
// start-up that admits one instance, runs the splash and then the main window, and writes
// the games' states back on the way out.
class CTavrin_ClientApp : public ClientTables {
public:
    CTavrin_ClientApp();
    ~CTavrin_ClientApp();

    // Runs the client; needs the Qt application object. 0 after the main window has closed
    // or without a skin library, 1 when another instance runs, -1 when the single-instance
    // lock cannot be made.
    int InitInstance();
    // The program folder of the executable folder given, with its four subfolders.
    static std::wstring MakeProgramFolder(const std::wstring& executableFolder);
    // Writes every game's state into "gamelist.xml" and the download dates into "DownLog.xml";
    // a write that fails is told through the window that has ended, and tried once more when
    // the user has answered.
    void SaveStatesOnExit(CTavrin_ClientDlg& window);

    std::unique_ptr<SkinInfo> m_pSkin;
    std::unique_ptr<SingleInstanceLock> m_hMutex;
};

extern CTavrin_ClientApp theApp;
