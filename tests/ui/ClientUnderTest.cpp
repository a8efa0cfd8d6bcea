// Linked beside the client's own main into a test copy of the client: it answers the
// system message boxes of start-up, writing each one's title and text to standard output,
// and points the content server at the tests' one when the tests name it.
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "client/core/ContentServer.h"

namespace {

void AnswerStartUpBoxes() {
    if (const char* server = std::getenv("ORBELLE_TEST_CONTENT_SERVER"))
        ContentServer::SetBaseAddress(server);
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(window);
            if (!box || !box->isVisible()) continue;
            std::printf("box %s: %s\n", box->windowTitle().toUtf8().constData(),
                        box->text().toUtf8().constData());
            std::fflush(stdout);
            box->done(QMessageBox::Ok);
        }
    });
    poll->start();
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(AnswerStartUpBoxes)
