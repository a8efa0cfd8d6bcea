/*
 * Builds an iconless notice box with one relabelled Ok button.
 */
#include "NoticeBox.h"

#include <QAbstractButton>

NoticeBox::NoticeBox(const QString& title, const QString& text)
    : QMessageBox(QMessageBox::NoIcon, title, text, QMessageBox::Ok) {
    // Ok was requested above, so button() finds it here.
    button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
}
