/*
 * Draws the game detail panel at the bottom of the main window's left area and turns its clicks
 * into messages to the main window. The panel shows the title, source name, info line, a download
 * or open button, and a progress bar with a percent and a stop button. It also shows picture page
 * buttons and intro and tips tabs, whose content goes to the InfoScreen. The constructor sizes
 * m_area, makes the panel's fixed texts and shows the empty view. ShowGame fills the panel from a
 * GameInfo, and SetDownloadState and SetButtonText update it from download results. Paint and the
 * invalidation helpers place everything at fixed offsets from m_area's bottom and right edges, so
 * Resize must run before names are laid out or drawn.
 */
#include "client/ui/GameDetailPanel.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <QPainter>
#include <QWidget>

#include "client/core/UiText.h"
#include "client/core/UnzipMessages.h"
#include "client/ui/InfoScreen.h"
#include "client/ui/MainWindowMessages.h"
#include "client/ui/MarkupValues.h"
#include "client/ui/ProgramFolderFile.h"
#include "client/ui/SkinInfo.h"
#include "markup/GetSonicUI.h"
#include "markup/MarkupLibrary.h"
#include "markup/MarkupText.h"
#include "platform/TextEncoding.h"
#include "platform/WindowHandle.h"

using MarkupValues::ImageId;

namespace {

// Resize places the area's top this far above the bottom margin.
constexpr int kPanelHeight = 95;
// The action button and the progress bar stand this far left of the area's right edge.
constexpr int kButtonLeft = 115;
// The names stand from x 10 of the area and end, cut with "…", 10 before its right edge; the
// source name, on the row of the button, 5 before the button.
constexpr int kNameMargin = 10;
constexpr int kButtonGap = 5;

// Interface texts.
constexpr int kLanguageLabel = 20;  // "语言"
constexpr int kSizeLabel = 21;      // "大小"
constexpr int kViewsLabel = 22;     // "浏览量"
constexpr int kIntroLabel = 24;     // "简介"
constexpr int kTipsLabel = 25;      // "攻略"
constexpr int kDownloadLabel = 26;  // "开始下载"
constexpr int kStopLabel = 29;      // "停止下载"
constexpr int kOpenLabel = 30;      // "打开游戏"

// printf-style formats filled in argument order by SetMarkup. For example, kNameMarkup takes
// color, face, height, line width and the text, in that order.
const wchar_t* const kStopMarkup = L"/a,p5=%d,linkt='%s'/";
const wchar_t* const kTabMarkup = L"/global,c=%x,font,font_face=%s,font_height=%d//a,p5=%d,btn_width=42,btn_text='%s'/";
const wchar_t* const kNameMarkup =
    L"/c=%x,font,font_face=%s,font_height=%d,font_bold=1,line_width=%d,single_line=2/%s";
const wchar_t* const kPlainMarkup = L"/c=%x,font,font_face=%s,font_height=%d/%s";
const wchar_t* const kActionMarkup =
    L"/global,c=%x,font,font_face=%s,font_height=%d//a,p5=%d,btn_width=100,btn_text='%s'/";
const wchar_t* const kLoadingMarkup =
    L"/global,c=%x,font,font_face=%s,font_height=%d//a,p5=%d,btn_width=100,btn_text='Loading'/";
// The percent sign is doubled so the format prints it, giving for example "42%".
const wchar_t* const kPercentMarkup = L"/c=%x,font,font_face=%s,font_height=10/%d%%";
const wchar_t* const kPageMarkup =
    L"/global,c=%x,font,font_face=%s,font_height=%d//a,p5=%d,btn_text='%d',btn_height=23,btn_width=24/";
const wchar_t* const kEmptyTitleMarkup = L"/c=%x,font,font_face=%s,font_height=%d,font_bold=1/暂无";
const wchar_t* const kEmptyGreyMarkup = L"/c=%x,font,font_face=%s,font_height=%d/暂无";
const wchar_t* const kNoIntro = L"暂无简介";
const wchar_t* const kNoTips = L"暂无攻略";

// Letters of the info line upper-cased on the decoded text, so no GBK byte is touched.
std::wstring UpperCased(std::wstring text) {
    // Only ASCII a to z are changed: "exe" becomes "EXE" and every other character stays as it is.
    for (wchar_t& c : text)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    return text;
}

std::string WithoutParentheses(std::string text) {
    // Only the parenthesis characters go; "Foo(Bar)" becomes "FooBar".
    std::erase_if(text, [](char c) { return c == '(' || c == ')'; });
    return text;
}

bool CachedFileExists(const std::wstring& programFolder, const std::string& relative) {
    const auto file = ProgramFolderFile(programFolder, LocalToWide(relative));
    std::error_code error;
    // False when ProgramFolderFile yields nothing or the path is not a regular file. The error
    // code turns a failing check into false instead of an exception.
    return file && std::filesystem::is_regular_file(*file, error);
}

}  // namespace

