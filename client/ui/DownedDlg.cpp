/*
 * Lists the games whose state equals the pane's mode, in rows paged ten at a time on one sliding
 * canvas, and lets the user tick, open, restore, trash or delete them. CreateControls makes the
 * fixed header and footer texts once. Refresh rebuilds m_items and m_pages from theApp's game
 * table, and ShowPage creates a page's row texts only the first time that page is shown. Click
 * callbacks change game states in the table and then call ChangedStates, which refreshes this pane
 * and posts messages to the manager and the main window. paintEvent draws the background built by
 * resizeEvent, then the fixed texts.
 */
#include "client/ui/DownedDlg.h"

#include <cstdlib>
#include <set>
#include <string>

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include "client/core/GameState.h"
#include "client/core/UnzipMessages.h"
#include "client/ui/CTavrin_ClientApp.h"
#include "client/ui/DialogFrame.h"
#include "client/ui/DownloadFolder.h"
#include "client/ui/DownloadManagerMessages.h"
#include "client/ui/MarkupValues.h"
#include "client/ui/SkinValues.h"
#include "markup/GetSonicUI.h"
#include "markup/MarkupCanvas.h"
#include "markup/MarkupLibrary.h"
#include "markup/MarkupText.h"
#include "platform/TextEncoding.h"

namespace {

// Each format is filled in order by the arguments that follow it in SetMarkup, so the argument
// lists below must match its conversions in count and type.
const wchar_t* const kPlainMarkup = L"/c=%x,font,font,font_face=%s,font_height=%d/%s";
const wchar_t* const kCountMarkup = L"/c=%x,font,font,font_face=%s,font_height=%d,font_bold=1/%d";
const wchar_t* const kFolderLinkMarkup = L"/p=%d//a,linkl=1,c=%x,font,font,font_face=%s,font_height=%d/%s";
const wchar_t* const kCheckMarkup = L"/global,c=%x,font,font,font_face=%s,font_height=%d//a,p5=%d/%s";
const wchar_t* const kRowCheckMarkup =
    L"/global,c=%x,font,font,font_face=%s,font_height=%d//a,p5=%d,line_width=%d,single_line=2/%s";
const wchar_t* const kRowInfoMarkup =
    L"/c=%x,font,font,font_face=%s,font_height=%d,line_width=%d,single_line=2/%s";
const wchar_t* const kDeleteMarkup =
    L"/global,c=%x,font,font,font_face=%s,font_height=%d//a,p5=%d,btn_width=60,btn_height=18,btn_text='%s'/";
const wchar_t* const kPrevMarkup =
    L"/global,c=%x,font,font_face=%s,font_height=%d//a,btn_height=41,btn_height=18,btn_text='%s',p5=%d/";
const wchar_t* const kNextMarkup =
    L"/global,c=%x,font,font_face=%s,font_height=%d//a,font,btn_height=41,btn_height=18,btn_text='%s',p5=%d/";
const wchar_t* const kPictureMarkup = L"/p=%d/";
const wchar_t* const kActionMarkup =
    L"/global,c=%x,font,font,font_face=%s,font_height=%d//a,btn_width=50,btn_text='%s',p5=%d/";
const wchar_t* const kPageNumberMarkup =
    L"/global,c=%x,font,font,font_face=%s,font_height=%d//a,p5=%d,btn_text='%d',btn_height=23,btn_width=24/";

// Refresh keeps a game only when its state equals the pane's mode, so these values double as game
// states. Any mode other than kModeTrash gets the downloaded labels.
constexpr int kModeDownloaded = 3;
constexpr int kModeTrash = 4;
constexpr int kRowHeight = 32;
// The rows' canvas: its place in the pane and its content area. The rows' first line stands
// at y 45 of the pane. The canvas shifts its content relative to where it is attached and
// shows nothing above the content's top, so the content starts where the first row's button
// rises above its line, and every object stands that much lower in it.
constexpr int kCanvasTop = 35;
// Wide enough to hold every page side by side, since page n starts at (n - 1) * kPageWidth.
constexpr int kCanvasWidth = 1000000;
constexpr int kCanvasHeight = 320;
constexpr int kRowsTop = 45;
constexpr int kButtonRise = 4;
// A row's columns: check box and name, info, button. The name and the info are cut with "…" a
// gap before the next column, so neither runs under the button nor into the next page, which
// stands beside this one on the canvas.
constexpr int kRowLeft = 10;
constexpr int kInfoLeft = 370;
constexpr int kButtonLeft = 440;
constexpr int kColumnGap = 5;
// 370 - 5 - 10 = 355 pixels for the name and 440 - 5 - 370 = 65 for the info.
constexpr int kNameColumnWidth = kInfoLeft - kColumnGap - kRowLeft;
constexpr int kInfoColumnWidth = kButtonLeft - kColumnGap - kInfoLeft;
constexpr int kSlideStep = 10;
constexpr int kDragThreshold = 5;
constexpr int kPageButtonCount = 5;
// Five buttons 30 pixels apart, between the previous button at x 120 and the next button at x 331
// in paintEvent.
constexpr int kPageButtonX[kPageButtonCount] = {171, 201, 231, 261, 291};
constexpr int kFooterY = 374;

// Game names and info arrive in the local multibyte encoding; the markup texts take wide strings.
std::wstring Wide(const std::string& text) {
    return LocalToWide(text);
}

}  // namespace

