#pragma once

#include <string>

#include <QRect>

#include "client/core/GameInfo.h"
#include "client/ui/ButtonItem.h"
#include "platform/WindowHandle.h"

class InfoScreen;
class MarkupText;
class QPainter;
class QWidget;
struct SkinInfo;
class UiText;

// The strip along the bottom of the main window's left area that shows the chosen game:
// title, source name, an info line, the intro and tips tabs, one button per cached picture,
// and the download or open button or, while the game downloads, a progress bar with a stop
// button. It draws into the main window when that window paints and posts the user's
// actions to it; its pictures and texts are shown by the picture view.
class GameDetailPanel {
public:
    // Click parameters of the action and stop buttons.
    static constexpr int kStop = 0;
    static constexpr int kOpen = 1;
    static constexpr int kDownload = 2;
    // Click parameters of the tabs.
    static constexpr int kIntroTab = 0;
    static constexpr int kTipsTab = 1;

    GameDetailPanel(const SkinInfo* skin, const UiText* uiText, QWidget* mainWindow, WindowHandle mainHandle,
                    InfoScreen* infoScreen, std::wstring programFolder);
    ~GameDetailPanel();
    GameDetailPanel(const GameDetailPanel&) = delete;
    GameDetailPanel& operator=(const GameDetailPanel&) = delete;

    // The chosen game, or an empty record for none. The same game again changes nothing.
    void ShowGame(GameInfo game);
    // Status 1: progress at the percent; 0: the download button again. False for a game
    // that is not shown.
    bool SetDownloadState(int gameId, int status, int percent);
    // The action button's label (GBK) and click parameter, for the shown game only.
    void SetButtonText(int gameId, const std::string& label, int parameter);
    void Resize(int width, int height);
    void RefreshView();
    void Paint(QPainter& painter, QWidget* mainWindow);

    void OnButtonClick(MarkupText* text, int parameter);
    void OnInfoTabClick(MarkupText* text, int tab);
    void ShowPicture(MarkupText* text, int page);

    // What the panel holds, for its owner and tests.
    const std::string& ShownId() const { return m_shownId; }
    const QRect& Area() const { return m_area; }
    const ButtonMap& PageButtons() const { return m_pageButtons; }
    int CurrentPage() const { return m_currentPage; }
    bool ProgressShown() const { return m_progressShown; }
    int Percent() const { return m_percent; }
    const MarkupText& ActionButton() const { return *m_pActionButton; }
    const MarkupText& StopButton() const { return *m_pStopButton; }
    const MarkupText& TitleText() const { return *m_pTitleText; }
    const MarkupText& SourceNameText() const { return *m_pSourceNameText; }
    const MarkupText& InfoLineText() const { return *m_pInfoLineText; }

private:
    void CreateTabs();
    void ShowEmpty();
    // The title and the source name, cut to the width of the area.
    void SetNames();
    void SetActionButton(const std::wstring& label, int parameter);
    void SetPageMarkup(ButtonItem& button, int page, int color);
    void HideProgress();
    void ShowDefaultPicture();
    void InvalidateButton();
    void InvalidateStrip();
    bool IsShown(int gameId) const;
    void PaintProgress(QPainter& painter) const;

    std::wstring m_strProgramFolder;
    std::string m_shownId;
    QRect m_area;  // in the main window's client coordinates
    const SkinInfo* m_pSkin;
    const UiText* m_pUiText;
    QWidget* m_pMainWindow;
    WindowHandle m_mainHandle;
    MarkupText* m_pTitleText = nullptr;
    MarkupText* m_pSourceNameText = nullptr;
    MarkupText* m_pInfoLineText = nullptr;
    InfoScreen* m_pInfoScreen;
    MarkupText* m_pActionButton = nullptr;
    MarkupText* m_pStopButton = nullptr;
    MarkupText* m_pPercentText = nullptr;
    int m_percent = 0;
    bool m_progressShown = false;
    ButtonMap m_pageButtons;  // page number from 1 to the picture's relative path
    MarkupText* m_pIntroTab = nullptr;
    MarkupText* m_pTipsTab = nullptr;
    std::wstring m_title;  // the shown game's names as markup text
    std::wstring m_sourceName;
    std::wstring m_introText;
    std::wstring m_tipsText;
    int m_currentPage = 0;
};
