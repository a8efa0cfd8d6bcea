#pragma once

#include <string>

#include <QFont>
#include <QRgb>

// A resolved text style of the markup.
struct MarkupStyle {
    QRgb color = 0x000000;
    std::wstring face;  // empty: the library's default face
    int height = 12;    // pixels
    bool bold = false;
};

// The faces the markup names, mapped onto installed ones: the Chinese system faces the
// client's skin names become the installed CJK face, which is also the default.
class MarkupFonts {
public:
    static QString FamilyFor(const std::wstring& face);
    static QFont FontFor(const MarkupStyle& style);
};
