/*
 * Builds and owns the main window's frame texts as markup objects: four caption buttons, two
 * links, three status lines, the online and local list tabs and one button per class. The
 * constructor creates the fixed texts and fills them from the skin, labels and set info;
 * ShowClasses adds class buttons later. Clicks come back through the markup library's callbacks
 * and become messages posted to the main window handle, while Paint draws every text at positions
 * taken from the window size and the skin's layout numbers. The destructor destroys every created
 * text through the markup library.
 */
#include "client/ui/TopBar.h"

#include <QPainter>
#include <QWidget>

#include "client/core/SetInfo.h"
#include "client/core/UiText.h"
#include "client/ui/MainWindowMessages.h"
#include "client/ui/MarkupValues.h"
#include "client/ui/SkinInfo.h"
#include "markup/GetSonicUI.h"
#include "markup/MarkupLibrary.h"
#include "markup/MarkupText.h"
#include "platform/TextEncoding.h"

using MarkupValues::ImageId;

namespace {

// Caption buttons carry only a picture id and a label; they take no colour or font.
const wchar_t* const kCaptionMarkup = L"/a,p5=%d,linkt='%s'/";
const wchar_t* const kLinkMarkup = L"/a,c=%x,font,font_face=%s,font_height=%d,linkl=2/%s";
const wchar_t* const kStatusMarkup = L"/c=%x,font,font_face=%s,font_height=%d/%s";
// The online tab is bold and the local one is not; both show the label followed by the count in
// brackets, e.g. count 12 gives label(12).
const wchar_t* const kOnlineTabMarkup =
    L"/global,c=%x,font,font_face=%s,font_height=%d,font_bold=1//a,p5=%d,btn_width=125,btn_text='%s(%d)'/";
const wchar_t* const kLocalTabMarkup =
    L"/global,c=%x,font,font_face=%s,font_height=%d//a,p5=%d,btn_width=125,btn_text='%s(%d)'/";
const wchar_t* const kClassMarkup =
    L"/global,c=%x,font,font_face=%s,font_height=%d,font_bold=1//a,p5=%d,btn_text='%s',btn_width=110/";

// Interface texts.
constexpr int kMinimizeLabel = 0, kMaximizeLabel = 1, kRestoreLabel = 2, kCloseLabel = 3, kVersionLabel = 4,
              kContactLabel = 5, kDownloadingLabel = 6, kSpeedLabel = 7, kManagerLabel = 8, kSearchLabel = 9,
              kOnlineLabel = 11, kLocalLabel = 12;


}  // namespace

TopBar::TopBar(QWidget* mainWindow, WindowHandle mainHandle, const SkinInfo* skin, const UiText* uiText,
               const SetInfo* setInfo)
    : m_mainWindow(mainWindow), m_mainHandle(mainHandle), m_pSkin(skin), m_pUiText(uiText), m_pSetInfo(setInfo) {
    // CreateStrings must run first, because InitStrings writes markup into the texts it creates.
    CreateStrings();
    InitStrings();
}

TopBar::~TopBar() {
    MarkupLibrary& library = *GetSonicUI();
    for (MarkupText* text : m_texts) library.DestroyObject(text);
    library.DestroyObject(m_onlineTab);
    library.DestroyObject(m_localTab);
    for (auto& [id, button] : m_classButtons) library.DestroyObject(button.text);
}

void TopBar::CreateStrings() {
    MarkupLibrary& library = *GetSonicUI();
    // Taken by reference so the array slots receive the new texts.
    for (MarkupText*& text : m_texts) text = library.CreateText();
    m_onlineTab = library.CreateText();
    m_localTab = library.CreateText();
}

