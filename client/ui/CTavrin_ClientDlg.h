#pragma once

#include <map>
#include <set>
#include <memory>
#include <string>

#include <QEventLoop>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include "client/ui/DownloadFailureTeller.h"
#include "platform/BodyDrag.h"
#include "platform/Message.h"
#include "platform/MessageWindow.h"
#include "platform/OffscreenBitmap.h"

class CheckDetialDlg;
class DownControlThread;
class GameStateSaver;
class GameDetailPanel;
class GameSetDlg;
class InfoScreen;
class ListDlg;
class MarkupText;
class QLineEdit;
class QSystemTrayIcon;
class QuitChannelListener;
class SubClassBar;
class TopBar;
class UnzipThread;

// The client's main window: a borderless, skinned window of at least 970 x 630 with the
// frame bar, the sub-class bars, the list pane, the picture view and the detail panel, the
// search box and the settings button, and the tray icon. It is the one window the panes,
// panels and threads post to; its handlers change the game table and pass requests on to
// the download control thread and the unzip thread.
class CTavrin_ClientDlg : public QWidget {
public:
    static constexpr int kMinWidth = 970;
    static constexpr int kMinHeight = 630;

    CTavrin_ClientDlg();
    ~CTavrin_ClientDlg() override;

    // Builds the window, shows it centred and runs until EndDialog; returns its result.
    int DoModal();
    // Builds everything and shows the window (the first half of DoModal).
    void OnInitDialog();
    // Ends the window: the game states changed last are written, and no message box opens
    // any more.
    void EndDialog(int result);
    WindowHandle Handle() const { return m_messages.Handle(); }
    // After the window has ended, that the states could not be written on the way out: on
    // standard error, and to a user who chose to leave in a box that a quit request ends. IDOK
    // when the user answered it, and the write is worth trying once more.
    int TellExitSaveFailed();

    // Shows the online and local counts of the current class and sub-class on the list tabs.
    void RefreshTabCounts();

    // Handlers of the window's own texts and of the tray.
    void OnToolbarClick(MarkupText* ignored, int parameter);
    void OnExit();

    // Set exactly while the download manager and the settings dialog are open.
    CheckDetialDlg* m_pDownloadManager = nullptr;
    GameSetDlg* m_pGameSetDlg = nullptr;

