#pragma once

#include <array>

#include <QDialog>

#include "platform/BodyDrag.h"
#include "platform/OffscreenBitmap.h"

class MarkupText;
class QLineEdit;
class UiText;
struct SetInfo;
struct SkinInfo;

// The settings dialog: a borderless 400 x 200 window with three tabs of two options each
// (general: autostart, close to tray; downloads: resume unfinished, most downloads at once;
// games: desktop shortcut, run when downloaded). OK and Apply store the shown tab's values
// only and write "set.xml"; the first tab also writes or removes the autostart entry.
// Quit, the close link and Esc store nothing; done(IDOK) ends it without storing (the
// client's quit request).
class GameSetDlg : public QDialog {
  public:
    GameSetDlg();
    ~GameSetDlg() override;

    // Click callbacks: tabs 1 to 3, 0 closes; options 1 to 5; 1 OK, 2 Apply.
    void ShowTab(MarkupText* text, int tab);
    void OnCheck(MarkupText* text, int option);
    void Save(MarkupText* text, int mode);

    // Enter stores and closes; Esc closes with IDCANCEL.
    void accept() override;
    void reject() override;

    int ShownTab() const { return m_nShownTab; }
    bool OptionState(int option) const;
    // The option's check box and text (options 1 to 5), and a tab's link (tabs 1 to 3).
    MarkupText* OptionText(int option) const;
    const MarkupText* TabLink(int tab) const { return m_tabLinks[static_cast<size_t>(tab - 1)]; }
    QLineEdit& MaxnumEdit() const { return *m_pMaxnumEdit; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    static constexpr int kOptionCount = 5;

    void OnInitDialog();
    void BuildBackground();
    void CreateTexts();
    void LoadValues();
    void ShowTabTexts(int tab, bool show);
    bool& State(int option);
    bool StoreAutostart();
    bool StoreMaxnum();

    OffscreenBitmap m_pBackground;
    const SkinInfo* m_pSkin;
    const UiText* m_pUiText;
    SetInfo* m_pSetInfo;
    MarkupText* m_pTitleText = nullptr;
    MarkupText* m_pCloseLink = nullptr;
    std::array<MarkupText*, 3> m_tabLabels{};
    std::array<MarkupText*, 3> m_tabLinks{};
    MarkupText* m_pAutostartText = nullptr;
    bool m_bAutostart = false;
    MarkupText* m_pExitText = nullptr;
    bool m_bExit = false;
    MarkupText* m_pAutodownText = nullptr;
    bool m_bAutodown = false;
    MarkupText* m_pMaxnumLabel = nullptr;
    int m_nMaxnum = 0;
    MarkupText* m_pShortcutText = nullptr;
    bool m_bShortcut = false;
    MarkupText* m_pAutogameText = nullptr;
    bool m_bAutogame = false;
    MarkupText* m_pOkButton = nullptr;
    MarkupText* m_pApplyButton = nullptr;
    MarkupText* m_pQuitButton = nullptr;
    int m_nTab = 1;
    int m_nShownTab = -1;
    int m_nWidth = 400;
    int m_nHeight = 200;
    QLineEdit* m_pMaxnumEdit;  // IDC_MAXNUM_EDIT, a child of the dialog
    bool m_bEnded = false;
    BodyDrag m_drag;
};