void TopBar::InitStrings() {
    // Each caption row: its text slot, picture, label, and the parameter its click passes back to
    // OnCaptionClick.
    const struct {
        int index;
        const MarkupImage* image;
        int label;
        int parameter;
    } captions[] = {
        {kClose, m_pSkin->closeButtonImage, kCloseLabel, CB_CLOSE},
        {kMaximize, m_pSkin->maximizeButtonImage, kMaximizeLabel, CB_MAXIMIZE},
        {kRestore, m_pSkin->restoreButtonImage, kRestoreLabel, CB_RESTORE},
        {kMinimize, m_pSkin->minimizeButtonImage, kMinimizeLabel, CB_MINIMIZE},
    };
    for (const auto& caption : captions) {
        MarkupText* text = m_texts[caption.index];
        text->SetMarkup(kCaptionMarkup, ImageId(caption.image), MarkupValues::Label(*m_pUiText, caption.label));
        text->SetClickCallback(MarkupText::kClickEvent, caption.parameter, this, &TopBar::OnCaptionClick);
    }
    // Restore starts hidden, so the frame begins in the not-maximized look; OnCaptionClick swaps
    // it with maximize.
    m_texts[kRestore]->SetVisible(0, 1);

    const SkinTextStyle& style = m_pSkin->topBarTextStyle;
    const std::wstring face = LocalToWide(m_pSkin->fontFace);
    // The links' click parameters are the dialogs of WM_OPEN_DIALOG.
    const struct {
        int index;
        int label;
        int parameter;
    } links[] = {{kContact, kContactLabel, DK_CONTACT}, {kManagerLink, kManagerLabel, DK_DOWNLOAD_MANAGER}};
    for (const auto& [index, label, parameter] : links) {
        MarkupText* text = m_texts[index];
        text->SetMarkup(kLinkMarkup, style.color, face, style.height, MarkupValues::Label(*m_pUiText, label));
        text->SetClickCallback(MarkupText::kClickEvent, parameter, this, &TopBar::OnLinkClick);
    }

    // The version line is the label, a full-width colon, then the set info version passed through
    // Escape; the label is used as returned.
    SetStatusText(m_texts[kVersion], MarkupValues::Label(*m_pUiText, kVersionLabel) + L"：" +
                                         MarkupText::Escape(m_pSetInfo->version));
    // Both status numbers start at 0 so their lines show text before the first update.
    SetSpeed("0", kDownloadCount);
    SetSpeed("0", kSpeed);
}

void TopBar::SetStatusText(MarkupText* text, const std::wstring& content) {
    const SkinTextStyle& style = m_pSkin->topBarTextStyle;
    text->SetMarkup(kStatusMarkup, style.color, LocalToWide(m_pSkin->fontFace), style.height, content);
}

void TopBar::ShowClasses(const ClassMap& classMap) {
    // As with the sub-class bar, buttons are only added or renamed, never removed, so a later call
    // keeps earlier class ids.
    for (const auto& [key, info] : classMap) m_classButtons[MarkupValues::LeadingNumber(key)].name = info.name;
    MarkupLibrary& library = *GetSonicUI();
    for (auto& [id, button] : m_classButtons) {
        if (!button.text) button.text = library.CreateText();
        SetClassMarkup(button, m_pSkin->classButtonStyle.color);
        button.text->SetClickCallback(MarkupText::kClickEvent, id, this, &TopBar::SelectClass);
    }
}

void TopBar::SetClassMarkup(ButtonItem& button, int color) {
    const SkinTextStyle& style = m_pSkin->classButtonStyle;
    button.text->SetMarkup(kClassMarkup, color, LocalToWide(m_pSkin->fontFace), style.height,
                           ImageId(m_pSkin->classButtonImage), MarkupValues::CatalogueText(button.name));
}

void TopBar::SelectClass(MarkupText*, int classId) {
    // Clicking the current class again changes nothing and posts nothing.
    if (classId == m_currentClass) return;
    if (auto old = m_classButtons.find(m_currentClass); old != m_classButtons.end()) {
        old->second.text->SetLinkState(MarkupText::kLinkReleased);
        SetClassMarkup(old->second, m_pSkin->classButtonStyle.color);
        old->second.text->SetClickCallback(MarkupText::kClickEvent, old->first, this, &TopBar::SelectClass);
    }
    m_currentClass = classId;
    auto chosen = m_classButtons.find(classId);
    if (chosen == m_classButtons.end()) return;
    SetClassMarkup(chosen->second, m_pSkin->classButtonStyle.activeColor);
    chosen->second.text->SetLinkState(MarkupText::kLinkChosen);
    // Only the class id, cut to 16 bits, is posted; the other half of the parameter is 0.
    PostMessage(m_mainHandle, WM_SELECT_CLASS, MakeParam(classId & 0xFFFF, 0), 0);
}

void TopBar::SetTabCounts(int tab, int search, int count) {
    // Any tab value other than kOnlineTab is handled as the local tab.
    const bool online = tab == kOnlineTab;
    const int thisTab = online ? kOnlineTab : kLocalTab;
    std::wstring label = MarkupValues::Label(*m_pUiText, online ? kOnlineLabel : kLocalLabel);
    if (search == 1) label += MarkupValues::Label(*m_pUiText, kSearchLabel);
    const SkinTextStyle& style = m_pSkin->listTabStyle;
    // The tab is drawn in the active colour only when it is the current list tab.
    const bool current = thisTab == m_currentListTab;
    MarkupText* text = online ? m_onlineTab : m_localTab;
    MarkupText* other = online ? m_localTab : m_onlineTab;
    text->SetMarkup(online ? kOnlineTabMarkup : kLocalTabMarkup, current ? style.activeColor : style.color,
                    LocalToWide(m_pSkin->fontFace), style.height, ImageId(m_pSkin->listTabImage), label, count);
    text->SetLinkState(current ? MarkupText::kLinkChosen : MarkupText::kLinkReleased);
    // The other tab only gets the opposite link state; its markup is not rewritten, so its colour
    // changes only on its own SetTabCounts call.
    other->SetLinkState(current ? MarkupText::kLinkReleased : MarkupText::kLinkChosen);
    // No callback is set for the current tab here, only for the one that is not current.
    if (!current) text->SetClickCallback(MarkupText::kClickEvent, thisTab, this, &TopBar::OnListTabClick);
}

