/*
 * Rows for a parameterised test of the main window's dialogs: each row opens its dialog one way,
 * reads the window's pointer to it, and holds the warning expected while it is open. PrintTo
 * labels each row by its name.
 */
#include "OpenDialogCase.h"

#include "client/ui/CTavrin_ClientDlg.h"
#include "client/ui/CheckDetialDlg.h"
#include "client/ui/GameSetDlg.h"
#include "client/ui/MainWindowMessages.h"

const OpenDialogCase kOpenDialogCases[2] = {
    {"DownloadManager",
     [](CTavrin_ClientDlg& window) {
         PostMessage(window.Handle(), WM_OPEN_DIALOG, MakeParam(DK_DOWNLOAD_MANAGER, 0), 0);
     },
     [](const CTavrin_ClientDlg& window) -> QDialog* { return window.m_pDownloadManager; },
     L"请关闭查看详情窗体！"},
    {"Settings", [](CTavrin_ClientDlg& window) { window.OnToolbarClick(nullptr, 1); },
     [](const CTavrin_ClientDlg& window) -> QDialog* { return window.m_pGameSetDlg; }, L"请关闭设置窗体！"},
};

void PrintTo(const OpenDialogCase& row, std::ostream* out) {
    *out << row.name;
}
