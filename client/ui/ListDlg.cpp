/*
 * Runs the games pane. ShowList asks BuildItems for the filtered, sorted games, and SplitIntoPages
 * cuts them into pages sized by the pane's height. Each page takes one pane-wide slice of a wide
 * markup canvas, which is slid sideways to show that page. ShowPage makes a cell's markup objects
 * the first time its page is shown, and DestroyCells frees them while m_pages still holds the
 * cells. The page bar, header button and status line are drawn straight onto the gradient
 * background in paintEvent. Clicks come in as markup callbacks and go to the parent window as
 * posted messages.
 */
#include "client/ui/ListDlg.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include "client/core/UnzipMessages.h"
#include "client/ui/CTavrin_ClientApp.h"
#include "client/ui/MainWindowMessages.h"
#include "client/ui/MarkupValues.h"
#include "client/ui/ProgramFolderFile.h"
#include "markup/GetSonicUI.h"
#include "markup/MarkupCanvas.h"
#include "markup/MarkupImage.h"
#include "markup/MarkupLibrary.h"
#include "markup/MarkupText.h"
#include "platform/TextCodec.h"
#include "platform/TextEncoding.h"

using MarkupValues::ImageId;
using MarkupValues::Label;

namespace {

// Opaque ARGB ends of the background's vertical gradient, top then bottom.
constexpr QRgb kBackgroundTop = 0xff00315b;
constexpr QRgb kBackgroundBottom = 0xff031326;

// Before the first list: a canvas below the top strip.
constexpr int kFirstCanvasTop = 40;
constexpr int kFirstCanvasWidth = 20000;
constexpr int kFirstCanvasHeight = 410;

// Cells: two columns 146 pixels apart, rows of 125 from y 28; the picture is 120 x 90.
constexpr int kCellLeft = 2;
constexpr int kColumnStep = 146;
constexpr int kCellTop = 28;
constexpr int kRowStep = 125;
constexpr int kPictureWidth = 120;
constexpr int kPictureHeight = 90;
constexpr int kSlideStep = 5;
constexpr int kDragDistance = 5;
// The page bar's height: that of its page boxes.
constexpr int kPageBarHeight = 23;

// Interface texts.
constexpr int kPreviousLabel = 13;          // "前页"
constexpr int kNextLabel = 14;              // "后页"
constexpr int kDownloadSelectedLabel = 16;  // "下载已选"
constexpr int kDeleteSelectedLabel = 17;    // "删除已选"
constexpr int kGamesUnitLabel = 35;         // "款"
constexpr int kPagesUnitLabel = 36;         // "页"
constexpr int kTotalLabel = 39;             // "共"

const wchar_t* const kPageBarMarkup =
    L"/global,c=%x,font,font_face=%s,font_height=%d//a,linkl=0,linkc=1,p5=%d,btn_height=41,btn_height=18,"
    L"btn_text='%s',linkh=0x9134a6/";
const wchar_t* const kHeaderMarkup =
    L"/global,c=%x,font,font_face=%s,font_height=%d//a,linkl=0,linkc=1,p5=%d,btn_height=20,btn_text='%s',"
    L"linkh=0x9134a6/";
const wchar_t* const kStatusMarkup = L"/c=%x,font,font,font_face=%s,font_height=%d/%s%d%s %s%d%s";
const wchar_t* const kFrameMarkup = L"/a,p3=%d|%d|%d/";
const wchar_t* const kPictureMarkup = L"/a,p=%d/";
const wchar_t* const kCaptionMarkup =
    L"/global,c=%x,font,font,font_face=%s,font_height=%d//a,p5=%d,line_width=110,single_line=2/%s";
const wchar_t* const kPageButtonMarkup =
    L"/global,c=%x,font,font,font_face=%s,font_height=%d//a,p5=%d,btn_text='%d',btn_height=23,btn_width=24/";

// Dereferences theApp's skin on every call, so theApp.m_pSkin must be set before any pane is built
// or painted.
const SkinInfo& Skin() {
    return *theApp.m_pSkin;
}
const UiText& Texts() {
    return *theApp.m_pUiText;
}
// Converts the skin's font face from the local encoding on each call.
std::wstring Face() {
    return LocalToWide(Skin().fontFace);
}

}  // namespace