// m_face is read through m_pSkin, which works because m_pSkin is declared before m_face. No rows
// exist until Refresh is called.
DownedDlg::DownedDlg(int mode, WindowHandle hMainWnd, WindowHandle hManagerWnd, QWidget* parent)
    : QWidget(parent),
      m_nMode(mode),
      m_hMainWnd(hMainWnd),
      m_hManagerWnd(hManagerWnd),
      m_pSkin(theApp.m_pSkin.get()),
      m_pUiText(theApp.m_pUiText.get()),
      m_face(SkinValues::FontFace(*m_pSkin)) {
    // paintEvent blits a background over the whole dirty rect, so Qt need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    OnInitDialog();
}

// Row texts go first through ClearRows, then the fixed texts, then the canvas.
DownedDlg::~DownedDlg() {
    ClearRows();
    MarkupLibrary& library = *GetSonicUI();
    for (MarkupText* text : {m_pCaptionText, m_pCountText, m_pUnitText, m_pFolderLink, m_pSelectAllLink,
                             m_pDeleteButton, m_pPrevButton, m_pNextButton, m_pHeaderLine})
        library.DestroyObject(text);
    for (MarkupText* button : m_pageButtons) library.DestroyObject(button);
    library.DestroyObject(m_pCanvas);
}

void DownedDlg::OnInitDialog() {
    CreateControls();
}

