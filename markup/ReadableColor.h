#pragma once

#include <QRgb>

// The rule every label and highlighted text keeps: a contrast of at least 7:1 (the ratio of
// relative luminances) with everything it is drawn on.
class ReadableColor {
  public:
    static constexpr double kContrast = 7.0;

    static double Contrast(QRgb a, QRgb b);
    static double Luminance(QRgb color);
    // The colour nearest to the wanted one that keeps kContrast with every colour from the
    // darkest to the lightest behind it: pushed towards white over a darker backdrop and
    // towards black over a lighter one, or the other way when only that way reaches it.
    // When neither does, the extreme that stands out most.
    static QRgb On(QRgb wanted, QRgb darkest, QRgb lightest);
};
