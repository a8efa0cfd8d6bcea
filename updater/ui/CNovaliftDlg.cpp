/*
 * Draws and runs the updater's frameless progress window. Setup shapes the window, draws a cached
 * background from the skin pictures, and makes a message window for the worker's progress and
 * finish messages. It then starts the update thread and reads the list once for a first total.
 * When the hand-over reports the client gone, StartUpdate reads the list again and posts the start
 * message. Progress adds up the bytes into a bar and a text, and the finish message starts the
 * client and closes the dialog. Esc and closing go through the worker's Cancel, which refuses once
 * the commit has begun.
 */
#include "CNovaliftDlg.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include "NoticeBox.h"
#include "platform/MessageWindow.h"
#include "updater/core/CNovaliftApp.h"
#include "updater/core/UpdateMessages.h"
#include "updater/core/UpdateThread.h"
#include "updater/core/UpdateWorker.h"

namespace {

constexpr int kWidth = 350;
constexpr int kHeight = 150;

// Where each slice of a picture goes: destination and source in pixels.
struct Slice {
    QRect target;
    QRect source;
};

// The skin (130) cut into corners, stretched edges and the body.
const Slice kSkinSlices[] = {
    {{0, 0, 5, 25}, {0, 0, 5, 25}},       {{345, 0, 5, 25}, {118, 0, 5, 25}},
    {{0, 143, 5, 7}, {0, 50, 5, 7}},      {{345, 143, 5, 7}, {118, 50, 5, 7}},
    {{5, 0, 340, 25}, {116, 0, 1, 25}},   {{5, 143, 340, 7}, {116, 50, 1, 7}},
    {{0, 25, 5, 118}, {0, 25, 5, 25}},    {{345, 25, 5, 118}, {118, 25, 5, 25}},
    {{5, 25, 340, 118}, {116, 50, 1, 1}},
};
// The bar's track (131): caps and the stretched middle.
const Slice kBarSlices[] = {
    {{17, 82, 2, 14}, {0, 0, 2, 14}},
    {{19, 82, 313, 14}, {5, 0, 1, 14}},
    {{332, 82, 2, 14}, {8, 0, 2, 14}},
};
// A one-pixel column of the bar picture, stretched along the fill.
const QRect kBarFillSource(3, 3, 1, 7);
constexpr int kBarFillX = 20;
constexpr int kBarFillY = 85;
constexpr int kBarFillHeight = 8;
// 100 percent fills 311 pixels, so the fill ends at x 331, inside the track's middle (19 to 332);
// 50 percent gives 155 pixels.
constexpr double kBarPixelsPerPercent = 3.11;
// Spans both the bar and the progress text, so one update() call repaints both.
const QRect kProgressArea(QPoint(17, 82), QPoint(334, 126));

const QRect kTitleRect(10, 7, 82, 15);
const QRect kStatusRect(22, 55, 182, 75);
const QRect kProgressRect(22, 104, 182, 125);
const QColor kTextColour(255, 255, 255);

// A picture that failed to load draws nothing, so its slices stay transparent.
void DrawSlices(QPainter& painter, const QImage& image, const Slice* slices, size_t count) {
    if (image.isNull()) return;
    for (size_t i = 0; i < count; ++i) painter.drawImage(slices[i].target, image, slices[i].source);
}

// The picture is taken from the program's resources, by number.
QImage LoadPngImage(int id) {
    return QImage(QStringLiteral(":/updater/%1.png").arg(id));
}

QString Wide(const std::wstring& text) {
    return QString::fromStdWString(text);
}

}  // namespace

