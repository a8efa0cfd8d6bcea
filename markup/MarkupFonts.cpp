#include "MarkupFonts.h"

#include <array>
#include <string_view>

namespace {

// The dot-matrix cut of the face, hinted to whole pixels at the small sizes the windows use.
const QString kCjkFamily = QStringLiteral("WenQuanYi Zen Hei Sharp");

// From this height on the dot-matrix cut holds whole strokes drawn without smoothing; below it
// its glyphs break apart, so they stay smoothed.
constexpr int kCrispFromHeight = 12;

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
    if (font.family() == kCjkFamily && font.pixelSize() >= kCrispFromHeight) {
        // Drawn without anti-aliasing the dot-matrix cut keeps whole strokes in the text's own
        // colour; smoothed, no pixel of a 12-pixel stroke reaches it and the text reads faint.
        // Its Latin glyphs need full hinting for advances that hold their whole bitmaps.
        font.setStyleStrategy(QFont::NoAntialias);
        font.setHintingPreference(QFont::PreferFullHinting);
    } else {
        font.setStyleStrategy(QFont::PreferAntialias);
    }
    return font;
}
