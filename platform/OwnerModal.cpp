#include "OwnerModal.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QWindow>

namespace {

// Centred on the owner's frame, or on the screen without an owner.
void PlaceCentred(QDialog& dialog, const QWidget* owner) {
    QRect area;
    if (owner)
        area = owner->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    const QSize size = dialog.frameGeometry().size();
    dialog.move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
}

}  // namespace

int OwnerModal::Exec(QDialog& dialog, const QWidget* owner) {
    const QWidget* top = QApplication::activeModalWidget();
    if (!top || top == &dialog) top = owner;
    const QWidget* ownerWindow = top ? top->window() : nullptr;
    // The dialog is placed before its own window is made. A window made at one place and moved
    // to another while the window manager takes it on can be left, in Qt's record, at the place
    // of the frame the manager had not yet moved, and dialogs over it would open off it.
    if (!dialog.testAttribute(Qt::WA_Moved)) PlaceCentred(dialog, ownerWindow);
    if (ownerWindow && ownerWindow->windowHandle()) {
        dialog.setWindowModality(Qt::WindowModal);
        dialog.winId();  // the dialog's own window, to which the owner is given
        dialog.windowHandle()->setTransientParent(ownerWindow->windowHandle());
    }
    return dialog.exec();
}
