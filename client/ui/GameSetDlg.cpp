/*
 * Builds the settings dialog's texts over a skin background, loads their values from the shared
 * settings record and the real autostart entry, and shows one of three tabs at a time. The
 * constructor calls OnInitDialog, which builds the background, creates the texts, loads the values
 * (which needs the texts) and then shows the first tab. Option clicks toggle only the dialog's own
 * flags. OK and Apply copy the shown tab's flags into the record and write "set.xml". m_bEnded,
 * set when the dialog finishes by any path, lets Save stop if the dialog ended while a message box
 * was open.
 */
#include "client/ui/GameSetDlg.h"

#include <algorithm>

#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QRegularExpressionValidator>

#include "client/core/SetInfo.h"
#include "client/core/XmlData.h"
#include "client/ui/CTavrin_ClientApp.h"
#include "client/ui/DialogFrame.h"
#include "client/ui/MarkupValues.h"
#include "client/ui/MsgBoxQueue.h"
#include "client/ui/SetAutostart.h"
#include "client/ui/SkinValues.h"
#include "markup/GetSonicUI.h"
#include "markup/MarkupLibrary.h"
#include "markup/MarkupText.h"
#include "platform/DialogResult.h"
#include "platform/WindowShape.h"

namespace {

// Format strings for SetMarkup, filled in argument order: each %x takes a color, %s a wide string,
// %d a font height or an image id.
const wchar_t* const kTitleMarkup = L"/c=%x,font,font,font_face=%s,font_height=%d,font_bold=1/%s";
const wchar_t* const kCloseMarkup = L"/a, p5=%d, linkt='%s'/";
const wchar_t* const kLabelMarkup = L"/c=%x,font,font,font_face=%s,font_height=%d/%s";
const wchar_t* const kTabMarkup = L"/a, p5=%d/";
const wchar_t* const kOptionMarkup = L"/global,c=%x,font,font,font_face=%s,font_height=%d//a,p5=%d/%s";
const wchar_t* const kButtonMarkup =
    L"/global,c=%x,font,font,font_face=%s,font_height=%d//a,p5=%d,btn_width=50,btn_height=23,btn_text='%s'/";

// StoreMaxnum rejects any number outside these bounds.
constexpr int kMinMaxnum = SetInfo::kMinMaxnum;
constexpr int kMaxMaxnum = SetInfo::kMaxMaxnum;
// Top of each tab link; its label is drawn 15 to the right and 10 lower.
constexpr int kTabTop[3] = {25, 55, 85};

// Numbered from 1, and each number is also its option text's click parameter. State and OptionText
// send any number above the range to autogame, so callers check the range first.
enum Option : int { OPT_AUTOSTART = 1, OPT_EXIT, OPT_AUTODOWN, OPT_SHORTCUT, OPT_AUTOGAME };

// The edit box's number, read as a decimal; 0 when it does not start with a digit, and
// capped just above the range, so no length of digits overflows.
int MaxnumValue(const QString& text) {
    // Reads digits until the first non-digit, so "7a" gives 7. Capping each step keeps value * 10
    // small, so a long run of digits stays at kMaxMaxnum + 1 and still fails the range check.
    int value = 0;
    for (const QChar c : text) {
        if (!c.isDigit()) break;
        value = std::min(value * 10 + c.digitValue(), kMaxMaxnum + 1);
    }
    return value;
}

}  // namespace

// The skin, text and settings records are borrowed from the application, not owned; Save writes
// into the settings record in place.
GameSetDlg::GameSetDlg()
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint),
      m_pSkin(theApp.m_pSkin.get()),
      m_pUiText(theApp.m_pUiText.get()),
      m_pSetInfo(theApp.m_pSetInfo.get()),
      m_pMaxnumEdit(new QLineEdit(this)) {
    // paintEvent covers the whole area with the background bitmap, so nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setWindowTitle(QStringLiteral("Orbelle-设置"));
    // However it ends: the client's quit request ends it past its own handlers.
    connect(this, &QDialog::finished, this, [this] { m_bEnded = true; });
    // Runs here, after m_pMaxnumEdit exists, because OnInitDialog configures it.
    OnInitDialog();
}

GameSetDlg::~GameSetDlg() {
    // The markup texts come from the library and go back through it; the edit box is a Qt child
    // and is deleted with the dialog.
    MarkupLibrary& library = *GetSonicUI();
    for (MarkupText* text :
         {m_pTitleText, m_pCloseLink, m_pAutostartText, m_pExitText, m_pAutodownText, m_pMaxnumLabel,
          m_pShortcutText, m_pAutogameText, m_pOkButton, m_pApplyButton, m_pQuitButton})
        library.DestroyObject(text);
    for (MarkupText* text : m_tabLabels) library.DestroyObject(text);
    for (MarkupText* text : m_tabLinks) library.DestroyObject(text);
}

