/*
 * Implements the test tray window: a right press opens the tray icon's context menu and reports a
 * context activation. Choose clicks a menu entry found by its text, and both of its clicks go
 * through the window system.
 */
#include "TrayIconWindow.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QSystemTrayIcon>

#include "GuiTest.h"

namespace {

constexpr int kIconSize = 22;

}  // namespace

TrayIconWindow::TrayIconWindow(QSystemTrayIcon& tray)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_tray(tray) {
    setGeometry(600, 500, kIconSize, kIconSize);
    show();
}

bool TrayIconWindow::Choose(const QString& entry) {
    GuiTest::ClickThroughWindowSystem(*this, rect().center(), Qt::RightButton);
    QMenu* menu = m_tray.contextMenu();
    // No menu, or a menu that did not open (for instance because a modal window blocked the
    // click), means nothing can be chosen.
    if (!menu || !menu->isVisible()) return false;
    for (QAction* action : menu->actions()) {
        if (action->text() != entry) continue;
        GuiTest::ClickThroughWindowSystem(*menu, menu->actionGeometry(action).center());
        return true;
    }
    // The open menu is hidden when the entry is missing, so a failed choice leaves no menu up.
    menu->hide();
    return false;
}

void TrayIconWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton) return;
    if (QMenu* menu = m_tray.contextMenu()) menu->popup(event->globalPosition().toPoint());
    emit m_tray.activated(QSystemTrayIcon::Context);
}
