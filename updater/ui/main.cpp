// Novalift: keeps the program folder current and hands it back to the client.
// Configuration, update check, the user's answer, then the progress window.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

#include "CNovaliftDlg.h"
#include "RecoveryFailure.h"
#include "platform/Files.h"
#include "platform/SingleInstanceLock.h"
#include "updater/core/CNovaliftApp.h"

int main(int argc, char** argv) {
    // One updater at a time for each program folder; a second one leaves quietly. The
    // folder is that of the running executable, so every way of naming it is the same lock.
    const std::wstring folder = Files::ExecutableFolder();
    SingleInstanceLock lock(L"Novalift " + folder);
    if (lock.Acquire() != SingleInstanceLock::Result::Acquired) return 0;

    // An update that was ended part-way is finished or undone before anything is compared.
    CNovaliftApp theApp(folder);
    const bool recovered = theApp.RecoverFolder() != UpdateJournal::Recovery::Failed;
    if (!theApp.LoadLocalConfig() && recovered) return 0;

    QApplication application(argc, argv);
    if (!recovered) {
        RecoveryFailure::Report(theApp);
        return 1;
    }
    if (!theApp.CheckForUpdates()) return 0;

    QMessageBox question(
        QMessageBox::NoIcon, QStringLiteral("升级提示"),
        QStringLiteral("发现 %1 有新版本，是否升级？").arg(QString::fromStdWString(theApp.m_strWindowName)),
        QMessageBox::Yes | QMessageBox::No);
    question.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
    question.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    if (question.exec() == QMessageBox::No) return 0;

    CNovaliftDlg dialog(theApp);
    dialog.exec();
    return 0;
}
