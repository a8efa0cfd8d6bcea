/*
 * Draws the downloading pane: a header with the row count, the total size and a folder link, then
 * one row for each download. Each row has a name, a progress bar, percent and speed texts, and
 * pause, continue and stop buttons. SetRow creates, updates or destroys a row's markup texts,
 * keyed by game id. Layout then places the rows 32 pixels apart in id order, recomputes the count
 * and total, and reports the count to the manager. DrawRows draws the bars into the owner's fresh
 * bitmap before blitting it, then draws all texts over it. Button clicks are posted to the owner's
 * handle with the game id.
 */
#include "client/ui/DowningList.h"

#include <QImage>
#include <QPainter>
#include <QRect>

#include "client/core/GameState.h"
#include "client/core/UiText.h"
#include "client/ui/DownloadFolder.h"
#include "client/ui/DownloadManagerMessages.h"
#include "client/ui/MarkupValues.h"
#include "client/ui/SkinInfo.h"
#include "client/ui/SkinValues.h"
#include "markup/GetSonicUI.h"
#include "markup/MarkupLibrary.h"
#include "markup/MarkupText.h"
#include "platform/OffscreenBitmap.h"
#include "platform/TextEncoding.h"

namespace {

const wchar_t* const kPictureMarkup = L"/p=%d/";
const wchar_t* const kHeaderMarkup = L"/c=%x,font,font,font_face=%s,font_height=%d/%s";
const wchar_t* const kCountMarkup = L"/c=%x,font,font,font_face=%s,font_height=%d,font_bold=1/%d";
// The total is printed with three decimals: 1.5 and 700.25 MB read "1.500MB" and "700.250MB".
const wchar_t* const kTotalMarkup = L"/c=%x,font,font,font_face=%s,font_height=%d,font_bold=1/%2.3fMB";
// Until the first layout the total reads 0MB; afterwards it always has three decimals.
const wchar_t* const kNoTotalMarkup = L"/c=%x,font,font,font_face=%s,font_height=%d,font_bold=1/0MB";
const wchar_t* const kFolderLinkMarkup = L"/p=%d//a,linkl=1,c=%x,font,font,font_face=%s,font_height=%d/%s";
const wchar_t* const kNameMarkup = L"/c=%x,font,font_face=%s,font_height=%d,line_width=%d,single_line=2/%s";
const wchar_t* const kPercentMarkup = L"/c=%x,font,font_face=%s,font_height=%d/%d%%";
const wchar_t* const kSpeedMarkup = L"/c=%x,font,font_face=%s,font_height=%d/%dKB//s";
const wchar_t* const kButtonMarkup = L"/a,p5=%d/";

// The rows stand 32 pixels apart under the header; the first row's top is 47.
const QRect kFirstRowAbove(0, 15, 500, 32);
constexpr int kRowStep = 32;
// A name is drawn from x 10 of its row and ends, cut with "…", before the progress bar at 220.
constexpr int kNameWidth = 205;

int Right(const QRect& rect) {
    return rect.x() + rect.width();
}

int BarValue(int percent) {
    // A percent above 100 leaves the bar empty, while the percent text still shows the raw figure.
    return percent <= 100 ? percent : 0;
}

std::wstring Joined(const UiText* uiText, int first, const std::string& separator, int second) {
    // Without a UiText the header text is empty rather than failing.
    if (!uiText) return {};
    return LocalToWide(uiText->Text(first) + separator + uiText->Text(second));
}

}  // namespace