    // What the tests look at.
    const TopBar* Bar() const { return m_pTopBar.get(); }
    const ListDlg* List() const { return m_pListDlg; }
    const GameDetailPanel* DetailPanel() const { return m_pDetailPanel.get(); }
    const SubClassBar* SubClassBarOf(int classId) const;
    int ClassId() const { return m_nClassId; }
    int SubClassId() const { return m_nSubClassId; }
    bool IsOnlineList() const { return m_bOnlineList; }
    bool IsMaximized() const { return m_bMaximized; }
    bool IsTrayAnimating() const { return m_bTrayAnimating; }
    int TrayFrame() const { return m_nTrayFrame; }
    int DownloadCount() const { return m_nDownloadCount; }
    bool IsRunning() const { return m_loop.isRunning(); }
    QLineEdit* SearchEdit() const { return m_pSearchEdit; }
    const DownloadFailureTeller& FailureTeller() const { return m_failureTeller; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Shell.
    void RegisterMessages();
    void CreateToolTexts();
    void CreateTray();
    void StartThreads();
    void StartUpdater();
    void CreatePanels();
    void SetWindowShape(int width, int height);
    void BuildBackground(int width, int height);
    void LayOut(int width, int height);
    void OnOK();
    void Search();
    void OnCaptionButton(WPARAM wParam);
    void HideToTray();
    void ShowFromTray();
    void OnClientQuit();
    // Stops the downloads and the unzip thread, keeps how each download and deletion that ended
    // meanwhile ended, and ends the window.
    void EndWithWorkSettled();
    void OnDownloadCount(WPARAM wParam);
    void OnTrayAnimation();
    void SetTrayIcon(int frame, const QString& tip);
    void ShowBox(const wchar_t* title, const std::wstring& text) const;
    int RunBox(const wchar_t* title, const std::wstring& text, bool twoButtons) const;
    void StartKeepingStates();
    void StopKeepingStates();
    void TellStatesUnsaved();
    // An unreadable catalogue, set aside or not.
    void TellUnreadableCatalogue();
    void OpenSettings();
    void OpenDownloadManager();
    void PostToDownloadManager(UINT message, WPARAM wParam, LPARAM lParam) const;

    // Message hub.
    void OnSelectClass(WPARAM wParam);
    void OnSelectSubClass(WPARAM wParam);
    void OnShowList(WPARAM wParam);
    void OnGameAction(WPARAM wParam);
    void AddDownloadOf(int gameId, const std::string& sizeText);
    void OnOpenDialog(WPARAM wParam);
    void OnRequestProgress(WPARAM wParam);
    void OnLocalGameAction(WPARAM wParam, LPARAM lParam);
    void OnRunResult(int gameId, unsigned result, unsigned failed);
    void OnShowGame(WPARAM wParam);
    void OnDownloadStatus(WPARAM wParam, LPARAM lParam);
    void OnGameProgress(WPARAM wParam, LPARAM lParam);
    void OnDownloadResult(WPARAM wParam, LPARAM lParam);
    void ResumeDownloads();
    void ShowAddRefusal(int result) const;
    void OnGameDeleted(int gameId, bool failed);
    // The list the user chose; a rebuild of the list shown.
    void ShowList(bool local, int sortType);
    void RebuildList(bool local, int sortType);
    void SetTabCount(int tab, int count);
    void SetDownloadState(int gameId, int status, int percent);
    void PostToSelf(UINT message, WPARAM wParam, LPARAM lParam = 0) const;

    MessageWindow m_messages;
    bool m_bMaximized = false;
    QRect m_rcRestore;
    QSystemTrayIcon* m_pTray = nullptr;
    std::unique_ptr<TopBar> m_pTopBar;
    std::map<int, std::unique_ptr<SubClassBar>> m_subClassBars;
    std::unique_ptr<GameDetailPanel> m_pDetailPanel;
    ListDlg* m_pListDlg = nullptr;  // child windows, owned as children
    InfoScreen* m_pInfoScreen = nullptr;
    std::unique_ptr<DownControlThread> m_pDownControlThread;
    std::unique_ptr<UnzipThread> m_pUnzipThread;
    QuitChannelListener* m_pQuitChannel = nullptr;
    QLineEdit* m_pSearchEdit = nullptr;
    MarkupText* m_pSearchButton = nullptr;
    MarkupText* m_pSettingsButton = nullptr;
    MarkupText* m_pSettingsLabel = nullptr;
    OffscreenBitmap m_pBackground;
    int m_nClassId = 0;
    int m_nSubClassId = 0;
    bool m_bOnlineList = true;
    bool m_bTrayAnimating = false;
    int m_nTrayFrame = 0;
    int m_nDownloadCount = 0;
    DownloadFailureTeller m_failureTeller;
    // Downloads whose end was reported and whose removal the control thread has not yet
    // confirmed: failed or not.
    std::map<int, bool> m_endingDownloads;
    // Games whose deletion was asked of the unzip thread and not yet answered.
    std::set<int> m_pendingDeletions;
    QTimer m_downloadTick;
    QTimer m_resumeTimer;
    QTimer m_trayTimer;
    std::unique_ptr<GameStateSaver> m_pStateSaver;
    QTimer m_stateWatch;
    BodyDrag m_drag;
    QEventLoop m_loop;
    int m_result = 0;
    bool m_initialised = false;
    bool m_bEnded = false;
    bool m_bQuitRequested = false;  // by the updater or a signal, not by the user
};