void GameSetDlg::OnInitDialog() {
    setFixedSize(m_nWidth, m_nHeight);
    BuildBackground();
    CreateTexts();
    // Must follow CreateTexts, because it sets the link state of the option texts.
    LoadValues();
    // The union with the full-width rectangle from y 100 down squares off the lower corners, so
    // only the top corners stay rounded.
    setMask(WindowShape::RoundedRegion(size(), 4).united(QRect(0, 100, m_nWidth, m_nHeight - 100)));
    m_pMaxnumEdit->setGeometry(300, 92, 30, 18);
    // The validator is parented to the edit box and lives as long as it does; it admits only
    // digits.
    m_pMaxnumEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_pMaxnumEdit));
    m_pMaxnumEdit->setStyleSheet(QStringLiteral(
        "QLineEdit { border: 1px solid #7f9db9; background: #ffffff; color: #000000; padding: 0 2px; }"));
    // Hidden until tab 2 is shown by ShowTabTexts.
    m_pMaxnumEdit->hide();
    // m_nShownTab starts at -1, so this call passes the "already shown" check and hides nothing
    // first.
    ShowTab(nullptr, m_nTab);
}

void GameSetDlg::BuildBackground() {
    DialogFrame::BuildDialog(m_pBackground, m_pSkin->dialogFrameImage, QSize(m_nWidth, m_nHeight));
}

void GameSetDlg::CreateTexts() {
    MarkupLibrary& library = *GetSonicUI();
    const SkinInfo& skin = *m_pSkin;
    const std::wstring face = SkinValues::FontFace(skin);
    const SkinTextStyle& caption = skin.cellCaptionStyle;
    const int checkBox = MarkupValues::ImageId(skin.checkBoxImage);

    m_pTitleText = library.CreateText();
    m_pTitleText->SetMarkup(kTitleMarkup, skin.dialogTitleStyle.color, face, skin.dialogTitleStyle.height,
                            SkinValues::Label(42));
    m_pCloseLink = library.CreateText();
    m_pCloseLink->SetMarkup(kCloseMarkup, MarkupValues::ImageId(skin.closeButtonImage), SkinValues::Label(3));
    // Click parameter 0 makes ShowTab reject the dialog.
    m_pCloseLink->SetClickCallback(MarkupText::kClickEvent, 0, this, &GameSetDlg::ShowTab);
    for (size_t i = 0; i < m_tabLabels.size(); ++i) {
        m_tabLabels[i] = library.CreateText();
        m_tabLabels[i]->SetMarkup(kLabelMarkup, skin.dialogTabStyle.color, face, skin.dialogTabStyle.height,
                                  SkinValues::Label(43 + static_cast<int>(i)));
        m_tabLinks[i] = library.CreateText();
        m_tabLinks[i]->SetMarkup(kTabMarkup, MarkupValues::ImageId(skin.dialogTabImage));
        // Tab links pass 1 to 3, matching m_nShownTab and ShowTabTexts.
        m_tabLinks[i]->SetClickCallback(MarkupText::kClickEvent, static_cast<int>(i) + 1, this,
                                        &GameSetDlg::ShowTab);
    }

    // Each option is created hidden, and ShowTab reveals the options of its tab.
    const auto option = [&](int number, int label) {
        MarkupText* text = library.CreateText();
        text->SetMarkup(kOptionMarkup, caption.color, face, caption.height, checkBox,
                        SkinValues::Label(label));
        text->SetClickCallback(MarkupText::kClickEvent, number, this, &GameSetDlg::OnCheck);
        text->SetVisible(0, 1);
        return text;
    };
    m_pAutostartText = option(OPT_AUTOSTART, 46);
    m_pExitText = option(OPT_EXIT, 47);
    m_pAutodownText = option(OPT_AUTODOWN, 48);
    // The label has no click callback; the number is typed into m_pMaxnumEdit.
    m_pMaxnumLabel = library.CreateText();
    m_pMaxnumLabel->SetMarkup(kLabelMarkup, caption.color, face, caption.height, SkinValues::Label(49));
    m_pMaxnumLabel->SetVisible(0, 1);
    m_pShortcutText = option(OPT_SHORTCUT, 50);
    m_pAutogameText = option(OPT_AUTOGAME, 51);

    const auto button = [&](int label) {
        MarkupText* text = library.CreateText();
        text->SetMarkup(kButtonMarkup, caption.color, face, caption.height,
                        MarkupValues::ImageId(skin.buttonImage), SkinValues::Label(label));
        return text;
    };
    m_pOkButton = button(52);
    // OK (1) saves and closes, while Apply (2) saves and stays open.
    m_pOkButton->SetClickCallback(MarkupText::kClickEvent, 1, this, &GameSetDlg::Save);
    m_pApplyButton = button(53);
    m_pApplyButton->SetClickCallback(MarkupText::kClickEvent, 2, this, &GameSetDlg::Save);
    m_pQuitButton = button(54);
    // Quit reuses ShowTab with parameter 0, which rejects without storing.
    m_pQuitButton->SetClickCallback(MarkupText::kClickEvent, 0, this, &GameSetDlg::ShowTab);
}