DowningList::DowningList(const SkinInfo* skin, const UiText* uiText, QWidget* ownerWindow,
                         WindowHandle hOwnerWnd, WindowHandle hManagerWnd, std::wstring folder)
    : m_strFolder(std::move(folder)),
      m_pSkin(skin),
      m_pUiText(uiText),
      m_pOwner(ownerWindow),
      m_hOwnerWnd(hOwnerWnd),
      m_hManagerWnd(hManagerWnd),
      m_pProgressImage(&skin->progressImage),
      m_face(SkinValues::FontFace(*skin)) {
    MarkupLibrary& library = *GetSonicUI();
    m_pRowLine = library.CreateText();
    m_pHeaderLine = library.CreateText();
    m_pHeadText1 = library.CreateText();
    m_pCountText = library.CreateText();
    m_pHeadText2 = library.CreateText();
    m_pTotalText = library.CreateText();
    m_pFolderLink = library.CreateText();

    const SkinTextStyle& header = m_pSkin->paneHeaderStyle;
    const SkinTextStyle& count = m_pSkin->paneCountStyle;
    const SkinTextStyle& link = m_pSkin->paneLinkStyle;
    m_pRowLine->SetMarkup(kPictureMarkup, MarkupValues::ImageId(m_pSkin->paneRowImage));
    m_pHeaderLine->SetMarkup(kPictureMarkup, MarkupValues::ImageId(m_pSkin->paneHeaderImage));
    m_pHeadText1->SetMarkup(kHeaderMarkup, header.color, m_face, header.height,
                            Joined(m_pUiText, 32, "", 39));
    m_pCountText->SetMarkup(kCountMarkup, count.color, m_face, count.height, 0);
    m_pHeadText2->SetMarkup(kHeaderMarkup, header.color, m_face, header.height,
                            Joined(m_pUiText, 35, WideToLocal(L"，"), 37));
    m_pTotalText->SetMarkup(kNoTotalMarkup, count.color, m_face, count.height);
    m_pFolderLink->SetMarkup(kFolderLinkMarkup, MarkupValues::ImageId(m_pSkin->folderLinkImage), link.color,
                             m_face, link.height,
                             m_pUiText ? LocalToWide(m_pUiText->Text(38)) : std::wstring());
    m_pFolderLink->SetClickCallback(MarkupText::kClickEvent, 0, this, &DowningList::OpenDownloadFolder);
}

DowningList::~DowningList() {
    MarkupLibrary& library = *GetSonicUI();
    for (MarkupText* text :
         {m_pRowLine, m_pHeaderLine, m_pHeadText1, m_pCountText, m_pHeadText2, m_pTotalText, m_pFolderLink})
        library.DestroyObject(text);
    // Row texts are destroyed here because m_rowWidgets only holds their pointers.
    for (auto& [id, row] : m_rowWidgets) DestroyRow(row);
}

void DowningList::SetRow(DowningItem item) {
    auto found = m_rowWidgets.find(item.id);
    if (found == m_rowWidgets.end()) {
        // Only a downloading or paused item makes a new row; an update for an unknown id in any
        // other state is ignored.
        if (item.state != GS_DOWNLOADING && item.state != GS_PAUSED) return;
        MakeRow(item);
        Layout();
        return;
    }
    DowningRow& row = found->second;
    const SkinTextStyle& style = m_pSkin->downingRowStyle;
    switch (item.state) {
        case GS_DOWNLOADING:
            // ShowPaused is called only when the paused flag actually changes.
            if (row.paused) ShowPaused(row, false);
            row.percent = BarValue(item.percent);
            row.percentText->SetMarkup(kPercentMarkup, style.color, m_face, style.height, item.percent);
            SetSpeed(row, item.speed);
            InvalidateBar(row);
            break;
        case GS_PAUSED:
            if (!row.paused) ShowPaused(row, true);
            // A paused row shows 0 KB/s but keeps its last percent.
            SetSpeed(row, 0);
            InvalidateBar(row);
            break;
        case GS_NONE:
            // DestroyRow frees the texts but leaves the map entry, so it is erased here. Layout
            // then moves the rows below it up.
            DestroyRow(row);
            m_rowWidgets.erase(found);
            Layout();
            break;
        default:
            break;
    }
}