CNovaliftDlg::CNovaliftDlg(const CNovaliftApp& app, ClientHandOver::Timings timings)
    : QDialog(nullptr, Qt::Window | Qt::FramelessWindowHint),
      m_app(app),
      m_strTitle(QStringLiteral("升级")),
      m_strStatus(QStringLiteral("等待下载...")),
      m_strProgress(QStringLiteral("(0KB/0KB)")),
      m_handOver(app.Client(), timings) {
    // The first family the system has is used.
    m_font.setFamilies(
        {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Zen Hei")});
    m_font.setPointSize(10);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowIcon(QIcon(QPixmap::fromImage(LoadPngImage(128))));
    OnInitDialog();
}

CNovaliftDlg::~CNovaliftDlg() = default;

WindowHandle CNovaliftDlg::Handle() const {
    return m_messages->Handle();
}

void CNovaliftDlg::OnInitDialog() {
    setFixedSize(kWidth, kHeight);
    setWindowTitle(QStringLiteral("%1升级程序").arg(Wide(m_app.m_strWindowName)));
    // Rounded top corners, square bottom ones.
    QPainterPath shape;
    // With WindingFill the rectangles add up instead of cutting holes: the square rectangle from y
    // 100 covers the rounded bottom corners.
    shape.setFillRule(Qt::WindingFill);
    shape.addRoundedRect(QRectF(0, 0, kWidth, kHeight), 4.5, 4.5);
    shape.addRect(QRectF(0, 100, kWidth, kHeight - 100));
    setMask(QRegion(shape.toFillPolygon().toPolygon(), Qt::WindingFill));

    m_pSkinImage = LoadPngImage(130);
    m_pBarImage = LoadPngImage(131);
    // Needs both pictures, so it comes after they are loaded.
    m_background = DrawBackground();

    // Made before the thread, whose reports need this window's handle.
    m_messages = std::make_unique<MessageWindow>();
    m_messages->On(WM_UPDATE_PROGRESS, [this](WPARAM bytes, LPARAM) { OnUpdateProgress(bytes); });
    m_messages->On(WM_UPDATE_FINISHED, [this](WPARAM complete, LPARAM) { OnUpdateFinished(complete); });

    std::wstring folder = m_app.m_strAppFolder;
    // Strips one trailing "/" because UpdateThread and the worker expect a folder without one.
    if (!folder.empty() && folder.back() == L'/') folder.pop_back();
    m_pUpdateThread = std::make_unique<UpdateThread>(folder);
    // Set before Start, because OnStartUpdate does nothing while the handle is null.
    m_pUpdateThread->m_hNotifyWnd = m_messages->Handle();
    // Set before the list is read, because LoadUpdateList marks program files from this list.
    m_pUpdateThread->Worker().m_programFiles = m_app.ProgramFiles();
    m_pUpdateThread->Start();
    // Gives a first total while the client still runs; if this read fails, the total stays 0.
    m_pUpdateThread->Worker().LoadUpdateList(m_app.UpdateListPath());
    m_dTotalBytes = static_cast<double>(m_pUpdateThread->Worker().m_nTotalSize);

    connect(&m_handOver, &ClientHandOver::clientGone, this, &CNovaliftDlg::StartUpdate);
    m_handOver.Start();
}

void CNovaliftDlg::StartUpdate() {
    m_strStatus = QStringLiteral("正在升级");
    update();
    // Read again just before the start; if the read fails, the table from the first read stays.
    m_pUpdateThread->Worker().LoadUpdateList(m_app.UpdateListPath());
    m_dTotalBytes = static_cast<double>(m_pUpdateThread->Worker().m_nTotalSize);
    m_pUpdateThread->PostThreadMessage(WM_START_UPDATE, 0, 0);
}

void CNovaliftDlg::OnUpdateProgress(WPARAM bytes) {
    // Each report carries only the bytes since the last one. With 1,048,576 of 2,097,152 bytes
    // done, the bar shows 50 percent and the text shows "(1024KB/2048KB)".
    m_dDoneBytes += static_cast<double>(bytes);
    if (m_dTotalBytes > 0)
        m_dPercent = std::min(100.0, m_dDoneBytes * 100 / m_dTotalBytes);
    else
        m_dPercent = m_dDoneBytes > 0 ? 100 : 0;
    m_strProgress = QString::asprintf("(%.0fKB/%.0fKB)", m_dDoneBytes / 1024, m_dTotalBytes / 1024);
    update(kProgressArea);
}

void CNovaliftDlg::OnUpdateFinished(WPARAM complete) {
    // Only a complete update shows the notice. In both cases the client is started and the window
    // closes.
    if (complete == 1) {
        m_strStatus = QStringLiteral("升级成功");
        // Paints the new status at once, before the notice's own loop takes over.
        repaint();
        NoticeBox(QStringLiteral("升级"), QStringLiteral("升级成功")).exec();
    }
    m_handOver.StartClient();
    // Called on QDialog directly, because this class's accept() does nothing.
    QDialog::accept();
}

bool CNovaliftDlg::OnCancel() {
    return m_pUpdateThread->Worker().Cancel();
}

void CNovaliftDlg::reject() {
    // When Cancel refuses because the commit is running, the window stays open.
    if (OnCancel()) QDialog::reject();
}

void CNovaliftDlg::closeEvent(QCloseEvent* event) {
    // Closing is the same request as Esc; reject() decides.
    event->ignore();
    reject();
}

void CNovaliftDlg::mousePressEvent(QMouseEvent* event) {
    // The cursor's offset from the frame's corner, kept while dragging so the window moves with
    // the cursor.
    if (event->button() == Qt::LeftButton)
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void CNovaliftDlg::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) move(event->globalPosition().toPoint() - m_dragOffset);
}

QImage CNovaliftDlg::DrawBackground() const {
    QImage background(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    // Places no slice covers stay transparent.
    background.fill(Qt::transparent);
    QPainter painter(&background);
    DrawSlices(painter, m_pSkinImage, kSkinSlices, std::size(kSkinSlices));
    DrawSlices(painter, m_pBarImage, kBarSlices, std::size(kBarSlices));
    return background;
}

void CNovaliftDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_background);
    // The product is truncated: 33.3 percent gives 103 pixels.
    const int fill = static_cast<int>(m_dPercent * kBarPixelsPerPercent);
    if (fill > 0 && !m_pBarImage.isNull())
        painter.drawImage(QRect(kBarFillX, kBarFillY, fill, kBarFillHeight), m_pBarImage, kBarFillSource);
    DrawTexts(painter);
}

void CNovaliftDlg::DrawTexts(QPainter& painter) const {
    painter.setFont(m_font);
    painter.setPen(kTextColour);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    painter.drawText(kTitleRect, flags, m_strTitle);
    painter.drawText(kStatusRect, flags, m_strStatus);
    painter.drawText(kProgressRect, flags, m_strProgress);
}