GameDetailPanel::GameDetailPanel(const SkinInfo* skin, const UiText* uiText, QWidget* mainWindow,
                                 WindowHandle mainHandle, InfoScreen* infoScreen, std::wstring programFolder)
    : m_strProgramFolder(std::move(programFolder)),
      m_pSkin(skin),
      m_pUiText(uiText),
      m_pMainWindow(mainWindow),
      m_mainHandle(mainHandle),
      m_pInfoScreen(infoScreen) {
    // Sizes m_area first, because the name widths and every drawing offset come from it.
    if (m_pMainWindow) Resize(m_pMainWindow->width(), m_pMainWindow->height());
    MarkupLibrary& library = *GetSonicUI();
    // The destructor destroys these same eight texts, and the page buttons as well.
    for (MarkupText** text : {&m_pTitleText, &m_pSourceNameText, &m_pInfoLineText, &m_pActionButton, &m_pStopButton,
                              &m_pPercentText, &m_pIntroTab, &m_pTipsTab})
        *text = library.CreateText();
    // The stop button and the tabs are set up once; their markup does not change from game to
    // game.
    CreateTabs();
    // Until the first game arrives the panel and the picture view show the empty view.
    ShowEmpty();
}

GameDetailPanel::~GameDetailPanel() {
    MarkupLibrary& library = *GetSonicUI();
    for (auto& [page, button] : m_pageButtons) library.DestroyObject(button.text);
    for (MarkupText* text : {m_pTitleText, m_pSourceNameText, m_pInfoLineText, m_pActionButton, m_pStopButton,
                             m_pPercentText, m_pIntroTab, m_pTipsTab})
        library.DestroyObject(text);
}

void GameDetailPanel::CreateTabs() {
    const std::wstring face = LocalToWide(m_pSkin->fontFace);
    m_pStopButton->SetMarkup(kStopMarkup, ImageId(m_pSkin->stopButtonImage), MarkupValues::Label(*m_pUiText, kStopLabel));
    m_pStopButton->SetClickCallback(MarkupText::kClickEvent, kStop, this, &GameDetailPanel::OnButtonClick);
    const SkinTextStyle& style = m_pSkin->detailTextStyle;
    m_pIntroTab->SetMarkup(kTabMarkup, style.color, face, style.height, ImageId(m_pSkin->buttonImage),
                           MarkupValues::Label(*m_pUiText, kIntroLabel));
    m_pIntroTab->SetClickCallback(MarkupText::kClickEvent, kIntroTab, this, &GameDetailPanel::OnInfoTabClick);
    m_pTipsTab->SetMarkup(kTabMarkup, style.color, face, style.height, ImageId(m_pSkin->buttonImage),
                          MarkupValues::Label(*m_pUiText, kTipsLabel));
    m_pTipsTab->SetClickCallback(MarkupText::kClickEvent, kTipsTab, this, &GameDetailPanel::OnInfoTabClick);
}

