/*
 * Table-driven checks of MarkupParser::Parse. Describe turns each parsed document into a compact
 * string, which is compared with the row's expected text. Global style comes first, ending in ';'.
 * Each span follows in brackets. Document-wide width, spacing and single-line values come last.
 * Rows cover colours, repeated keys, quoting, doubled slashes, picture kinds and text that only
 * looks like a block.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "markup/MarkupParser.h"

namespace {

// Writes lowercase hex with no prefix or padding, so a colour of ff stays "ff" rather than
// "0000ff".
std::wstring Hex(QRgb value) {
    std::wostringstream out;
    out << std::hex << value;
    return out.str();
}

// Appends only the keys that were set, each after a space. A style with nothing set gives an empty
// string, which Describe uses to leave out the global part.
std::wstring DescribeStyle(const MarkupStyleKeys& style) {
    std::wstring out;
    if (style.color) out += L" c=" + Hex(*style.color);
    if (style.face) out += L" face=" + *style.face;
    if (style.height) out += L" h=" + std::to_wstring(*style.height);
    // An explicit false bold is shown as " regular", so it is told apart from an unset one.
    if (style.bold) out += *style.bold ? L" bold" : L" regular";
    return out;
}

// A compact, readable account of what the parser made of a markup string.
std::wstring Describe(const MarkupDocument& document) {
    std::wstring out;
    // The global part appears only when the global block set at least one style key.
    if (const std::wstring global = DescribeStyle(document.global); !global.empty()) out += L"global" + global + L";";
    for (const MarkupSpan& span : document.spans) {
        out += L"[";
        out += DescribeStyle(span.style);
        if (span.link) out += L" a";
        // p3 prints all three ids, so the case where a short list repeats its last id shows up in
        // the output.
        switch (span.picture.kind) {
        case MarkupPicture::Kind::Single: out += L" p=" + std::to_wstring(span.picture.ids[0]); break;
        case MarkupPicture::Kind::Faces: out += L" p5=" + std::to_wstring(span.picture.ids[0]); break;
        case MarkupPicture::Kind::PerState:
            out += L" p3=" + std::to_wstring(span.picture.ids[0]) + L"|" + std::to_wstring(span.picture.ids[1]) + L"|" +
                   std::to_wstring(span.picture.ids[2]);
            break;
        case MarkupPicture::Kind::None: break;
        }
        if (span.buttonWidth) out += L" bw=" + std::to_wstring(*span.buttonWidth);
        if (span.buttonHeight) out += L" bh=" + std::to_wstring(*span.buttonHeight);
        if (span.buttonText) out += L" bt='" + *span.buttonText + L"'";
        // An empty tip, a zero link colour mode and a zero document value all count as unset and
        // are left out.
        if (!span.tip.empty()) out += L" tip='" + span.tip + L"'";
        if (span.hoverColor) out += L" hover=" + Hex(*span.hoverColor);
        if (span.underline) out += L" linkl=" + std::to_wstring(*span.underline);
        if (span.linkColorMode) out += L" linkc=" + std::to_wstring(span.linkColorMode);
        // The text is always printed in quotes, even when empty, so a block with no text still
        // shows as its own span.
        out += L" \"" + span.text + L"\"]";
    }
    if (document.lineWidth) out += L" width=" + std::to_wstring(document.lineWidth);
    if (document.lineSpace) out += L" space=" + std::to_wstring(document.lineSpace);
    if (document.singleLine) out += L" single=" + std::to_wstring(document.singleLine);
    return out;
}

struct ParseCase {
    const char* name;
    const wchar_t* markup;
    const wchar_t* parsed;
};

// As the expected strings show, a block directly after another starts a new span, a doubled slash
// in text or in a quoted value stands for one slash, and unknown keys or bad colours are dropped.
const ParseCase kCases[] = {
    {"PlainText", L"Wait loading", L"[ \"Wait loading\"]"},
    {"ColourWithPrefix", L"/c=0xffffff,font,font_height=12/Wait loading", L"[ c=ffffff h=12 \"Wait loading\"]"},
    {"ColourWithoutPrefixIsRrggbb", L"/c=ff0000/x", L"[ c=ff0000 \"x\"]"},
    {"SmallColourIsBlue", L"/c=ff/x", L"[ c=ff \"x\"]"},
    {"BadColourIsIgnored", L"/c=zz,c=12345678/x", L"[ \"x\"]"},
    {"BoldTitleWithWrap", L"/c=ffffff,font,font_face=宋体,font_height=13,font_bold=1,line_width=130/标题",
     L"[ c=ffffff face=宋体 h=13 bold \"标题\"] width=130"},
    {"GlobalThenButtonBlock",
     L"/global,c=9a9a9a,font,font,font_face=宋体,font_height=13//a,p5=7,btn_width=50,btn_height=23,btn_text='确定'/",
     L"global c=9a9a9a face=宋体 h=13;[ \"\"][ a p5=7 bw=50 bh=23 bt='确定' \"\"]"},
    {"TextlessPictureBlock", L"/p=12/", L"[ p=12 \"\"]"},
    {"AdjacentPictureAndLinkBlocks", L"/p=3//a,linkl=1,c=ffffff,font_height=12/打开下载目录",
     L"[ p=3 \"\"][ c=ffffff h=12 a linkl=1 \"打开下载目录\"]"},
    {"SpacesAfterCommas", L"/a, p5=9, linkt='关闭'/", L"[ a p5=9 tip='关闭' \"\"]"},
    {"RepeatedKeyLastWins", L"/a,btn_height=41,btn_height=18,btn_text='前页',linkh=0x9134a6/",
     L"[ a bh=18 bt='前页' hover=9134a6 \"\"]"},
    {"DoubleSlashInTextIsOneSlash", L"/c=ffffff/%dKB//s", L"[ c=ffffff \"%dKB/s\"]"},
    {"DoubleSlashRightAfterBlock", L"/c=1///a//b", L"[ c=1 \"/a/b\"]"},
    {"DoubleSlashInQuotedValue", L"/a,btn_text='A//B'/", L"[ a bt='A/B' \"\"]"},
    {"QuoteInsideQuotedValue", L"/a,btn_text='it's',linkt='x'/", L"[ a bt='it's' tip='x' \"\"]"},
    {"CommaAndSlashInQuotedValue", L"/a,btn_text='1,2/3'/", L"[ a bt='1,2/3' \"\"]"},
    {"ThreeStatePictures", L"/a,p3=5|6|7/", L"[ a p3=5|6|7 \"\"]"},
    {"ShortThreeStateRepeatsLast", L"/a,p3=5|6/", L"[ a p3=5|6|6 \"\"]"},
    {"LinkStylesAndSingleLine", L"/a,linkl=2,linkc=1,single_line=2,line_space=3/x",
     L"[ a linkl=2 linkc=1 \"x\"] space=3 single=2"},
    {"UnclosedBlockIsText", L"50/50", L"[ \"50/50\"]"},
    {"LoneSlashAtEndIsText", L"a/", L"[ \"a/\"]"},
    {"UnknownKeysIgnored", L"/zoom=3,font/t", L"[ \"t\"]"},
    {"TextBeforeFirstBlock", L"x/c=ff/y", L"[ \"x\"][ c=ff \"y\"]"},
    {"EmptyMarkup", L"", L""},
};

void PrintTo(const ParseCase& row, std::ostream* out) { *out << row.name; }

class MarkupParserTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(MarkupParserTest, Parses) {
    // Compares whole descriptions, so any extra or missing key or span fails the row.
    EXPECT_EQ(Describe(MarkupParser::Parse(GetParam().markup)), GetParam().parsed);
}

INSTANTIATE_TEST_SUITE_P(Markup, MarkupParserTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ParseCase>& row) { return std::string(row.param.name); });

}  // namespace