void DownedDlg::CreateControls() {
    MarkupLibrary& library = *GetSonicUI();
    const SkinInfo& skin = *m_pSkin;
    // Text 34 in trash mode, 33 otherwise, followed by text 39.
    const std::string caption = m_pUiText->Text(m_nMode == kModeTrash ? 34 : 33) + m_pUiText->Text(39);

    m_pCaptionText = library.CreateText();
    m_pCaptionText->SetMarkup(kPlainMarkup, skin.paneHeaderStyle.color, m_face, skin.paneHeaderStyle.height,
                              Wide(caption));
    m_pCountText = library.CreateText();
    // Shows 0 until Refresh writes the real count.
    m_pCountText->SetMarkup(kCountMarkup, skin.paneCountStyle.color, m_face, skin.paneCountStyle.height, 0);
    m_pUnitText = library.CreateText();
    m_pUnitText->SetMarkup(kPlainMarkup, skin.paneHeaderStyle.color, m_face, skin.paneHeaderStyle.height,
                           SkinValues::Label(35));
    m_pFolderLink = library.CreateText();
    m_pFolderLink->SetMarkup(kFolderLinkMarkup, MarkupValues::ImageId(skin.folderLinkImage),
                             skin.paneLinkStyle.color, m_face, skin.paneLinkStyle.height,
                             SkinValues::Label(38));
    m_pFolderLink->SetClickCallback(MarkupText::kClickEvent, 0, this, &DownedDlg::OpenDownloadFolder);
    m_pSelectAllLink = library.CreateText();
    m_pSelectAllLink->SetMarkup(kCheckMarkup, skin.paneTextStyle.color, m_face, skin.paneTextStyle.height,
                                MarkupValues::ImageId(skin.checkBoxImage), SkinValues::Label(15));
    m_pSelectAllLink->SetClickCallback(MarkupText::kClickEvent, 0, this, &DownedDlg::OnSelectAll);
    m_bAllChecked = false;
    m_pDeleteButton = library.CreateText();
    m_pDeleteButton->SetMarkup(kDeleteMarkup, skin.paneButtonStyle.color, m_face, skin.paneButtonStyle.height,
                               MarkupValues::ImageId(skin.buttonImage),
                               SkinValues::Label(m_nMode == kModeTrash ? 18 : 17));
    m_pDeleteButton->SetClickCallback(MarkupText::kClickEvent, 0, this, &DownedDlg::OnDeleteSelected);
    m_pCanvas = library.CreateCanvas();
    m_pCanvas->Attach(this, 0, kCanvasTop, kCanvasWidth, kCanvasHeight);
    m_pPrevButton = library.CreateText();
    m_pPrevButton->SetMarkup(kPrevMarkup, skin.pageButtonStyle.color, m_face, skin.pageButtonStyle.height,
                             SkinValues::Label(13), MarkupValues::ImageId(skin.buttonImage));
    // GotoPage reads -1 as "previous" and 0 as "next"; page-number buttons pass page numbers from
    // 1 up.
    m_pPrevButton->SetClickCallback(MarkupText::kClickEvent, -1, this, &DownedDlg::GotoPage);
    m_pNextButton = library.CreateText();
    m_pNextButton->SetMarkup(kNextMarkup, skin.pageButtonStyle.color, m_face, skin.pageButtonStyle.height,
                             SkinValues::Label(14), MarkupValues::ImageId(skin.buttonImage));
    m_pNextButton->SetClickCallback(MarkupText::kClickEvent, 0, this, &DownedDlg::GotoPage);
    m_pHeaderLine = library.CreateText();
    m_pHeaderLine->SetMarkup(kPictureMarkup, MarkupValues::ImageId(skin.paneHeaderImage));
    // Left blank here; UpdatePageButtons writes their markup and callbacks on each page change.
    for (MarkupText*& button : m_pageButtons) button = library.CreateText();
}

// Always returns true. A page that no longer exists after the rebuild sends the pane back to page
// 1.
bool DownedDlg::Refresh(int resetPage) {
    m_pPrevButton->SetVisible(1, 1);
    m_pNextButton->SetVisible(1, 1);
    // The user's ticks belong to the games: a game still listed keeps its tick.
    std::set<int> ticked;
    // Ticks are collected by game id before ClearRows wipes m_pages, so they can be put back on
    // the new rows.
    for (const auto& [page, rows] : m_pages)
        for (const auto& [index, row] : rows)
            if (row.ticked) ticked.insert(row.id);
    // The canvas entries refer to the row texts, so they are cleared before ClearRows destroys
    // those texts.
    if (m_pCanvas->ObjectCount() > 0) m_pCanvas->ClearObjects(1);
    ClearRows();

    for (const auto& [key, game] : theApp.m_gameMap) {
        if (game.state != m_nMode) continue;
        // Ids are parsed to int, so m_items orders the rows by numeric id.
        m_items.insert_or_assign(std::atoi(game.id.c_str()), DownedItem(game.name, game.cominfo5));
    }
    int page = 1;
    int row = 0;
    // Fills pages in id order. With 23 games and 10 rows per page, pages 1 and 2 hold rows 0–9 and
    // page 3 holds rows 0–2, so m_nPageCount is 3.
    for (auto& [id, item] : m_items) {
        item.page = page;
        item.row = row;
        DownedRow& made = m_pages[page][row];
        made.id = id;
        made.cominfo5 = item.cominfo5;
        made.name = item.name;
        made.ticked = ticked.contains(id);
        if (++row == m_nRowsPerPage) {
            ++page;
            row = 0;
        }
    }
    m_nPageCount = static_cast<int>(m_pages.size());
    m_nItemCount = static_cast<int>(m_items.size());
    // The manager receives the mode and the item count, cut to its low 16 bits.
    PostMessage(m_hManagerWnd, WM_PANE_CHANGED,
                MakeParam(static_cast<unsigned>(m_nMode), static_cast<unsigned>(m_nItemCount) & 0xFFFF), 0);

    if (resetPage != 0 || m_curPage < 1 || m_curPage > m_nPageCount) m_curPage = 1;
    // ShowPage fails only when the pane has no page, that is no games. In that case every
    // page-number button is hidden.
    if (!ShowPage(1, m_curPage))
        for (MarkupText* button : m_pageButtons) button->SetVisible(0, 1);
    m_pCountText->SetMarkup(kCountMarkup, m_pSkin->paneCountStyle.color, m_face,
                            m_pSkin->paneCountStyle.height, m_nItemCount);
    return true;
}