void GameSetDlg::LoadValues() {
    // Read from the actual autostart entry rather than the stored setting.
    m_bAutostart = SetAutostart(AUTOSTART_QUERY);
    m_bExit = m_pSetInfo->exit;
    m_bAutodown = m_pSetInfo->autodown;
    m_bShortcut = m_pSetInfo->shortcut;
    m_bAutogame = m_pSetInfo->autogame;
    m_nMaxnum = m_pSetInfo->maxnum;
    m_pMaxnumEdit->setText(QString::number(m_nMaxnum));
    // Only checked options are marked; the others keep the link state they were created with.
    for (int option = OPT_AUTOSTART; option <= OPT_AUTOGAME; ++option)
        if (State(option)) OptionText(option)->SetLinkState(MarkupText::kLinkChosen);
}

bool& GameSetDlg::State(int option) {
    switch (option) {
        case OPT_AUTOSTART:
            return m_bAutostart;
        case OPT_EXIT:
            return m_bExit;
        case OPT_AUTODOWN:
            return m_bAutodown;
        case OPT_SHORTCUT:
            return m_bShortcut;
        default:
            return m_bAutogame;
    }
}

// Reads through the same mapping as State.
bool GameSetDlg::OptionState(int option) const {
    return const_cast<GameSetDlg*>(this)->State(option);
}

MarkupText* GameSetDlg::OptionText(int option) const {
    switch (option) {
        case OPT_AUTOSTART:
            return m_pAutostartText;
        case OPT_EXIT:
            return m_pExitText;
        case OPT_AUTODOWN:
            return m_pAutodownText;
        case OPT_SHORTCUT:
            return m_pShortcutText;
        default:
            return m_pAutogameText;
    }
}

void GameSetDlg::ShowTabTexts(int tab, bool show) {
    const int visible = show ? 1 : 0;
    // The index assumes a tab from 1 to 3, which ShowTab guarantees before calling.
    m_tabLinks[static_cast<size_t>(tab - 1)]->SetLinkState(show ? MarkupText::kLinkChosen
                                                                : MarkupText::kLinkReleased);
    switch (tab) {
        case 1:
            m_pAutostartText->SetVisible(visible, 1);
            m_pExitText->SetVisible(visible, 1);
            break;
        case 2:
            m_pAutodownText->SetVisible(visible, 1);
            m_pMaxnumLabel->SetVisible(visible, 1);
            // The edit box is a Qt widget, so it is shown directly rather than through markup
            // visibility.
            m_pMaxnumEdit->setVisible(show);
            break;
        default:
            m_pShortcutText->SetVisible(visible, 1);
            m_pAutogameText->SetVisible(visible, 1);
            break;
    }
}

void GameSetDlg::ShowTab(MarkupText*, int tab) {
    if (tab == 0) {
        reject();
        return;
    }
    // Clicking the shown tab again, or any number outside 1 to 3, changes nothing.
    if (tab == m_nShownTab || tab < 1 || tab > 3) return;
    if (m_nShownTab >= 1) ShowTabTexts(m_nShownTab, false);
    m_nTab = tab;
    m_nShownTab = tab;
    ShowTabTexts(tab, true);
    // Repaints so that the newly visible texts and the tab link states are drawn.
    update();
}

void GameSetDlg::OnCheck(MarkupText*, int option) {
    if (option < OPT_AUTOSTART || option > OPT_AUTOGAME) return;
    bool& state = State(option);
    // Only the dialog's copy changes; the settings record is written only by Save.
    state = !state;
    OptionText(option)->SetLinkState(state ? MarkupText::kLinkChosen : MarkupText::kLinkReleased);
}

bool GameSetDlg::StoreMaxnum() {
    const QString text = m_pMaxnumEdit->text();
    if (text.isEmpty()) {
        MsgBoxQueue::Run(L"Orbelle", L"下载个数不能为空！", false, this);
        return false;
    }
    const int value = MaxnumValue(text);
    // MaxnumValue returns 0 for text that does not start with a digit, so that case is also
    // refused here.
    if (value < kMinMaxnum || value > kMaxMaxnum) {
        MsgBoxQueue::Run(L"Orbelle", L"最大下载个数必须在1到10之间！", false, this);
        return false;
    }
    m_nMaxnum = value;
    // Tab 2 stores the resume option along with the number.
    m_pSetInfo->maxnum = value;
    m_pSetInfo->autodown = m_bAutodown;
    return true;
}