ListDlg::ListDlg(QWidget* parent, WindowHandle parentWindow) : QWidget(parent), m_parentWindow(parentWindow) {
    // The pane paints every pixel itself; nothing is erased beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    OnInitDialog();
}

// Cells go first, while m_pages still lists them; the fixed buttons and the canvas follow.
ListDlg::~ListDlg() {
    DestroyCells();
    MarkupLibrary& library = *GetSonicUI();
    library.DestroyObject(m_pCanvas);
    for (MarkupText* text : m_pageButtons) library.DestroyObject(text);
    for (MarkupText* text : {m_pPrevButton, m_pNextButton, m_pHeaderButton, m_pStatusText})
        library.DestroyObject(text);
}

// The first canvas is only a placeholder: ShowList replaces it once a list has games.
void ListDlg::OnInitDialog() {
    MarkupLibrary& library = *GetSonicUI();
    m_pCanvas = library.CreateCanvas();
    m_pCanvas->Attach(this, 0, kFirstCanvasTop, kFirstCanvasWidth, kFirstCanvasHeight);
    m_pPrevButton = library.CreateText();
    m_pNextButton = library.CreateText();
    m_pHeaderButton = library.CreateText();
    m_pStatusText = library.CreateText();
    CreatePageBar();
    for (MarkupText*& button : m_pageButtons) button = library.CreateText();
}

void ListDlg::CreatePageBar() {
    const SkinTextStyle& style = Skin().pageButtonStyle;
    const int picture = ImageId(Skin().buttonImage);
    m_pPrevButton->SetMarkup(kPageBarMarkup, style.color, Face(), style.height, picture,
                             Label(Texts(), kPreviousLabel));
    // Both arrows share GotoPage and differ only in the target they pass, kPreviousPage or
    // kNextPage.
    m_pPrevButton->SetClickCallback(MarkupText::kClickEvent, kPreviousPage, this, &ListDlg::GotoPage);
    m_pNextButton->SetMarkup(kPageBarMarkup, style.color, Face(), style.height, picture,
                             Label(Texts(), kNextLabel));
    m_pNextButton->SetClickCallback(MarkupText::kClickEvent, kNextPage, this, &ListDlg::GotoPage);
}

// The old cells' objects must be freed before m_pages is cleared, since DestroyCells finds them
// through m_pages. Every page button is hidden here and shown again only by UpdatePageButtons.
int ListDlg::ShowList(int classId, int subClassId, bool local, int sortType, bool search) {
    m_pCanvas->ClearObjects(1);
    DestroyCells();
    m_pages.clear();
    for (MarkupText* button : m_pageButtons) button->SetVisible(0, 1);

    m_classId = classId;
    m_subClassId = subClassId;
    m_bLocal = local;
    m_sortType = sortType;
    m_bSearch = search;

    const SkinTextStyle& style = Skin().pageButtonStyle;
    // The local list's header button deletes the ticked games; the online list's downloads them,
    // with its own picture.
    if (m_bLocal)
        m_pHeaderButton->SetMarkup(kHeaderMarkup, style.color, Face(), style.height,
                                   ImageId(Skin().buttonImage), Label(Texts(), kDeleteSelectedLabel));
    else
        m_pHeaderButton->SetMarkup(kHeaderMarkup, style.color, Face(), style.height,
                                   ImageId(Skin().listHeaderButtonImage),
                                   Label(Texts(), kDownloadSelectedLabel));
    m_pHeaderButton->SetClickCallback(MarkupText::kClickEvent, 0, this, &ListDlg::DoSelected);

    const ListQuery query{m_classId, m_subClassId, m_bLocal, m_sortType, m_bSearch, m_searchText};
    BuildItems(theApp.m_gameMap, theApp.m_classMap, query, m_items, m_listed);
    // An empty list posts game 0 and a 0-pages, 0-games status. It keeps the cleared canvas and
    // returns without paging.
    if (m_items.empty()) {
        PostMessage(m_parentWindow, WM_SHOW_GAME, MakeParam(0, 0), 0);
        SetStatusText(0, 0);
        update();
        return 0;
    }

    const int width = this->width();
    const int height = this->height();
    // For example, a pane 440 high holds (440 - 40) / 125 = 3 rows, so 6 games a page.
    m_pages = SplitIntoPages(m_items, GamesPerPage(height));
    SetStatusText(static_cast<int>(m_pages.size()), static_cast<int>(m_items.size()));
    MarkupLibrary& library = *GetSonicUI();
    library.DestroyObject(m_pCanvas);
    m_pCanvas = library.CreateCanvas();
    // One slice per page plus 10 pixels: 3 pages in a pane 300 wide make a canvas 910 wide. It is
    // 20 pixels shorter than the pane, which leaves room for the page bar.
    m_pCanvas->Attach(this, 0, 0, static_cast<int>(m_pages.size()) * width + 10, height - 20);
    m_curPage = 0;
    UpdatePageButtons(m_curPage);
    ShowPage(m_curPage);
    // The canvas moves left by one pane width per page, so page k's cells, laid out from x = k *
    // width, come into view.
    m_pCanvas->SlideTo(-width * m_curPage, 0, 0, 1);
    update();
    return 1;
}