void GameDetailPanel::ShowGame(GameInfo game) {
    // Sending the game already shown again keeps its page, button and progress untouched.
    if (game.id == m_shownId) return;
    MarkupLibrary& library = *GetSonicUI();
    // The old game's page buttons go first, so both the empty branch and a new game start with no
    // pages at page 0.
    for (auto& [page, button] : m_pageButtons) library.DestroyObject(button.text);
    m_pageButtons.clear();
    m_currentPage = 0;
    if (game.id.empty()) {
        m_shownId.clear();
        ShowEmpty();
        return;
    }
    m_shownId = game.id;
    // A game whose download is still connecting has no files yet: it downloads, like 1 and 2.
    const bool local = game.state == GS_DOWNLOADED || game.state == GS_TRASH;
    SetActionButton(MarkupValues::Label(*m_pUiText, local ? kOpenLabel : kDownloadLabel),
                    local ? kOpen : kDownload);
    InvalidateButton();
    // A download already running for the new game shows again once SetDownloadState reports it.
    HideProgress();

    const std::wstring face = LocalToWide(m_pSkin->fontFace);
    const SkinTextStyle& grey = m_pSkin->detailGreyStyle;
    m_title = MarkupValues::CatalogueText(game.name);
    m_sourceName = MarkupValues::CatalogueText(WithoutParentheses(game.srcname));
    SetNames();
    const std::wstring info = MarkupValues::Label(*m_pUiText, kLanguageLabel) + L"：" + LocalToWide(game.language) +
                              L" " + MarkupValues::Label(*m_pUiText, kSizeLabel) + L"：" + LocalToWide(game.sizetext) +
                              L" " + MarkupValues::Label(*m_pUiText, kViewsLabel) + L"：" + LocalToWide(game.views);
    m_pInfoLineText->SetMarkup(kPlainMarkup, grey.color, face, grey.height, MarkupText::Escape(UpperCased(info)));
    m_introText = LocalToWide(game.detailintro);
    m_tipsText = LocalToWide(game.playskill);

    // Pages are numbered from 1 and only cached files count. A list of three whose second file is
    // missing gives pages 1 and 2.
    int page = 0;
    for (const std::string& path : game.piclist) {
        if (!CachedFileExists(m_strProgramFolder, path)) continue;
        ButtonItem& button = m_pageButtons[++page];
        button.name = path;
        button.text = library.CreateText();
        SetPageMarkup(button, page, m_pSkin->picturePageStyle.color);
    }
    // The first page is shown at once and highlighted as chosen.
    if (!m_pageButtons.empty()) ShowPicture(nullptr, 1);
    else ShowDefaultPicture();
    InvalidateStrip();
}

void GameDetailPanel::SetNames() {
    const std::wstring face = LocalToWide(m_pSkin->fontFace);
    const SkinTextStyle& text = m_pSkin->detailTextStyle;
    const SkinTextStyle& grey = m_pSkin->detailGreyStyle;
    const int width = m_area.width();
    // For an area 400 wide, the title gets 380 and the source name 400 − 10 − 115 − 5 = 270,
    // ending 5 before the button.
    m_pTitleText->SetMarkup(kNameMarkup, text.color, face, text.height, width - 2 * kNameMargin, m_title);
    m_pSourceNameText->SetMarkup(kNameMarkup, grey.color, face, grey.height,
                                 width - kNameMargin - kButtonLeft - kButtonGap, m_sourceName);
}

void GameDetailPanel::ShowEmpty() {
    const std::wstring face = LocalToWide(m_pSkin->fontFace);
    const SkinTextStyle& text = m_pSkin->detailTextStyle;
    const SkinTextStyle& grey = m_pSkin->detailGreyStyle;
    m_pTitleText->SetMarkup(kEmptyTitleMarkup, text.color, face, text.height);
    m_pSourceNameText->SetMarkup(kEmptyGreyMarkup, grey.color, face, grey.height);
    m_pInfoLineText->SetMarkup(kEmptyGreyMarkup, grey.color, face, grey.height);
    ShowDefaultPicture();
    m_introText = kNoIntro;
    m_tipsText = kNoTips;
    // The action button is hidden because there is nothing to download or open.
    m_pActionButton->SetVisible(0, 1);
    HideProgress();
    InvalidateButton();
}

void GameDetailPanel::SetActionButton(const std::wstring& label, int parameter) {
    const SkinTextStyle& style = m_pSkin->detailButtonStyle;
    m_pActionButton->SetMarkup(kActionMarkup, style.color, LocalToWide(m_pSkin->fontFace), style.height,
                               ImageId(m_pSkin->actionButtonImage), label);
    // The click callback is registered again with each label, so the same button downloads, opens
    // or stops depending on the parameter.
    m_pActionButton->SetClickCallback(MarkupText::kClickEvent, parameter, this, &GameDetailPanel::OnButtonClick);
}

// The color argument lets ShowPicture draw the same button in the normal or the active color.
void GameDetailPanel::SetPageMarkup(ButtonItem& button, int page, int color) {
    button.text->SetMarkup(kPageMarkup, color, LocalToWide(m_pSkin->fontFace), m_pSkin->picturePageStyle.height,
                           ImageId(m_pSkin->pageButtonImage), page);
    button.text->SetClickCallback(MarkupText::kClickEvent, page, this, &GameDetailPanel::ShowPicture);
}

