/*
 * Keeps one markup text per sub-class of the current class, keyed by the number leading each
 * catalogue key, and draws them stepping by the skin's bar rectangle. SetSubClasses fills and
 * styles the buttons, then hides the bar; Show(true) selects the remembered sub-class again, or
 * the first one. SelectSubClass moves the active colour from the old button to the new one and
 * posts the choice, packed with the class id, to the main window.
 */
#include "client/ui/SubClassBar.h"

#include "client/ui/MainWindowMessages.h"
#include "client/ui/MarkupValues.h"
#include "client/ui/SkinInfo.h"
#include "markup/GetSonicUI.h"
#include "markup/MarkupLibrary.h"
#include "markup/MarkupText.h"
#include "platform/TextEncoding.h"

namespace {

const wchar_t* const kSubClassMarkup =
    L"/global,c=%x,font,font_face=%s,font_height=%d,font_bold=1//a,p5=%d,btn_text='%s',btn_width=100/";

}  // namespace

SubClassBar::SubClassBar(QWidget* mainWindow, WindowHandle mainHandle, const SkinInfo* skin, const UiText* uiText)
    : m_mainWindow(mainWindow), m_mainHandle(mainHandle), m_pSkin(skin), m_pUiText(uiText) {}

SubClassBar::~SubClassBar() {
    MarkupLibrary& library = *GetSonicUI();
    for (auto& [id, button] : m_buttons) library.DestroyObject(button.text);
}

void SubClassBar::SetSubClasses(int classId, const std::map<std::string, SubClassInfo>& subClassMap) {
    m_classId = classId;
    // Buttons are only added or renamed here, never removed, so ids from an earlier class stay in
    // the map; keys with the same leading number share one button, the last key in map order
    // naming it.
    for (const auto& [key, info] : subClassMap) m_buttons[MarkupValues::LeadingNumber(key)].name = info.name;
    MarkupLibrary& library = *GetSonicUI();
    for (auto& [id, button] : m_buttons) {
        if (!button.text) button.text = library.CreateText();
        SetButtonMarkup(button, m_pSkin->subClassButtonStyle.color);
        button.text->SetClickCallback(MarkupText::kClickEvent, id, this, &SubClassBar::SelectSubClass);
    }
    Show(false);
}

void SubClassBar::SetButtonMarkup(ButtonItem& button, int color) {
    const SkinTextStyle& style = m_pSkin->subClassButtonStyle;
    button.text->SetMarkup(kSubClassMarkup, color, LocalToWide(m_pSkin->fontFace), style.height,
                           MarkupValues::ImageId(m_pSkin->subClassButtonImage),
                           MarkupValues::CatalogueText(button.name));
}

void SubClassBar::Show(bool visible) {
    for (auto& [id, button] : m_buttons) button.text->SetVisible(visible ? 1 : 0, 1);
    if (!visible || m_buttons.empty()) return;
    auto current = m_buttons.find(m_currentSubClass);
    if (current == m_buttons.end()) current = m_buttons.begin();
    // Cleared so that choosing the remembered sub-class again is not skipped by SelectSubClass's
    // same-id check.
    m_currentSubClass = 0;
    SelectSubClass(nullptr, current->first);
}

void SubClassBar::SelectSubClass(MarkupText*, int subClassId) {
    if (subClassId == m_currentSubClass) return;
    // The previous button gets its plain colour and released state back, and its click callback is
    // set again after its markup is rewritten.
    if (auto old = m_buttons.find(m_currentSubClass); old != m_buttons.end()) {
        old->second.text->SetLinkState(MarkupText::kLinkReleased);
        SetButtonMarkup(old->second, m_pSkin->subClassButtonStyle.color);
        old->second.text->SetClickCallback(MarkupText::kClickEvent, old->first, this, &SubClassBar::SelectSubClass);
    }
    m_currentSubClass = subClassId;
    auto chosen = m_buttons.find(subClassId);
    if (chosen == m_buttons.end()) return;
    SetButtonMarkup(chosen->second, m_pSkin->subClassButtonStyle.activeColor);
    chosen->second.text->SetLinkState(MarkupText::kLinkChosen);
    // Both ids are cut to 16 bits before packing; e.g. class 3 and sub-class 70000 send 3 and
    // 4464.
    PostMessage(m_mainHandle, WM_SELECT_SUBCLASS, MakeParam(m_classId & 0xFFFF, subClassId & 0xFFFF), 0);
}

void SubClassBar::Paint(QPainter& painter) {
    const SkinRect& bar = m_pSkin->subClassBarRect;
    int j = 0;
    for (auto& [id, button] : m_buttons) {
        // Only the first kMaxShown buttons in id order are drawn; button j sits at (left +
        // right*j, top + bottom*j), e.g. steps 0 and 30 from (10, 100) put the third button at
        // (10, 160).
        if (j == kMaxShown) break;
        button.text->DrawAt(painter, bar.left + bar.right * j, bar.top + bar.bottom * j, m_mainWindow);
        ++j;
    }
}