void ListDlg::SetStatusText(int pages, int games) {
    const SkinTextStyle& style = Skin().pageButtonStyle;
    const std::wstring total = Label(Texts(), kTotalLabel);
    m_pStatusText->SetMarkup(kStatusMarkup, style.color, Face(), style.height, total, pages,
                             Label(Texts(), kPagesUnitLabel), total, games, Label(Texts(), kGamesUnitLabel));
}

// The search text is stored in the local encoding, which BuildItems compares against. Class,
// sub-class, list kind and order stay as they are.
void ListDlg::SetSearchText(const std::wstring& text) {
    m_searchText = WideToLocal(text);
    ShowList(m_classId, m_subClassId, m_bLocal, m_sortType, true);
}

bool ListDlg::IsListed(const std::string& gameId) const {
    return m_listed.count(gameId) != 0;
}

// Re-showing a page costs nothing for cells already made, because CreateCell returns early on
// them.
void ListDlg::ShowPage(int page) {
    const auto cells = m_pages.find(page);
    if (cells == m_pages.end()) return;
    for (auto& [index, cell] : cells->second) CreateCell(cell, width(), page, index);
    if (cells->second.empty()) return;
    // The detail panel is sent the page's lowest-index cell, even if that cell could not be made.
    const unsigned first =
        static_cast<unsigned>(MarkupValues::LeadingNumber(cells->second.begin()->second.id));
    PostMessage(m_parentWindow, WM_SHOW_GAME, MakeParam(first, 0), 0);
}

void ListDlg::CreateCell(ListCell& cell, int width, int page, int index) {
    // A cell whose game is gone from theApp's table stays unmade. ToggleSelect then ignores it,
    // and DestroyCells has nothing of it to free.
    if (cell.created) return;
    const auto game = theApp.m_gameMap.find(cell.id);
    if (game == theApp.m_gameMap.end()) return;
    // Odd indexes go in the right column. On page 1 of a pane 300 wide, index 3 sits at x = 300 +
    // 2 + 146 = 448, y = 28 + 1 * 125 = 153.
    const int x = page * width + kCellLeft + (index % 2 == 1 ? kColumnStep : 0);
    const int y = kCellTop + (index / 2) * kRowStep;
    const int id = MarkupValues::LeadingNumber(cell.id);
    const SkinInfo& skin = Skin();
    MarkupLibrary& library = *GetSonicUI();

    cell.frameButton = library.CreateText();
    cell.frameButton->SetMarkup(kFrameMarkup, ImageId(skin.cellFrameHotImage), ImageId(skin.cellFrameImage),
                                ImageId(skin.cellFrameHotImage));
    // Both the frame and the picture report the game's leading id number to ShowDetail.
    cell.frameButton->SetClickCallback(MarkupText::kClickEvent, id, this, &ListDlg::ShowDetail);

    // A missing icon, or one outside the program folder, leaves the picture empty.
    cell.picture = library.CreateImage();
    if (const auto file = ProgramFolderFile(theApp.m_strProgramFolder, LocalToWide(game->second.icopic)))
        cell.picture->LoadFromFile(TextCodec::Utf8ToWide(file->native()));
    cell.picture->Resize(kPictureWidth, kPictureHeight);

    cell.pictureButton = library.CreateText();
    cell.pictureButton->SetMarkup(kPictureMarkup, cell.picture->GetId());
    cell.pictureButton->SetClickCallback(MarkupText::kClickEvent, id, this, &ListDlg::ShowDetail);

    cell.caption = Caption(game->second);
    cell.captionText = library.CreateText();
    // Cells start unticked, so the caption is given the normal colour.
    SetCaptionMarkup(cell, index, skin.cellCaptionStyle.color);

    m_pCanvas->AddObject(cell.frameButton->GetId(), x, y);
    m_pCanvas->AddObject(cell.pictureButton->GetId(), x + 10, y + 10);
    m_pCanvas->AddObject(cell.captionText->GetId(), x + 10, y + 103);
    cell.selected = false;
    cell.created = true;
}

