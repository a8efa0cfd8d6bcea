/*
 * On returns the wanted colour when it stands out enough from a backdrop spanning darkest to
 * lightest, else the smallest mix toward white or black that does, judged by luminance and
 * contrast ratio.
 */
#include "ReadableColor.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr int kSteps = 40;

QRgb Mix(QRgb from, QRgb to, double share) {
    // A share of 0 gives from and 1 gives to. Example: 100 toward 255 at 0.25 is 100 + 38.75,
    // rounded to 139.
    auto channel = [share](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * share)); };
    return qRgb(channel(qRed(from), qRed(to)), channel(qGreen(from), qGreen(to)),
                channel(qBlue(from), qBlue(to)));
}

}  // namespace

double ReadableColor::Luminance(QRgb color) {
    auto linear = [](int channel) {
        const double value = channel / 255.0;
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(color)) + 0.7152 * linear(qGreen(color)) + 0.0722 * linear(qBlue(color));
}

double ReadableColor::Contrast(QRgb a, QRgb b) {
    const double first = Luminance(a);
    const double second = Luminance(b);
    // Symmetric, from 1 for equal luminance to 21 for black on white: 1.05 / 0.05.
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QRgb ReadableColor::On(QRgb wanted, QRgb darkest, QRgb lightest) {
    // qRgb makes the colour opaque whatever alpha wanted had.
    wanted = qRgb(qRed(wanted), qGreen(wanted), qBlue(wanted));
    // Lighter than the backdrop a colour must stand out from its lightest part, darker
    // from its darkest.
    auto contrast = [&](QRgb color) {
        // A colour inside the backdrop's luminance range scores 1.0 and never passes.
        return Luminance(color) > Luminance(lightest)  ? Contrast(color, lightest)
               : Luminance(color) < Luminance(darkest) ? Contrast(color, darkest)
                                                       : 1.0;
    };
    if (contrast(wanted) >= kContrast) return wanted;
    const bool lighter = Luminance(wanted) >= (Luminance(darkest) + Luminance(lightest)) / 2;
    const QRgb natural = lighter ? kWhite : kBlack;
    const QRgb other = lighter ? kBlack : kWhite;
    // The extreme on the wanted colour's side comes first; one that cannot reach kContrast is
    // skipped, otherwise mixes from 1/40 upward return the first that passes, keeping as much of
    // the wanted colour as possible.
    for (QRgb extreme : {natural, other}) {
        if (contrast(extreme) < kContrast) continue;
        for (int step = 1; step < kSteps; ++step) {
            const QRgb mixed = Mix(wanted, extreme, static_cast<double>(step) / kSteps);
            if (contrast(mixed) >= kContrast) return mixed;
        }
        return extreme;
    }
    // When neither extreme reaches kContrast, the one with more contrast wins.
    return contrast(natural) >= contrast(other) ? natural : other;
}