void DowningList::MakeRow(const DowningItem& item) {
    MarkupLibrary& library = *GetSonicUI();
    const SkinTextStyle& style = m_pSkin->downingRowStyle;
    DowningRow row;
    row.name = LocalToWide(item.name);
    row.percent = BarValue(item.percent);
    row.sizeMB = item.sizeMB;
    row.nameText = library.CreateText();
    row.percentText = library.CreateText();
    row.speedText = library.CreateText();
    row.pauseButton = library.CreateText();
    row.continueButton = library.CreateText();
    row.stopButton = library.CreateText();
    row.nameText->SetMarkup(kNameMarkup, style.color, m_face, style.height, kNameWidth,
                            MarkupText::Escape(row.name));
    row.percentText->SetMarkup(kPercentMarkup, style.color, m_face, style.height, item.percent);
    row.speedText->SetMarkup(kSpeedMarkup, style.color, m_face, style.height, item.speed);
    row.pauseButton->SetMarkup(kButtonMarkup, MarkupValues::ImageId(m_pSkin->pauseButtonImage));
    row.continueButton->SetMarkup(kButtonMarkup, MarkupValues::ImageId(m_pSkin->continueButtonImage));
    row.stopButton->SetMarkup(kButtonMarkup, MarkupValues::ImageId(m_pSkin->stopButtonImage));
    // The callbacks carry the game id, not the row's position, so clicks stay correct after Layout
    // reorders rows.
    row.pauseButton->SetClickCallback(MarkupText::kClickEvent, item.id, this, &DowningList::OnPauseClick);
    row.continueButton->SetClickCallback(MarkupText::kClickEvent, item.id, this,
                                         &DowningList::OnContinueClick);
    row.stopButton->SetClickCallback(MarkupText::kClickEvent, item.id, this, &DowningList::OnStopClick);
    // The pause and continue buttons share one spot (right - 40 in DrawRows), so exactly one of
    // them is visible.
    ShowPaused(row, item.state == GS_PAUSED);
    // Stored by value after every text is set up; the copy shares the same text pointers.
    m_rowWidgets.emplace(item.id, row);
}

void DowningList::DestroyRow(DowningRow& row) {
    MarkupLibrary& library = *GetSonicUI();
    for (MarkupText* text :
         {row.nameText, row.percentText, row.speedText, row.pauseButton, row.continueButton, row.stopButton})
        library.DestroyObject(text);
}

void DowningList::SetSpeed(DowningRow& row, int speed) {
    const SkinTextStyle& style = m_pSkin->downingRowStyle;
    row.speedText->SetMarkup(kSpeedMarkup, style.color, m_face, style.height, speed);
}

void DowningList::ShowPaused(DowningRow& row, bool paused) {
    row.pauseButton->SetVisible(paused ? 0 : 1, 1);
    row.continueButton->SetVisible(paused ? 1 : 0, 1);
    row.paused = paused;
}

void DowningList::InvalidateBar(const DowningRow& row) {
    if (!m_pOwner) return;
    const QRect& r = row.rect;
    // For the row at (0, 47, 500, 32) this marks x 220–400, y 47–69 for repaint, which covers the
    // bar and the percent text at 340.
    m_pOwner->update(QRect(r.x() + 220, r.y(), Right(r) - 100 - (r.x() + 220), r.height() - 10));
}

void DowningList::Layout() {
    // Rows take rects in ascending id order. Each step adds 32, so the first row's rect starts at
    // y 47 and the second at y 79.
    QRect rect = kFirstRowAbove;
    int count = 0;
    float total = 0.0f;
    for (auto& [id, row] : m_rowWidgets) {
        rect.translate(0, kRowStep);
        row.rect = rect;
        ++count;
        total += row.sizeMB;
    }
    const SkinTextStyle& style = m_pSkin->paneCountStyle;
    m_pCountText->SetMarkup(kCountMarkup, style.color, m_face, style.height, count);
    m_pTotalText->SetMarkup(kTotalMarkup, style.color, m_face, style.height, static_cast<double>(total));
    // The manager receives the count of rows; the total size goes only into the header text.
    PostMessage(m_hManagerWnd, WM_PANE_CHANGED, MakeParam(PC_DOWNLOADING_COUNT, static_cast<unsigned>(count)),
                0);
    // A whole repaint is needed because rows may have moved.
    if (m_pOwner) m_pOwner->update();
}