// Destroys the texts of every created row and empties both maps; it does not touch the canvas.
void DownedDlg::ClearRows() {
    MarkupLibrary& library = *GetSonicUI();
    for (auto& [page, rows] : m_pages) {
        for (auto& [index, row] : rows) {
            // Rows on pages never shown have null texts and are skipped.
            if (!row.created) continue;
            for (MarkupText* text : {row.checkText, row.infoText, row.actionButton, row.separator})
                library.DestroyObject(text);
        }
    }
    m_pages.clear();
    m_items.clear();
}

bool DownedDlg::ShowPage(int immediate, int page) {
    const auto found = m_pages.find(page);
    if (found == m_pages.end()) return false;
    // Page 3 starts at x 2 * 519 = 1038 on the canvas. The slide moves the canvas to -1038 so that
    // page is what shows.
    const int pageLeft = (page - 1) * kPageWidth;
    for (auto& [index, row] : found->second)
        if (!row.created) CreateRow(row, index, pageLeft);
    // Vertical offset 45 - 4 - 35 = 6. An immediate jump passes 0 as the step; a slide passes
    // kSlideStep.
    m_pCanvas->SlideTo(-pageLeft, kRowsTop - kButtonRise - kCanvasTop, immediate != 0 ? 0 : kSlideStep, 0);
    // Select-all is reset on each page change, because it acts only on the page shown.
    m_pSelectAllLink->SetLinkState(1);
    m_bAllChecked = false;
    UpdatePageButtons(m_curPage);
    return true;
}

void DownedDlg::CreateRow(DownedRow& row, int rowIndex, int pageLeft) {
    MarkupLibrary& library = *GetSonicUI();
    const SkinInfo& skin = *m_pSkin;
    // Row 2: y = 2 * 32 + 4 = 68. Its name and info stand at 70, its button at 64 and its
    // separator at 88.
    const int y = rowIndex * kRowHeight + kButtonRise;
    row.checkText = library.CreateText();
    row.checkText->SetMarkup(kRowCheckMarkup, skin.rowNameStyle.color, m_face, skin.rowNameStyle.height,
                             MarkupValues::ImageId(skin.checkBoxImage), kNameColumnWidth,
                             MarkupText::Escape(Wide(row.name)));
    row.checkText->SetClickCallback(MarkupText::kClickEvent, rowIndex, this, &DownedDlg::OnRowCheck);
    if (row.ticked) row.checkText->SetLinkState(MarkupText::kLinkChosen);
    row.actionButton = library.CreateText();
    row.actionButton->SetMarkup(kActionMarkup, skin.rowButtonStyle.color, m_face, skin.rowButtonStyle.height,
                                SkinValues::Label(m_nMode == kModeTrash ? 41 : 40),
                                MarkupValues::ImageId(skin.buttonImage));
    row.actionButton->SetClickCallback(MarkupText::kClickEvent, rowIndex, this, &DownedDlg::OnOpenOrRestore);
    row.separator = library.CreateText();
    row.separator->SetMarkup(kPictureMarkup, MarkupValues::ImageId(skin.paneRowImage));
    row.infoText = library.CreateText();
    row.infoText->SetMarkup(kRowInfoMarkup, skin.rowTextStyle.color, m_face, skin.rowTextStyle.height,
                            kInfoColumnWidth, MarkupText::Escape(Wide(row.cominfo5)));
    row.created = true;
    m_pCanvas->AddObject(row.checkText->GetId(), pageLeft + kRowLeft, y + 2);
    m_pCanvas->AddObject(row.infoText->GetId(), pageLeft + kInfoLeft, y + 2);
    m_pCanvas->AddObject(row.actionButton->GetId(), pageLeft + kButtonLeft, y - kButtonRise);
    // With 10 rows per page, row 9 gets no separator line.
    if (rowIndex + 1 < m_nRowsPerPage)
        m_pCanvas->AddObject(row.separator->GetId(), pageLeft + kRowLeft, y + 20);
}

