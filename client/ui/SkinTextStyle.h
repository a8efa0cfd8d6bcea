#pragma once

// A text style of the skin: the font height and colours the windows put into their markup.
struct SkinTextStyle {
    int height = 0;       // "font_height=%d"
    int color = 0;        // "c=%x", 0xRRGGBB
    int activeColor = 0;  // the selected, current or highlighted item of this kind
};