// which picks the line: kDownloadCount writes the value then the downloading label, kSpeed writes
// the speed label, a colon, the value and the literal unit text; any other value changes nothing.
void TopBar::SetSpeed(const std::string& text, int which) {
    const std::wstring value = LocalToWide(text);
    if (which == kDownloadCount)
        SetStatusText(m_texts[kCount], value + MarkupValues::Label(*m_pUiText, kDownloadingLabel));
    else if (which == kSpeed)
        SetStatusText(m_texts[kSpeedText], MarkupValues::Label(*m_pUiText, kSpeedLabel) + L"：" + value + L"Kb//s");
}

void TopBar::OnCaptionClick(MarkupText*, int parameter) {
    // Parameters outside 0 to CB_MINIMIZE are dropped before anything is posted.
    if (parameter < 0 || parameter > static_cast<int>(CB_MINIMIZE)) return;
    PostMessage(m_mainHandle, WM_CAPTION_BUTTON, MakeParam(parameter, 0), 0);
    // The frame swaps its own maximize and restore buttons right after posting, without waiting
    // for the main window to act.
    if (parameter == CB_MAXIMIZE || parameter == CB_RESTORE) {
        const bool maximized = parameter == CB_MAXIMIZE;
        m_texts[kRestore]->SetVisible(maximized ? 1 : 0, 1);
        m_texts[kMaximize]->SetVisible(maximized ? 0 : 1, 1);
    }
}

void TopBar::OnListTabClick(MarkupText*, int parameter) {
    // Only the two tab values are accepted; the current tab is recorded after posting, so a later
    // SetTabCounts draws the clicked tab active.
    if (parameter != kOnlineTab && parameter != kLocalTab) return;
    PostMessage(m_mainHandle, WM_SHOW_LIST, MakeParam(parameter, 0), 0);
    m_currentListTab = parameter;
}

void TopBar::OnLinkClick(MarkupText*, int parameter) {
    // The dialog id is cut to 16 bits before posting.
    PostMessage(m_mainHandle, WM_OPEN_DIALOG, MakeParam(parameter & 0xFFFF, 0), 0);
}

// Unlike the sub-class bar there is no cap on class buttons; button i is drawn at (left + right*i,
// top + bottom*i).
void TopBar::Paint(QPainter& painter) {
    const int width = m_mainWindow->width();
    const int height = m_mainWindow->height();
    const SkinRect& row = m_pSkin->classRowRect;
    int i = 0;
    for (auto& [id, button] : m_classButtons) {
        button.text->DrawAt(painter, row.left + row.right * i, row.top + row.bottom * i, m_mainWindow);
        ++i;
    }
    const SkinRect& caption = m_pSkin->captionButtonRect;
    // Caption buttons anchor on the window width minus captionButtonRect.left and sit 27 pixels
    // apart; e.g. width 970 and left 100 put minimize at 870, maximize and restore both at 897,
    // and close at 924.
    const int captionX = width - caption.left;
    m_texts[kMinimize]->DrawAt(painter, captionX, caption.top, m_mainWindow);
    m_texts[kMaximize]->DrawAt(painter, captionX + 27, caption.top, m_mainWindow);
    m_texts[kRestore]->DrawAt(painter, captionX + 27, caption.top, m_mainWindow);
    m_texts[kClose]->DrawAt(painter, captionX + 54, caption.top, m_mainWindow);

    const SkinRect& panel = m_pSkin->rightPanelMargins;
    // The tabs sit 50 pixels below the right panel's top, 15 and 155 pixels right of the line at
    // width minus panel.left.
    m_onlineTab->DrawAt(painter, width - panel.left + 15, panel.top + 50, m_mainWindow);
    m_localTab->DrawAt(painter, width - panel.left + 155, panel.top + 50, m_mainWindow);

    const auto& status = m_pSkin->statusTextPos;
    const TextIndex fromLeft[] = {kVersion, kContact};
    const TextIndex fromRight[] = {kCount, kSpeedText, kManagerLink};
    // Status entries 0 and 1 measure x from the left edge and entries 2 to 4 from the right edge;
    // all measure y up from the bottom, e.g. height 630 and aboveBottom 20 give y 610.
    for (int k = 0; k < 2; ++k)
        m_texts[fromLeft[k]]->DrawAt(painter, status[k].horizontal, height - status[k].aboveBottom, m_mainWindow);
    for (int k = 0; k < 3; ++k)
        m_texts[fromRight[k]]->DrawAt(painter, width - status[k + 2].horizontal,
                                       height - status[k + 2].aboveBottom, m_mainWindow);
}