void DownedDlg::UpdatePageButtons(int current) {
    const int pages = m_nPageCount;
    if (current < 1 || current > pages) return;
    int first = 1;
    // Keeps the current page centred where possible. With 9 pages, page 6 shows buttons 4–8, and
    // pages 8 and 9 both show 5–9. Up to page 3, or with 5 pages or fewer, the buttons start at 1;
    // with 4 pages the fifth button is hidden.
    if (pages > kPageButtonCount && current > 3) first = pages - current > 1 ? current - 2 : pages - 4;
    const SkinTextStyle& style = m_pSkin->pageButtonStyle;
    for (int i = 0; i < kPageButtonCount; ++i) {
        MarkupText* button = m_pageButtons[static_cast<size_t>(i)];
        const int number = first + i;
        if (number > pages) {
            button->SetVisible(0, 1);
            continue;
        }
        button->SetVisible(1, 1);
        const bool isCurrent = number == current;
        button->SetMarkup(kPageNumberMarkup, isCurrent ? style.activeColor : style.color, m_face,
                          style.height, MarkupValues::ImageId(m_pSkin->pageButtonImage), number);
        if (isCurrent) {
            button->SetLinkState(MarkupText::kLinkChosen);
        } else {
            // Only the buttons of other pages get a callback here; GotoPage also ignores a click
            // on the current page.
            button->SetClickCallback(MarkupText::kClickEvent, number, this, &DownedDlg::GotoPage);
            button->SetLinkState(MarkupText::kLinkReleased);
        }
    }
}

// Previous and next clicks slide and stop at the first and last page; a page-number click jumps
// immediately.
void DownedDlg::GotoPage(MarkupText*, int page) {
    if (page == -1) {
        if (m_curPage <= 1) return;
        --m_curPage;
        ShowPage(0, m_curPage);
    } else if (page == 0) {
        if (m_curPage >= m_nPageCount) return;
        ++m_curPage;
        ShowPage(0, m_curPage);
    } else if (page != m_curPage) {
        m_curPage = page;
        ShowPage(1, m_curPage);
    }
}

// Row callbacks carry only the row index, which every page shares. So a click is always resolved
// against the page shown.
DownedRow* DownedDlg::RowOfCurrentPage(int rowIndex) {
    const auto page = m_pages.find(m_curPage);
    if (page == m_pages.end()) return nullptr;
    const auto row = page->second.find(rowIndex);
    return row == page->second.end() ? nullptr : &row->second;
}

// Toggles every row of the current page to the same state, whatever each row's tick was before.
void DownedDlg::OnSelectAll(MarkupText*, int) {
    m_bAllChecked = !m_bAllChecked;
    m_pSelectAllLink->SetLinkState(m_bAllChecked ? MarkupText::kLinkChosen : 1);
    const auto page = m_pages.find(m_curPage);
    if (page == m_pages.end()) return;
    for (auto& [index, row] : page->second) {
        row.ticked = m_bAllChecked;
        if (row.checkText)
            row.checkText->SetLinkState(row.ticked ? MarkupText::kLinkChosen : MarkupText::kLinkReleased);
    }
}

void DownedDlg::OnRowCheck(MarkupText*, int rowIndex) {
    DownedRow* row = RowOfCurrentPage(rowIndex);
    if (!row) return;
    row->ticked = !row->ticked;
    if (row->checkText)
        row->checkText->SetLinkState(row->ticked ? MarkupText::kLinkChosen : MarkupText::kLinkReleased);
}

// Acts only on the ticked rows of the page shown. The downloaded pane moves them to the trash; the
// trash pane clears their state and asks the main window to delete each one.
void DownedDlg::OnDeleteSelected(MarkupText*, int) {
    const auto page = m_pages.find(m_curPage);
    if (page == m_pages.end()) return;
    bool changed = false;
    for (const auto& [index, row] : page->second) {
        if (!row.ticked) continue;
        const auto game = theApp.m_gameMap.find(std::to_string(row.id));
        if (game == theApp.m_gameMap.end()) continue;
        if (m_nMode == kModeDownloaded) {
            game->second.state = GS_TRASH;
        } else {
            game->second.state = GS_NONE;
            PostMessage(m_hMainWnd, WM_LOCAL_GAME_ACTION, MakeParam(static_cast<unsigned>(row.id), LA_DELETE),
                        0);
        }
        changed = true;
    }
    // A game that left this pane now belongs in the other pane, whose mode is passed on for its
    // rebuild.
    if (changed) ChangedStates(m_nMode == kModeDownloaded ? kModeTrash : kModeDownloaded);
}