// The markup is replaced whole to change the colour. The click callback is set again with it and
// carries the cell's index within its page.
void ListDlg::SetCaptionMarkup(ListCell& cell, int index, int color) {
    const SkinTextStyle& style = Skin().cellCaptionStyle;
    cell.captionText->SetMarkup(kCaptionMarkup, color, Face(), style.height, ImageId(Skin().checkBoxImage),
                                MarkupValues::CatalogueText(cell.caption));
    cell.captionText->SetClickCallback(MarkupText::kClickEvent, index, this, &ListDlg::ToggleSelect);
}

void ListDlg::DestroyCells() {
    MarkupLibrary& library = *GetSonicUI();
    for (auto& [page, cells] : m_pages) {
        for (auto& [index, cell] : cells) {
            if (!cell.created) continue;
            library.DestroyObject(cell.frameButton);
            library.DestroyObject(cell.pictureButton);
            library.DestroyObject(cell.picture);
            library.DestroyObject(cell.captionText);
            // Only id and caption survive, so created, selected and the pointers fall back to
            // their defaults and a later ShowPage can make the cell again.
            cell = ListCell{cell.id, cell.caption};
        }
    }
}

void ListDlg::ShowDetail(MarkupText*, int gameId) {
    PostMessage(m_parentWindow, WM_SHOW_GAME, MakeParam(static_cast<unsigned>(gameId), 0), 0);
}

void ListDlg::ToggleSelect(MarkupText*, int index) {
    // Caption callbacks carry only an index within a page, so that index is looked up on the
    // current page.
    const auto cells = m_pages.find(m_curPage);
    if (cells == m_pages.end()) return;
    const auto found = cells->second.find(index);
    if (found == cells->second.end() || !found->second.created) return;
    ListCell& cell = found->second;
    cell.selected = !cell.selected;
    const SkinTextStyle& style = Skin().cellCaptionStyle;
    SetCaptionMarkup(cell, index, cell.selected ? style.activeColor : style.color);
    cell.captionText->SetLinkState(cell.selected ? MarkupText::kLinkChosen : MarkupText::kLinkReleased);
}

// Only ticks on the current page count, because ToggleSelect only ever changes cells of the
// current page.
void ListDlg::DoSelected(MarkupText*, int) {
    const auto cells = m_pages.find(m_curPage);
    if (cells == m_pages.end()) return;
    if (m_bLocal) {
        bool changed = false;
        for (const auto& [index, cell] : cells->second) {
            if (!cell.selected) continue;
            const auto game = theApp.m_gameMap.find(cell.id);
            if (game == theApp.m_gameMap.end()) continue;
            // BuildItems' local list keeps only GS_DOWNLOADED games, so the rebuild below drops
            // these games.
            game->second.state = GS_TRASH;
            changed = true;
        }
        if (!changed) return;
        // A search result stays one, without the games just moved to the trash.
        ShowList(m_classId, m_subClassId, m_bLocal, m_sortType, m_bSearch);
        // The parent is told only after the list has been rebuilt without the trashed games.
        PostMessage(m_parentWindow, WM_LOCAL_GAME_ACTION, MakeParam(0, LA_LISTS_CHANGED), 0);
        return;
    }
    // Online lists post one download request per ticked cell. The ticks stay set afterwards.
    for (const auto& [index, cell] : cells->second) {
        if (!cell.selected) continue;
        const unsigned id = static_cast<unsigned>(MarkupValues::LeadingNumber(cell.id));
        PostMessage(m_parentWindow, WM_GAME_ACTION, MakeParam(id, GA_DOWNLOAD), 0);
    }
}