// The settings keep what the autostart entry really is: a failed change is reported, and
// the box shows the entry as it stands. False when the dialog was ended while the report was
// open (the client's quit request): then nothing is stored.
bool GameSetDlg::StoreAutostart() {
    // On failure the report runs modally and the dialog may be ended meanwhile; m_bEnded tells
    // that case apart.
    if (!SetAutostart(m_bAutostart ? AUTOSTART_SET : AUTOSTART_DELETE)) {
        MsgBoxQueue::Run(L"Orbelle", m_bAutostart ? L"无法添加开机自动启动！" : L"无法取消开机自动启动！",
                         false, this);
        if (m_bEnded) return false;
    }
    // Queried again, so the record and the check box follow the entry as it actually is.
    const bool entered = SetAutostart(AUTOSTART_QUERY);
    if (entered != m_bAutostart) {
        m_bAutostart = entered;
        OptionText(OPT_AUTOSTART)
            ->SetLinkState(entered ? MarkupText::kLinkChosen : MarkupText::kLinkReleased);
    }
    m_pSetInfo->autostart = entered;
    return true;
}

void GameSetDlg::Save(MarkupText*, int mode) {
    // Only the shown tab's flags are stored; toggles made on other tabs stay in the dialog until
    // their tab is shown and saved.
    switch (m_nShownTab) {
        case 1:
            if (!StoreAutostart()) return;
            m_pSetInfo->exit = m_bExit;
            break;
        case 2:
            if (!StoreMaxnum()) return;
            break;
        case 3:
            m_pSetInfo->shortcut = m_bShortcut;
            m_pSetInfo->autogame = m_bAutogame;
            break;
        default:
            break;
    }
    // The whole record is written, including values stored by earlier saves.
    XmlData(theApp.m_strProgramFolder).SaveSet(L"set.xml", *m_pSetInfo);
    // Apply (mode 2) writes and leaves the dialog open.
    if (mode == 1) done(IDOK);
}

void GameSetDlg::accept() {
    // Enter goes through Save, so invalid input keeps the dialog open with the report shown.
    Save(nullptr, 1);
}

void GameSetDlg::reject() {
    // Ends with IDCANCEL and stores nothing.
    done(IDCANCEL);
}

void GameSetDlg::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    m_pBackground.Blit(painter, event->rect(), 0xff000000);
    const QPoint title = DialogFrame::kTitlePosition;
    const QPoint close = DialogFrame::CloseLinkPosition(m_nWidth);
    m_pTitleText->DrawAt(painter, title.x(), title.y(), this, 0);
    m_pCloseLink->DrawAt(painter, close.x(), close.y(), this, 0);
    // Tab links sit at x 5 at the heights in kTabTop, with their labels offset as noted there.
    for (size_t i = 0; i < m_tabLinks.size(); ++i) m_tabLinks[i]->DrawAt(painter, 5, kTabTop[i], this, 0);
    for (size_t i = 0; i < m_tabLabels.size(); ++i)
        m_tabLabels[i]->DrawAt(painter, 20, kTabTop[i] + 10, this, 0);
    // Hidden texts draw nothing, so every tab's texts stand at the same two places.
    for (MarkupText* first : {m_pAutostartText, m_pAutodownText, m_pShortcutText})
        first->DrawAt(painter, 140, 60, this, 0);
    for (MarkupText* second : {m_pExitText, m_pMaxnumLabel, m_pAutogameText})
        second->DrawAt(painter, 140, 95, this, 0);
    // The three buttons share one row, 60 and 70 pixels apart.
    m_pOkButton->DrawAt(painter, 190, 150, this, 0);
    m_pApplyButton->DrawAt(painter, 250, 150, this, 0);
    m_pQuitButton->DrawAt(painter, 320, 150, this, 0);
}

void GameSetDlg::keyPressEvent(QKeyEvent* event) {
    // Both Enter keys store and close; other keys, Esc among them, go to QDialog, which calls
    // reject.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void GameSetDlg::mousePressEvent(QMouseEvent* event) {
    // The frameless dialog is moved by dragging anywhere on its body.
    m_drag.Press(*this, *event);
}

void GameSetDlg::mouseMoveEvent(QMouseEvent* event) {
    m_drag.Move(*this, *event);
}

void GameSetDlg::mouseReleaseEvent(QMouseEvent* event) {
    m_drag.Release(*event);
}
