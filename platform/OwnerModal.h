#pragma once

class QDialog;
class QWidget;

// Runs a dialog modally the way a dialog blocks its owner window only: the client window on
// top (the topmost modal window running, else the owner given) and the windows beneath it
// take no input until the dialog ends, while every other window keeps its input, the tray
// icon's among them. Without any owner the whole application is blocked. A dialog that was not
// placed opens centred on its owner, or on the screen without one.
class OwnerModal {
  public:
    static int Exec(QDialog& dialog, const QWidget* owner);
};
