#pragma once

#include <array>
#include <string>

#include "client/core/ClassInfo.h"
#include "client/ui/ButtonItem.h"
#include "platform/WindowHandle.h"

class MarkupText;
class QPainter;
class QWidget;
class UiText;
struct SetInfo;
struct SkinInfo;

// The main window's frame: caption buttons, the row of class buttons, the online and local
// list tabs and the status line along the bottom edge. It draws into the main window when
// that paints and turns clicks into messages posted to it.
class TopBar {
public:
    enum ListTab { kOnlineTab = 0, kLocalTab = 1 };
    // The texts SetSpeed changes.
    enum SpeedText { kDownloadCount = 3, kSpeed = 4 };

    TopBar(QWidget* mainWindow, WindowHandle mainHandle, const SkinInfo* skin, const UiText* uiText,
           const SetInfo* setInfo);
    ~TopBar();
    TopBar(const TopBar&) = delete;
    TopBar& operator=(const TopBar&) = delete;

    // One button per class, in ascending id.
    void ShowClasses(const ClassMap& classMap);
    // The class buttons' click; marks the class and posts WM_SELECT_CLASS for it.
    void SelectClass(MarkupText* ignored, int classId);
    // tab 0 online, any other value local; search 1 adds the search mark to the label.
    void SetTabCounts(int tab, int search, int count);
    void SetSpeed(const std::string& text, int which);
    void SetCurrentListTab(int tab) { m_currentListTab = tab; }
    void Paint(QPainter& painter);

    void OnCaptionClick(MarkupText* ignored, int parameter);
    void OnListTabClick(MarkupText* ignored, int parameter);
    void OnLinkClick(MarkupText* ignored, int parameter);

    int CurrentClass() const { return m_currentClass; }
    int CurrentListTab() const { return m_currentListTab; }
    const ButtonMap& ClassButtons() const { return m_classButtons; }
    const MarkupText& Text(int index) const { return *m_texts[index]; }
    const MarkupText& Tab(int tab) const { return tab == kOnlineTab ? *m_onlineTab : *m_localTab; }

    // The indexes of the bar's own texts.
    enum TextIndex {
        kClose, kMaximize, kRestore, kMinimize, kVersion, kContact, kCount, kSpeedText, kManagerLink,
        kTextCount
    };

private:
    void CreateStrings();
    void InitStrings();
    void SetClassMarkup(ButtonItem& button, int color);
    void SetStatusText(MarkupText* text, const std::wstring& content);

    QWidget* m_mainWindow;
    WindowHandle m_mainHandle;
    ButtonMap m_classButtons;
    int m_currentClass = 0;
    const SkinInfo* m_pSkin;
    const UiText* m_pUiText;
    const SetInfo* m_pSetInfo;
    MarkupText* m_onlineTab = nullptr;
    MarkupText* m_localTab = nullptr;
    int m_currentListTab = kOnlineTab;
    std::array<MarkupText*, kTextCount> m_texts{};
};
