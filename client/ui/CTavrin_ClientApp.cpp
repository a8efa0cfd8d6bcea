#include "client/ui/CTavrin_ClientApp.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>

#include "client/core/ProgramFolder.h"
#include "client/core/XmlData.h"
#include "client/ui/CTavrin_ClientDlg.h"
#include "client/ui/LoadingDlg.h"
#include "platform/DialogResult.h"
#include "platform/Files.h"
#include "platform/ResourceModule.h"
#include "platform/SingleInstanceLock.h"

CTavrin_ClientApp theApp;

namespace {

const wchar_t* const kDisplayName = L"Orbelle";

// The system's own box: no window of the program exists yet.
void SystemBox(const QString& text) {
    QMessageBox::information(nullptr, QString::fromStdWString(kDisplayName), text, QMessageBox::Ok);
}

}  // namespace

CTavrin_ClientApp::CTavrin_ClientApp() = default;
CTavrin_ClientApp::~CTavrin_ClientApp() = default;

std::wstring CTavrin_ClientApp::MakeProgramFolder(const std::wstring& executableFolder) {
    return ::MakeProgramFolder(executableFolder);
}

int CTavrin_ClientApp::InitInstance() {
    m_hMutex = std::make_unique<SingleInstanceLock>(kDisplayName);
    switch (m_hMutex->Acquire()) {
    case SingleInstanceLock::Result::Acquired:
        break;
    case SingleInstanceLock::Result::HeldByAnother:
        SystemBox(QStringLiteral("该程序正在运行！"));
        m_hMutex.reset();
        return 1;
    case SingleInstanceLock::Result::Failed:
        SystemBox(QStringLiteral("Create mutex error."));
        m_hMutex.reset();
        return -1;
    }
    // The hidden main window (in the tray) and the closed splash must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);

    m_strProgramFolder = MakeProgramFolder(Files::ExecutableFolder());
    QDir::setCurrent(QString::fromStdWString(m_strProgramFolder));
    m_pSetInfo = std::make_unique<SetInfo>();

    ResourceModule skinLibrary;
    if (!skinLibrary.Open(Files::FromWide(m_strProgramFolder) / kSkinLibraryName)) {
        SystemBox(QStringLiteral("加载皮肤文件失败"));
        m_hMutex.reset();
        return 0;
    }
    m_pSkin = std::make_unique<SkinInfo>();
    LoadSkinImages(skinLibrary, *m_pSkin);
    skinLibrary.Close();

    {
        LoadingDlg splash;
        splash.exec();
    }
    {
        // The window goes after the save, so a second quit signal meanwhile finds its handler
        // and cannot cut the save short.
        CTavrin_ClientDlg mainWindow;
        mainWindow.DoModal();
        SaveStatesOnExit(mainWindow);
    }
    // The icons hold pixmaps, which must go while the Qt application object still exists.
    m_pSkin.reset();
    m_hMutex.reset();
    return 0;
}

void CTavrin_ClientApp::SaveStatesOnExit(CTavrin_ClientDlg& window) {
    XmlData store(m_strProgramFolder);
    if (store.SaveGameStates(L"gamelist.xml", m_gameMap)) return;
    if (window.TellExitSaveFailed() == IDOK) store.SaveGameStates(L"gamelist.xml", m_gameMap);
}
