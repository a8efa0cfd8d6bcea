#pragma once

#include <functional>
#include <ostream>

class CTavrin_ClientDlg;
class QDialog;

// A dialog of the main window that guards its exit: how the user opens it, the dialog while it
// is open (else null), and the warning "退出" gives meanwhile.
struct OpenDialogCase {
    const char* name;
    std::function<void(CTavrin_ClientDlg&)> open;
    std::function<QDialog*(const CTavrin_ClientDlg&)> dialog;
    const wchar_t* warning;
};

// The download manager and the settings dialog.
extern const OpenDialogCase kOpenDialogCases[2];

void PrintTo(const OpenDialogCase& row, std::ostream* out);
