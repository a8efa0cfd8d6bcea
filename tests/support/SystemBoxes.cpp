/*
 * Finds each visible top-level message box, prints its title and text, flushes so the line is out
 * even if the process ends abruptly, and closes the box.
 */
#include "SystemBoxes.h"

#include <cstdio>

#include <QApplication>
#include <QMessageBox>

void AnswerOpenSystemBoxes() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(window);
        if (!box || !box->isVisible()) continue;
        std::printf("box %s: %s\n", box->windowTitle().toUtf8().constData(), box->text().toUtf8().constData());
        std::fflush(stdout);
        box->done(box->button(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok);
    }
}
