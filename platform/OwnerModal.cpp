#include "OwnerModal.h"

#include <QApplication>
#include <QDialog>
#include <QWindow>

int OwnerModal::Exec(QDialog& dialog, const QWidget* owner) {
    const QWidget* top = QApplication::activeModalWidget();
    if (!top || top == &dialog) top = owner;
    QWindow* ownerWindow = top ? top->window()->windowHandle() : nullptr;
    if (ownerWindow) {
        dialog.setWindowModality(Qt::WindowModal);
        dialog.winId();  // the dialog's own window, to which the owner is given
        dialog.windowHandle()->setTransientParent(ownerWindow);
    }
    return dialog.exec();
}
