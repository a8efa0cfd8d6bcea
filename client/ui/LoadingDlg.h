#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <QDialog>

#include "platform/BodyDrag.h"
#include "platform/Message.h"
#include "platform/MessageWindow.h"

class MarkupText;
class MarkupWindowSkin;
class MessageThread;

// The start-up window: it starts the loader thread, shows one line for each stage the
// loader reports with WM_LOAD_STAGE and ends with IDOK at stage 100. Enter, Esc and the
// close command do nothing; the body drags the window. The loader thread is stopped and
// joined when the window goes (its work is done by stage 100).
class LoadingDlg : public QDialog {
public:
    // Makes the loader thread that reports to the splash's handle; it is started and sent
    // WM_START_LOAD when the splash first shows.
    using LoaderFactory = std::function<std::unique_ptr<MessageThread>(WindowHandle splash)>;

    // The client's own start: the loader LoadingTd over theApp's tables.
    LoadingDlg();
    explicit LoadingDlg(LoaderFactory makeLoader);
    ~LoadingDlg() override;

    WindowHandle Handle() const { return m_messages.Handle(); }
    LPARAM OnLoadStage(WPARAM wParam, LPARAM lParam);
    const MarkupText& StageText() const { return *m_pStageText; }

    void accept() override {}
    void reject() override {}

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void OnInitDialog();
    void BuildStageTexts();
    void ShowLine(const std::wstring& text);

    std::map<int, std::wstring> m_stageTexts;
    std::map<int, std::wstring> m_failTexts;
    MarkupText* m_pStageText = nullptr;
    MarkupWindowSkin* m_pWindowSkin = nullptr;  // paints the splash picture; freed with the window
    MessageWindow m_messages;
    LoaderFactory m_makeLoader;
    std::unique_ptr<MessageThread> m_loader;
    BodyDrag m_drag;
};