void GameDetailPanel::HideProgress() {
    m_pStopButton->SetVisible(0, 1);
    m_pPercentText->SetVisible(0, 1);
    // Resetting the flag stops Paint from drawing the progress bar.
    m_percent = 0;
    m_progressShown = false;
}

void GameDetailPanel::ShowDefaultPicture() {
    if (m_pInfoScreen) m_pInfoScreen->SetContent(InfoScreen::kPictureMode, std::wstring());
}

void GameDetailPanel::ShowPicture(MarkupText*, int page) {
    // The previously chosen button goes back to the normal color and the released state before the
    // new one is marked.
    if (auto current = m_pageButtons.find(m_currentPage); current != m_pageButtons.end()) {
        SetPageMarkup(current->second, current->first, m_pSkin->picturePageStyle.color);
        current->second.text->SetLinkState(MarkupText::kLinkReleased);
    }
    const auto chosen = m_pageButtons.find(page);
    if (chosen == m_pageButtons.end()) return;
    m_currentPage = page;
    SetPageMarkup(chosen->second, page, m_pSkin->picturePageStyle.activeColor);
    chosen->second.text->SetLinkState(MarkupText::kLinkChosen);
    // The path handed to the InfoScreen is the relative path that CachedFileExists checked.
    if (m_pInfoScreen) m_pInfoScreen->SetContent(InfoScreen::kPictureMode, LocalToWide(chosen->second.name));
    if (m_pMainWindow) m_pMainWindow->update(m_area);
}

// Lays out again after a resize: the names get the current width and the current picture is handed
// to the InfoScreen again.
void GameDetailPanel::RefreshView() {
    if (m_shownId.empty()) {
        ShowEmpty();
        return;
    }
    SetNames();
    if (!m_pageButtons.empty()) ShowPicture(nullptr, m_currentPage);
    else ShowDefaultPicture();
}

void GameDetailPanel::OnButtonClick(MarkupText*, int parameter) {
    // The id is packed into the high 16 bits of the message parameter by MakeParam, so it is
    // masked. A leading number of 70001 gives 4465.
    const unsigned id = static_cast<unsigned>(MarkupValues::LeadingNumber(m_shownId)) & 0xFFFF;
    switch (parameter) {
    case kStop:
        // The button reverts to download at once; the cancel result is not awaited.
        SetActionButton(MarkupValues::Label(*m_pUiText, kDownloadLabel), kDownload);
        HideProgress();
        PostMessage(m_mainHandle, WM_GAME_ACTION, MakeParam(id, GA_CANCEL), 0);
        break;
    case kOpen: {
        PostMessage(m_mainHandle, WM_LOCAL_GAME_ACTION, MakeParam(id, LA_RUN), 0);
        // No click until the run result gives the button its label back.
        const SkinTextStyle& style = m_pSkin->detailButtonStyle;
        m_pActionButton->SetMarkup(kLoadingMarkup, style.color, LocalToWide(m_pSkin->fontFace), style.height,
                                   ImageId(m_pSkin->actionButtonImage));
        break;
    }
    case kDownload: PostMessage(m_mainHandle, WM_GAME_ACTION, MakeParam(id, GA_DOWNLOAD), 0); break;
    default: break;
    }
    // Runs for every parameter, so even an unknown one repaints the button area.
    InvalidateButton();
}

void GameDetailPanel::OnInfoTabClick(MarkupText*, int tab) {
    // Tabs only swap the InfoScreen's text; without an InfoScreen a click does nothing.
    if (!m_pInfoScreen) return;
    if (tab == kIntroTab) m_pInfoScreen->SetContent(InfoScreen::kTextMode, m_introText);
    else if (tab == kTipsTab) m_pInfoScreen->SetContent(InfoScreen::kTextMode, m_tipsText);
}

bool GameDetailPanel::SetDownloadState(int gameId, int status, int percent) {
    // Returns false for any game not shown, so the caller can tell the update was not applied
    // here.
    if (!IsShown(gameId)) return false;
    if (status == 1) {
        m_pActionButton->SetVisible(0, 1);
        // The percent is clamped so the bar stays inside its frame: 130 gives 100, −5 gives 0.
        m_percent = std::clamp(percent, 0, 100);
        m_progressShown = true;
        m_pPercentText->SetMarkup(kPercentMarkup, m_pSkin->detailButtonStyle.color, LocalToWide(m_pSkin->fontFace),
                                  m_percent);
        m_pStopButton->SetVisible(1, 1);
    } else if (status == 0) {
        SetActionButton(MarkupValues::Label(*m_pUiText, kDownloadLabel), kDownload);
        HideProgress();
    }
    InvalidateButton();
    return true;
}

