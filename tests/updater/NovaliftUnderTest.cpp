// Linked beside the updater's own main into a test copy of Novalift: it answers every system box
// as the user who wants the update would (the question with "是", a notice with "确定"), writing
// each one's title and text to standard output.
#include <QCoreApplication>
#include <QTimer>

#include "SystemBoxes.h"

namespace {

void AnswerBoxes() {
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [] { AnswerOpenSystemBoxes(); });
    poll->start();
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(AnswerBoxes)
