#pragma once

#include <QColor>

// The colours of the skin: the navy and cyan of the client's windows, their outline
// colour and the dark picture background, with a few shades between them.
namespace SkinPalette {

inline const QColor kNavyDeep(0x03, 0x13, 0x26);
inline const QColor kNavy(0x00, 0x31, 0x5b);
inline const QColor kNavyTitle(0x00, 0x35, 0x61);
inline const QColor kCyan(0x00, 0x99, 0xc5);
inline const QColor kCyanBright(0x4f, 0xc8, 0xef);
inline const QColor kOutline(0x29, 0x5d, 0x7e);
inline const QColor kPictureDark(0x12, 0x14, 0x16);
inline const QColor kPanel(0x0b, 0x24, 0x40);
inline const QColor kPanelDark(0x07, 0x1a, 0x30);
inline const QColor kPale(0xe6, 0xf4, 0xfb);
inline const QColor kPaleShade(0xb7, 0xdc, 0xee);
inline const QColor kWarn(0xd8, 0x45, 0x3a);
inline const QColor kGreen(0x3d, 0xc8, 0x6a);
inline const QColor kWhite(0xff, 0xff, 0xff);

}  // namespace SkinPalette