// In the downloaded pane the button asks the main window to run the game and changes no state. In
// the trash pane it restores the game to the downloaded pane.
void DownedDlg::OnOpenOrRestore(MarkupText*, int rowIndex) {
    const DownedRow* row = RowOfCurrentPage(rowIndex);
    if (!row) return;
    const int id = row->id;
    const auto game = theApp.m_gameMap.find(std::to_string(id));
    if (game == theApp.m_gameMap.end()) return;
    if (m_nMode == kModeDownloaded) {
        PostMessage(m_hMainWnd, WM_LOCAL_GAME_ACTION, MakeParam(static_cast<unsigned>(id), LA_RUN), 0);
        return;
    }
    game->second.state = GS_DOWNLOADED;
    ChangedStates(kModeDownloaded);
}

// After games changed state here: this pane, the other pane and the main window's lists.
void DownedDlg::ChangedStates(unsigned otherPane) {
    // Refresh(0) keeps the current page if it still exists. The manager is then asked to rebuild
    // the other pane, and the main window to refresh its lists.
    Refresh(0);
    PostMessage(m_hManagerWnd, WM_PANE_CHANGED, MakeParam(PC_REBUILD_PANE, otherPane), 0);
    PostMessage(m_hMainWnd, WM_LOCAL_GAME_ACTION, MakeParam(0, LA_LISTS_CHANGED), 0);
}

void DownedDlg::OpenDownloadFolder(MarkupText*, int) {
    DownloadFolder::Open(theApp.m_strProgramFolder);
}

void DownedDlg::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // The background comes from resizeEvent; every text is drawn over it afterwards.
    m_pBackground.Blit(painter, event->rect(), 0xff000000);
    m_pCaptionText->DrawAt(painter, 10, 15, this, 0);
    m_pCountText->DrawAt(painter, 80, 15, this, 0);
    m_pUnitText->DrawAt(painter, 110, 15, this, 0);
    m_pFolderLink->DrawAt(painter, 420, 15, this, 0);
    m_pSelectAllLink->DrawAt(painter, 10, kFooterY + 2, this, 0);
    m_pDeleteButton->DrawAt(painter, 410, kFooterY, this, 0);
    m_pPrevButton->DrawAt(painter, 120, kFooterY, this, 0);
    m_pNextButton->DrawAt(painter, 331, kFooterY, this, 0);
    m_pHeaderLine->DrawAt(painter, 10, 35, this, 0);
    // The same picture marks both the top and the bottom of the row area.
    m_pHeaderLine->DrawAt(painter, 10, 355, this, 0);
    for (int i = 0; i < kPageButtonCount; ++i)
        m_pageButtons[static_cast<size_t>(i)]->DrawAt(painter, kPageButtonX[i], kFooterY, this, 0);
}

void DownedDlg::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The background is rebuilt at each new size, so paintEvent always has one that matches the
    // widget.
    DialogFrame::BuildPane(m_pBackground, m_pSkin->dialogFrameImage, event->size());
}

// Right-button drags flip pages; the press point is kept until release.
void DownedDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        m_bRightDrag = true;
        m_rightDownPoint = event->position().toPoint();
    }
    QWidget::mousePressEvent(event);
}

void DownedDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton && m_bRightDrag) {
        const int dx = event->position().toPoint().x() - m_rightDownPoint.x();
        // A drag more than 5 pixels to the right goes to the previous page (dx 40 → page − 1), and
        // one more than 5 to the left goes to the next. Smaller moves do nothing.
        if (dx > kDragThreshold)
            GotoPage(nullptr, -1);
        else if (dx < -kDragThreshold)
            GotoPage(nullptr, 0);
        m_bRightDrag = false;
    }
    QWidget::mouseReleaseEvent(event);
}
