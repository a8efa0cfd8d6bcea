#include "client/ui/InfoScreen.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include "client/ui/CTavrin_ClientApp.h"
#include "client/ui/ProgramFolderFile.h"
#include "markup/GetSonicUI.h"
#include "markup/MarkupLibrary.h"
#include "markup/MarkupText.h"
#include "platform/Files.h"
#include "platform/ImageTools.h"
#include "platform/ResourceModule.h"
#include "platform/TextEncoding.h"

namespace {

constexpr QRgb kBackgroundColor = 0xff121416;
constexpr size_t kMaxTextLength = 750;
constexpr int kTextMargin = 10;

const wchar_t* const kTextMarkup =
    L"/global,c=%x,font,font_face=%s,font_height=%d//c=%x,font,font_face=%s,font_height=%d,line_width=%d,"
    L"line_space=5/%s";

// The text as it stands in the markup: leading line feeds dropped, cut after 750
// characters, and every slash written so that it stays text.
std::wstring ShownText(const std::wstring& content) {
    std::wstring text = content;
    size_t start = 0;
    while (start < text.size() && text[start] == L'\n') ++start;
    text.erase(0, start);
    if (text.size() > kMaxTextLength) {
        text.resize(kMaxTextLength);
        text += L"...";
    }
    return MarkupText::Escape(text);
}

// The skin library's default picture, read while the library is open.
QImage DefaultPicture() {
    ResourceModule module;
    if (!module.Open(Files::FromWide(theApp.m_strProgramFolder) / kSkinLibraryName)) return {};
    QImage picture = ImageTools::FromBytes(module.Find("PNG", kDefaultPictureId));
    module.Close();
    return picture;
}

}  // namespace

InfoScreen::InfoScreen(QWidget* parent) : QWidget(parent) {
    // The view paints every pixel itself; nothing is erased beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    OnInitDialog();
}

InfoScreen::~InfoScreen() { GetSonicUI()->DestroyObject(m_pText); }

void InfoScreen::OnInitDialog() { m_pText = GetSonicUI()->CreateText(); }

void InfoScreen::SetContent(int mode, const std::wstring& content) {
    m_mode = mode;
    m_content = content;
    if (mode == kPictureMode) {
        LoadPicture(content);
        FitPicture();
    } else if (mode == kTextMode) {
        const SkinInfo& skin = *theApp.m_pSkin;
        const std::wstring face = LocalToWide(skin.fontFace);
        const SkinTextStyle& style = skin.infoTextStyle;
        m_pText->SetMarkup(kTextMarkup, style.color, face, style.height, style.color, face, style.height,
                           m_viewWidth - 2 * kTextMargin, ShownText(content));
    }
    update();
}

void InfoScreen::LoadPicture(const std::wstring& path) {
    if (!path.empty()) {
        // A picture that is missing, cannot be decoded or lies outside the program folder
        // shows as the default picture.
        const auto file = ProgramFolderFile(theApp.m_strProgramFolder, path);
        m_picture = file ? ImageTools::FromFile(*file) : QImage();
        if (!m_picture.isNull()) return;
    }
    m_picture = DefaultPicture();
}

void InfoScreen::FitPicture() {
    if (m_picture.isNull()) return;
    const float width = static_cast<float>(m_picture.width());
    const float height = static_cast<float>(m_picture.height());
    const float fx = static_cast<float>(m_viewWidth) / width;
    const float fy = static_cast<float>(m_viewHeight) / height;
    // Only ever scaled down: a picture smaller than the view keeps its size.
    if (fx >= 1 && fy >= 1) return;
    const float scale = fx < fy ? fx : fy;
    const QSize fitted(static_cast<int>(width * scale), static_cast<int>(height * scale));
    m_picture = fitted.isEmpty() ? QImage() : ImageTools::Scaled(m_picture, fitted);
}

void InfoScreen::BuildBackground(int width, int height) {
    m_background.Reset(QSize(width, height));
    m_background.FillColor(QRect(0, 0, width, height), kBackgroundColor);
}

void InfoScreen::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    m_background.Blit(painter, event->rect());
    if (m_mode == kTextMode) {
        m_pText->DrawAt(painter, kTextMargin, kTextMargin, this, 0);
    } else if (!m_picture.isNull()) {
        painter.drawImage((m_viewWidth - m_picture.width()) / 2, (m_viewHeight - m_picture.height()) / 2, m_picture);
    }
}

void InfoScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    BuildBackground(event->size().width(), event->size().height());
    m_viewWidth = event->size().width();
    m_viewHeight = event->size().height();
    // Fitted again from the file, so shrinking and growing loses nothing.
    SetContent(m_mode, m_content);
}
