#pragma once

#include <map>
#include <string>

#include "client/core/SubClassInfo.h"
#include "client/ui/ButtonItem.h"
#include "platform/WindowHandle.h"

class MarkupText;
class QPainter;
class QWidget;
class UiText;
struct SkinInfo;

// The column of sub-class buttons of one class, down the main window's left edge. Showing
// the bar selects a sub-class, which posts WM_SELECT_SUBCLASS to the main window.
class SubClassBar {
public:
    // Buttons below this many are never drawn.
    static constexpr int kMaxShown = 12;

    SubClassBar(QWidget* mainWindow, WindowHandle mainHandle, const SkinInfo* skin, const UiText* uiText);
    ~SubClassBar();
    SubClassBar(const SubClassBar&) = delete;
    SubClassBar& operator=(const SubClassBar&) = delete;

    // One button per sub-class in ascending id; the bar ends hidden.
    void SetSubClasses(int classId, const std::map<std::string, SubClassInfo>& subClassMap);
    void Show(bool visible);
    // The buttons' click; marks the sub-class and posts WM_SELECT_SUBCLASS for it.
    void SelectSubClass(MarkupText* ignored, int subClassId);
    void Paint(QPainter& painter);

    int CurrentSubClass() const { return m_currentSubClass; }
    const ButtonMap& Buttons() const { return m_buttons; }

private:
    void SetButtonMarkup(ButtonItem& button, int color);

    QWidget* m_mainWindow;
    WindowHandle m_mainHandle;
    const SkinInfo* m_pSkin;
    const UiText* m_pUiText;
    ButtonMap m_buttons;
    int m_currentSubClass = 0;
    int m_classId = 0;
};
