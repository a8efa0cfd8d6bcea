#include "MarkupFonts.h"

#include <array>
#include <string_view>

namespace {

// The bitmap-hinted cut of the face stays crisp at the small sizes the windows use.
const QString kCjkFamily = QStringLiteral("WenQuanYi Zen Hei Sharp");

constexpr std::array<std::wstring_view, 8> kCjkAliases = {
    L"宋体", L"新宋体", L"SimSun", L"NSimSun", L"黑体", L"SimHei", L"微软雅黑", L"Microsoft YaHei"};

}  // namespace

QString MarkupFonts::FamilyFor(const std::wstring& face) {
    if (face.empty()) return kCjkFamily;
    for (std::wstring_view alias : kCjkAliases) {
        if (face == alias) return kCjkFamily;
    }
    return QString::fromStdWString(face);
}

QFont MarkupFonts::FontFor(const MarkupStyle& style) {
    QFont font(FamilyFor(style.face));
    font.setPixelSize(style.height > 0 ? style.height : 12);
    font.setBold(style.bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}
