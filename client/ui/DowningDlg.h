#pragma once

#include <map>
#include <memory>

#include <QWidget>

#include "client/ui/DowningItem.h"
#include "platform/MessageWindow.h"
#include "platform/WindowHandle.h"

class DowningList;
class UiText;
struct SkinInfo;

// The download manager's first pane: one row for each running or paused download. It keeps
// a record of every row, made from the game table and the download engine's progress
// reports, and hands a copy to its row list whenever a row changes. The row buttons come
// back as WM_ROW_BUTTON and leave as game actions for the main window; the pane never
// changes a download itself.
class DowningDlg : public QWidget {
public:
    DowningDlg(WindowHandle hMainWnd, WindowHandle hManagerWnd, QWidget* parent = nullptr);
    ~DowningDlg() override;

    WindowHandle Handle() const { return m_messages.Handle(); }

    // Makes the row of a game of the table from its record; false when the table has no such game.
    bool AddRow(int id, int percent, int speed);
    void OnDownloadChanged(WPARAM wParam, LPARAM lParam);
    void OnGameProgress(WPARAM wParam, LPARAM lParam);
    void OnRowButton(WPARAM wParam, LPARAM lParam);

    const std::map<int, DowningItem>& Rows() const { return m_rows; }
    const DowningList& RowList() const { return *m_pRowList; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnInitDialog();

    std::unique_ptr<DowningList> m_pRowList;
    const SkinInfo* m_pSkin;
    const UiText* m_pUiText;
    WindowHandle m_hMainWnd;
    WindowHandle m_hManagerWnd;
    std::map<int, DowningItem> m_rows;
    MessageWindow m_messages;
};
