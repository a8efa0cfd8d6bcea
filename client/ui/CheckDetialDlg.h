#pragma once

#include <array>
#include <memory>

#include <QDialog>

#include "platform/BodyDrag.h"
#include "platform/MessageWindow.h"
#include "platform/OffscreenBitmap.h"
#include "platform/WindowHandle.h"

class DownedDlg;
class DowningDlg;
class MarkupText;
class UiText;
struct SkinInfo;

// The download manager: a borderless 640 x 430 window with three tabs (downloading,
// downloaded, trash) in its left column and the chosen pane beside them. While it is open
// it relays WM_DOWNLOAD_CHANGED and WM_GAME_PROGRESS from the main window to the
// downloading pane, and the panes report their counts to it with WM_PANE_CHANGED.
// Enter and Esc leave it open; the close link ends it with IDCANCEL. done(IDOK) ends it
// at once (the client's quit request).
class CheckDetialDlg : public QDialog {
public:
    explicit CheckDetialDlg(WindowHandle hMainWnd);
    ~CheckDetialDlg() override;

    WindowHandle Handle() const { return m_messages.Handle(); }

    // Click callback of the close link (0) and the tabs (1 downloading, 2 downloaded, 3 trash).
    void SetPane(MarkupText* text, int pane);
    void OnDownloadChanged(WPARAM wParam, LPARAM lParam);
    void OnGameProgress(WPARAM wParam, LPARAM lParam);
    void OnPaneChanged(WPARAM wParam, LPARAM lParam);

    int ShownPane() const { return m_nShownPane; }
    const DowningDlg& DowningPane() const { return *m_pDowningPane; }
    DownedDlg& DownedPane() { return *m_pDownedPane; }
    DownedDlg& TrashPane() { return *m_pTrashPane; }
    const MarkupText* PaneLabel(int index) const { return m_paneLabels[static_cast<size_t>(index)]; }

    // Enter and Esc do nothing.
    void accept() override {}
    void reject() override {}

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void OnInitDialog();
    void BuildBackground();
    void CreatePanes();
    void CreateTexts();
    QWidget* PaneWidget(int pane) const;

    const SkinInfo* m_pSkin;
    const UiText* m_pUiText;
    WindowHandle m_hMainWnd;
    std::unique_ptr<DowningDlg> m_pDowningPane;
    std::unique_ptr<DownedDlg> m_pDownedPane;
    std::unique_ptr<DownedDlg> m_pTrashPane;
    OffscreenBitmap m_pBackground;
    MarkupText* m_pTitleText = nullptr;
    MarkupText* m_pCloseLink = nullptr;
    std::array<MarkupText*, 3> m_paneLabels{};
    std::array<MarkupText*, 3> m_paneTabs{};
    int m_nPane = 1;
    int m_nShownPane = -1;
    BodyDrag m_drag;
    MessageWindow m_messages;
};