void GameDetailPanel::SetButtonText(int gameId, const std::string& label, int parameter) {
    if (!IsShown(gameId)) return;
    // The label arrives in the local encoding. The parameter chooses what a later click does.
    SetActionButton(LocalToWide(label), parameter);
    InvalidateButton();
}

void GameDetailPanel::Resize(int width, int height) {
    const SkinRect& margins = m_pSkin->leftAreaMargins;
    const int bottom = height - margins.bottom;
    // For an 800 × 600 window with margins left 10, right 20 and bottom 30, the area is QRect(10,
    // 475, 770, 95).
    m_area = QRect(margins.left, bottom - kPanelHeight, width - margins.right - margins.left, kPanelHeight);
}

bool GameDetailPanel::IsShown(int gameId) const {
    // An empty shown id never matches, whatever the game id.
    return !m_shownId.empty() && MarkupValues::LeadingNumber(m_shownId) == gameId;
}

void GameDetailPanel::InvalidateButton() {
    const int right = m_area.x() + m_area.width();
    const int bottom = m_area.y() + m_area.height();
    // Covers the action button drawn at bottom − 44 and the percent and stop button drawn at
    // bottom − 30.
    if (m_pMainWindow) m_pMainWindow->update(QRect(right - kButtonLeft, bottom - 45, 110, 40));
}

void GameDetailPanel::InvalidateStrip() {
    const int bottom = m_area.y() + m_area.height();
    // The strip starts at bottom − 126, above the 95-pixel area itself, where Paint draws the page
    // buttons and tabs.
    if (m_pMainWindow) m_pMainWindow->update(QRect(m_area.x(), bottom - 126, m_area.width(), 32));
}

void GameDetailPanel::Paint(QPainter& painter, QWidget* mainWindow) {
    const int left = m_area.x();
    const int right = m_area.x() + m_area.width();
    const int bottom = m_area.y() + m_area.height();
    int k = 0;
    // Page buttons stand 25 pixels apart in page order, because the map is ordered; page 3 sits at
    // left + 70.
    for (auto& [page, button] : m_pageButtons) button.text->DrawAt(painter, left + 20 + 25 * k++, bottom - 120, mainWindow);
    m_pIntroTab->DrawAt(painter, right - 100, bottom - 120, mainWindow);
    m_pTipsTab->DrawAt(painter, right - 50, bottom - 120, mainWindow);
    m_pTitleText->DrawAt(painter, left + 10, bottom - 74, mainWindow);
    m_pSourceNameText->DrawAt(painter, left + 10, bottom - 49, mainWindow);
    m_pInfoLineText->DrawAt(painter, left + 10, bottom - 24, mainWindow);
    m_pActionButton->DrawAt(painter, right - kButtonLeft, bottom - 44, mainWindow);
    m_pPercentText->DrawAt(painter, right - 110, bottom - 30, mainWindow);
    m_pStopButton->DrawAt(painter, right - 35, bottom - 30, mainWindow);
    // The bar is drawn last, in the action button's place; SetDownloadState hides that button
    // while the bar is shown.
    if (m_progressShown) PaintProgress(painter);
}

void GameDetailPanel::PaintProgress(QPainter& painter) const {
    const QImage& bar = m_pSkin->progressImage;
    // A skin without a progress image draws no bar.
    if (bar.isNull()) return;
    const int x = m_area.x() + m_area.width() - kButtonLeft;
    const int y = m_area.y() + m_area.height() - 44;
    // The bar has three slices: a 2-pixel left cap, a middle stretched to 96 pixels from one
    // source column, and a 2-pixel right cap. Together they make 100 pixels, and rows 14 high are
    // squeezed into 12.
    painter.drawImage(QRect(x, y, 2, 12), bar, QRect(0, 0, 2, 14));
    painter.drawImage(QRect(x + 2, y, 96, 12), bar, QRect(5, 0, 1, 14));
    painter.drawImage(QRect(x + 98, y, 2, 12), bar, QRect(8, 0, 2, 14));
    // The fill sits 3 pixels inside the frame and is at most 94 pixels wide: 50 percent gives 47,
    // and 1 percent gives 0, so nothing is drawn.
    const int fill = m_percent * 94 / 100;
    if (fill > 0) painter.drawImage(QRect(x + 3, y + 3, fill, 6), bar, QRect(3, 3, 1, 7));
}
