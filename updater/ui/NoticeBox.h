#pragma once

#include <QMessageBox>

// A notice of the updater: a system box with one "确定" button and no icon, shown without owner.
class NoticeBox : public QMessageBox {
public:
    NoticeBox(const QString& title, const QString& text);
};