void DowningList::DrawBar(OffscreenBitmap& bitmap, const DowningRow& row) const {
    const QImage& bar = *m_pProgressImage;
    if (bar.isNull()) return;
    const int l = row.rect.x();
    const int t = row.rect.y();
    // The bar is built from slices of the skin picture: a 2-pixel left cap at x 220, column 5
    // stretched to 96 pixels from 222, and a 2-pixel right cap at 318.
    bitmap.DrawImage(bar.copy(0, 0, 2, 14), QRect(l + 220, t, 2, 15));
    bitmap.DrawImage(bar.copy(5, 0, 1, 14), QRect(l + 222, t, 96, 15));
    bitmap.DrawImage(bar.copy(8, 0, 2, 14), QRect(l + 318, t, 2, 15));
    // The fill spans at most 94 pixels inside the frame: 50% gives 50 * 94 / 100 = 47 pixels
    // starting at x 223.
    const int fill = row.percent * 94 / 100;
    if (fill > 0) bitmap.DrawImage(bar.copy(3, 3, 1, 7), QRect(l + 223, t + 3, fill, 9));
}

void DowningList::DrawRows(QPainter& painter, OffscreenBitmap& bitmap, const QRect& paintRect) {
    // Bars go into the bitmap before the blit, so the texts drawn after it stand on top.
    for (const auto& [id, row] : m_rowWidgets) DrawBar(bitmap, row);
    bitmap.Blit(painter, paintRect, 0xff000000);

    QWidget* owner = m_pOwner.data();
    m_pHeadText1->DrawAt(painter, 10, 15, owner, 0);
    m_pCountText->DrawAt(painter, 80, 15, owner, 0);
    m_pHeadText2->DrawAt(painter, 110, 15, owner, 0);
    m_pTotalText->DrawAt(painter, 190, 15, owner, 0);
    m_pFolderLink->DrawAt(painter, 420, 15, owner, 0);
    m_pHeaderLine->DrawAt(painter, 10, 35, owner, 0);
    for (const auto& [id, row] : m_rowWidgets) {
        const int top = row.rect.y();
        const int right = Right(row.rect);
        row.nameText->DrawAt(painter, row.rect.x() + 10, top, owner, 0);
        // Positions count back from the row's right edge. For a 500-wide row, percent is at 340,
        // speed at 390, pause or continue at 460 and stop at 480.
        row.percentText->DrawAt(painter, right - 160, top, owner, 0);
        row.speedText->DrawAt(painter, right - 110, top, owner, 0);
        row.pauseButton->DrawAt(painter, right - 40, top, owner, 0);
        row.continueButton->DrawAt(painter, right - 40, top, owner, 0);
        row.stopButton->DrawAt(painter, right - 20, top, owner, 0);
        m_pRowLine->DrawAt(painter, 10, top + 20, owner, 0);
    }
}

void DowningList::PostRowButton(int id, unsigned button) {
    // The id goes in the high word and the button code in the low word, matching how
    // DowningDlg::OnRowButton reads them.
    PostMessage(m_hOwnerWnd, WM_ROW_BUTTON, MakeParam(static_cast<unsigned>(id), button), 0);
}

void DowningList::OnPauseClick(MarkupText*, int id) {
    PostRowButton(id, RB_PAUSE);
}

void DowningList::OnContinueClick(MarkupText*, int id) {
    PostRowButton(id, RB_CONTINUE);
}

void DowningList::OnStopClick(MarkupText*, int id) {
    PostRowButton(id, RB_STOP);
}

void DowningList::OpenDownloadFolder(MarkupText*, int) {
    DownloadFolder::Open(m_strFolder);
}
