#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <QRgb>

// The parsed form of one markup string. Parsing happens once per SetMarkup; layout and
// drawing work on this.

// Style keys as written; unset keys inherit from the global block, then from the defaults.
struct MarkupStyleKeys {
    std::optional<QRgb> color;
    std::optional<std::wstring> face;
    std::optional<int> height;
    std::optional<bool> bold;

    void OverrideWith(const MarkupStyleKeys& other);
};

// A picture of a span: "p=" one picture; "p3=" one picture per state (ids in the order
// written: hover, rest, pressed); "p5=" one picture holding the four state faces.
struct MarkupPicture {
    enum class Kind { None, Single, PerState, Faces };
    Kind kind = Kind::None;
    std::array<int, 3> ids{};
};

// One control block and the text that follows it up to the next block.
struct MarkupSpan {
    MarkupStyleKeys style;
    bool link = false;
    MarkupPicture picture;
    std::optional<int> buttonWidth;
    std::optional<int> buttonHeight;
    std::optional<std::wstring> buttonText;
    std::wstring tip;                  // linkt
    std::optional<QRgb> hoverColor;    // linkh
    std::optional<int> underline;      // linkl
    int linkColorMode = 0;             // linkc
    std::wstring text;

    bool IsButton() const { return buttonWidth || buttonHeight || buttonText; }
};

struct MarkupDocument {
    MarkupStyleKeys global;
    std::vector<MarkupSpan> spans;
    int lineWidth = 0;   // wrap (or cut) at this width when above 0
    int lineSpace = 0;   // extra pixels between lines
    int singleLine = 0;  // 1: one line, cut at the width; 2: one line, cut with an ellipsis

    bool HasLink() const;
};
