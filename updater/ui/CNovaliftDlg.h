#pragma once

#include <memory>

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>

#include "platform/Message.h"
#include "platform/WindowHandle.h"
#include "updater/core/ClientHandOver.h"

class CNovaliftApp;
class MessageWindow;
class UpdateThread;

// The updater's progress window: asks the client to quit and waits for it, runs the
// update, shows the bytes received, and starts the client again at the end.
class CNovaliftDlg : public QDialog {
    Q_OBJECT
public:
    CNovaliftDlg(const CNovaliftApp& app, ClientHandOver::Timings timings = {});
    ~CNovaliftDlg() override;

    // Where the update thread's reports arrive.
    WindowHandle Handle() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void accept() override {}  // Enter does not close the window

private:
    void OnInitDialog();
    void StartUpdate();
    void OnUpdateProgress(WPARAM bytes);
    void OnUpdateFinished(WPARAM complete);
    // Esc and closing: ignored once the files are being replaced.
    bool OnCancel();
    void DrawTexts(QPainter& painter) const;
    QImage DrawBackground() const;

    const CNovaliftApp& m_app;
    QImage m_pSkinImage;
    QImage m_pBarImage;
    QImage m_background;  // the skin's slices at window size, made once
    double m_dPercent = 0;
    double m_dTotalBytes = 0;
    double m_dDoneBytes = 0;
    QFont m_font;
    QString m_strTitle;
    QString m_strStatus;
    QString m_strProgress;
    std::unique_ptr<UpdateThread> m_pUpdateThread;
    std::unique_ptr<MessageWindow> m_messages;
    ClientHandOver m_handOver;
    QPoint m_dragOffset;
};
