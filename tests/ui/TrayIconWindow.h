#pragma once

#include <QString>
#include <QWidget>

class QSystemTrayIcon;

// The client's tray icon as an XEmbed tray host shows it: a small window of its own, apart
// from the client's windows, that hands a right press to the tray icon as Qt's own icon window
// does (it opens the icon's menu at the pointer and reports a context click). The offscreen
// platform has no tray, so the tests click this one; every click goes through the window
// system, where modal windows block.
class TrayIconWindow : public QWidget {
  public:
    explicit TrayIconWindow(QSystemTrayIcon& tray);

    // Right-clicks the icon, then clicks the menu's entry of that text. False when no menu
    // opened or it lacks the entry.
    bool Choose(const QString& entry);

  protected:
    void mousePressEvent(QMouseEvent* event) override;

  private:
    QSystemTrayIcon& m_tray;
};