void ListDlg::GotoPage(MarkupText*, int target) {
    // PageForTarget gives nothing for the page already shown and for an arrow or number past
    // either end, and nothing then changes.
    const auto page = PageForTarget(target, m_curPage, static_cast<int>(m_pages.size()));
    if (!page) return;
    m_curPage = *page;
    UpdatePageButtons(m_curPage);
    ShowPage(m_curPage);
    const int x = -(width() * m_curPage);
    // The arrows pass kSlideStep to SlideTo. A numbered button passes 0 and 1, as ShowList does.
    if (target == kPreviousPage || target == kNextPage)
        m_pCanvas->SlideTo(x, 0, kSlideStep, 0);
    else
        m_pCanvas->SlideTo(x, 0, 0, 1);
}

void ListDlg::UpdatePageButtons(int currentPage) {
    const int pages = static_cast<int>(m_pages.size());
    // With 10 pages and page 5 current, the buttons show pages 3 to 7, labelled 4 to 8.
    const int first = FirstPageButton(pages, currentPage);
    const SkinTextStyle& style = Skin().pageButtonStyle;
    for (int k = 0; k < kPageButtonCount; ++k) {
        MarkupText& button = *m_pageButtons[k];
        const int page = first + k;
        // Buttons past the last page are hidden rather than left showing stale numbers.
        if (page >= pages) {
            button.SetVisible(0, 1);
            continue;
        }
        const bool current = page == currentPage;
        button.SetMarkup(kPageButtonMarkup, current ? style.activeColor : style.color, Face(), style.height,
                         ImageId(Skin().pageButtonImage), page + 1);
        button.SetLinkState(current ? MarkupText::kLinkChosen : MarkupText::kLinkReleased);
        // Each numbered button passes its page number to GotoPage.
        button.SetClickCallback(MarkupText::kClickEvent, page, this, &ListDlg::GotoPage);
        button.SetVisible(1, 1);
    }
}

void ListDlg::BuildBackground(int width, int height) {
    m_pBackground.Reset(QSize(width, height));
    m_pBackground.FillVerticalGradient(QRect(0, 0, width, height), kBackgroundTop, kBackgroundBottom);
}

void ListDlg::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Only the damaged rectangle of the background is copied. The controls below are drawn in full
    // each time.
    m_pBackground.Blit(painter, event->rect());
    const int right = width();
    const int bottom = height();
    // The page bar stands 23 pixels above the bottom rather than 20, so its 23-pixel page
    // boxes end at the pane's bottom instead of being cut by it.
    const int bar = bottom - kPageBarHeight;
    // The five numbered buttons are 30 pixels apart, from x 71 to 191, between the previous arrow
    // at 20 and the next arrow at right - 51.
    for (int k = 0; k < kPageButtonCount; ++k) m_pageButtons[k]->DrawAt(painter, 71 + 30 * k, bar, this);
    m_pPrevButton->DrawAt(painter, 20, bar, this);
    m_pNextButton->DrawAt(painter, right - 51, bar, this);
    m_pStatusText->DrawAt(painter, 8, 8, this);
    m_pHeaderButton->DrawAt(painter, right - 65, 3, this);
}

void ListDlg::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The background is rebuilt first, at the new size, so the repaint that follows has a
    // full-sized picture.
    BuildBackground(event->size().width(), event->size().height());
    // A resize rebuilds the whole list, so the pane goes back to its first page and every tick is
    // lost.
    if (m_pCanvas) ShowList(m_classId, m_subClassId, m_bLocal, m_sortType, m_bSearch);
}

void ListDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        m_bRightDrag = true;
        m_rightDownPoint = event->position().toPoint();
    }
    QWidget::mousePressEvent(event);
}

// A release without a right press inside the pane is ignored. A horizontal move of exactly 5
// pixels or less turns no page; dragging right goes back a page.
void ListDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton && m_bRightDrag) {
        const int dx = event->position().toPoint().x() - m_rightDownPoint.x();
        if (dx > kDragDistance)
            GotoPage(nullptr, kPreviousPage);
        else if (dx < -kDragDistance)
            GotoPage(nullptr, kNextPage);
        m_bRightDrag = false;
    }
    QWidget::mouseReleaseEvent(event);
}
