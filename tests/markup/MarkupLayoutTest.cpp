#include <gtest/gtest.h>

#include <cstdlib>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "DrawnText.h"
#include "GuiTest.h"
#include "MarkupFixture.h"
#include "markup/MarkupLayout.h"
#include "markup/MarkupParser.h"
#include "markup/ReadableColor.h"

namespace {

class MarkupLayoutTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { GuiTest::EnsureApplication(); }

    MarkupLayout Lay(const std::wstring& markup) {
        return MarkupLayout(MarkupParser::Parse(markup), library);
    }
    static std::wstring WithId(const std::wstring& markup, MarkupImage* image) {
        return MarkupFormat::Format(markup, {image->GetId()});
    }
    // The colour at a point after painting the layout at (0, 0) in a face.
    QRgb Painted(const MarkupLayout& layout, LinkFace face, QPoint point) {
        QImage canvas(200, 100, QImage::Format_ARGB32);
        canvas.fill(Qt::black);
        QPainter painter(&canvas);
        layout.Paint(painter, QPoint(0, 0), face, library);
        painter.end();
        return canvas.pixel(point) & 0xffffff;
    }

    MarkupLibrary library;
    MarkupPictures pictures{library};
};

TEST_F(MarkupLayoutTest, ButtonTakesItsGivenSizeAndOnlyItsAreaIsTheLink) {
    MarkupImage* faces = pictures.Faces({40, 20}, {Qt::red, Qt::green, Qt::blue, Qt::yellow});
    const MarkupLayout layout =
        Lay(WithId(L"/global,c=9a9a9a,font,font,font_face=宋体,font_height=13//"
                   L"a,p5=%d,btn_width=50,btn_height=23,btn_text='确定'/",
                   faces));
    EXPECT_EQ(layout.Bounds(), QRect(0, 0, 50, 23));
    EXPECT_TRUE(layout.HitsLink({1, 1}));
    EXPECT_TRUE(layout.HitsLink({49, 22}));
    EXPECT_FALSE(layout.HitsLink({50, 11}));
    EXPECT_FALSE(layout.HitsLink({25, 23}));
}

TEST_F(MarkupLayoutTest, FacesOfAButtonPictureAreFourEqualFramesSideBySide) {
    MarkupImage* faces = pictures.Faces({24, 23}, {Qt::red, Qt::green, Qt::blue, Qt::yellow});
    const MarkupLayout layout = Lay(WithId(L"/a,p5=%d/", faces));
    EXPECT_EQ(layout.Bounds(), QRect(0, 0, 24, 23));
    EXPECT_EQ(Painted(layout, LinkFace::Normal, {2, 2}), 0xff0000u);
    EXPECT_EQ(Painted(layout, LinkFace::Hover, {2, 2}), 0x00ff00u);
    EXPECT_EQ(Painted(layout, LinkFace::Pressed, {2, 2}), 0x0000ffu);
    EXPECT_EQ(Painted(layout, LinkFace::Chosen, {2, 2}), 0xffff00u);
    // A plain picture before the link does not change with the link's face.
    const MarkupLayout plain = Lay(WithId(L"/p=%d/", faces));
    EXPECT_EQ(plain.Bounds(), QRect(0, 0, 96, 23));
    EXPECT_EQ(Painted(plain, LinkFace::Hover, {2, 2}), 0xff0000u);
}

TEST_F(MarkupLayoutTest, ThreeStatePicturesAreHoverRestAndPressed) {
    MarkupImage* hot = pictures.Solid({30, 30}, Qt::white);
    MarkupImage* rest = pictures.Solid({30, 30}, Qt::gray);
    const MarkupLayout layout =
        Lay(MarkupFormat::Format(L"/a,p3=%d|%d|%d/", {hot->GetId(), rest->GetId(), hot->GetId()}));
    EXPECT_EQ(Painted(layout, LinkFace::Normal, {5, 5}), QColor(Qt::gray).rgb() & 0xffffff);
    EXPECT_EQ(Painted(layout, LinkFace::Hover, {5, 5}), 0xffffffu);
    EXPECT_EQ(Painted(layout, LinkFace::Pressed, {5, 5}), 0xffffffu);
}

TEST_F(MarkupLayoutTest, PictureBeforeALinkTextIsNotPartOfTheLink) {
    MarkupImage* folder = pictures.Solid({16, 16}, Qt::yellow);
    const MarkupLayout layout =
        Lay(WithId(L"/p=%d//a,linkl=1,c=ffffff,font,font_height=12/打开下载目录", folder));
    ASSERT_EQ(layout.Items().size(), 2u);
    const QRect text = layout.Items()[1].rect;
    EXPECT_EQ(text.left(), 16);
    EXPECT_FALSE(layout.HitsLink({8, 8}));
    EXPECT_TRUE(layout.HitsLink(text.center()));
}

TEST_F(MarkupLayoutTest, CheckBoxAndCaptionAreOneLinkCentredOnOneLine) {
    MarkupImage* box = pictures.Faces({16, 16}, {Qt::red, Qt::green, Qt::blue, Qt::yellow});
    const MarkupLayout layout = Lay(WithId(L"/global,c=ffffff,font,font_height=12//a,p5=%d/全选/反选", box));
    ASSERT_GE(layout.Items().size(), 2u);
    EXPECT_TRUE(layout.HitsLink(layout.Items()[1].rect.center()));
    EXPECT_EQ(layout.Items()[0].rect.center().y(), layout.Items()[1].rect.center().y());
}

// A point that no longer fits hangs past the width rather than start a line alone; all else
// stays within it.
TEST_F(MarkupLayoutTest, TextWrapsAtTheLineWidth) {
    const MarkupLayout layout =
        Lay(L"/c=ffffff,font,font_face=宋体,font_height=12,line_width=130/"
            L"下载的文件已损坏，是否重新下载这个游戏？请确认");
    ASSERT_GE(layout.Items().size(), 2u);
    for (const MarkupLayoutItem& item : layout.Items()) {
        const QFontMetrics metrics(MarkupFonts::FontFor(item.style));
        const bool hangs = item.text.endsWith(QChar(u'？')) || item.text.endsWith(QChar(u'，'));
        EXPECT_LE(item.rect.right() - (hangs ? metrics.horizontalAdvance(item.text.back()) : 0), 129);
        EXPECT_FALSE(item.text.startsWith(QChar(u'？')) || item.text.startsWith(QChar(u'，')));
    }
    EXPECT_LT(layout.Items()[0].rect.bottom(), layout.Items()[1].rect.top());
}

// From 12 pixels on, text is drawn in whole strokes of its own colour, not faded by smoothing.
TEST_F(MarkupLayoutTest, TextOfTwelvePixelsAndMoreIsDrawnInItsOwnColour) {
    for (const int height : {12, 13, 15}) {
        const MarkupLayout layout = Lay(MarkupFormat::Format(
            L"/c=ffffff,font,font_face=宋体,font_height=%d/下载已选 Orbelle(1)", {height}));
        QImage canvas(200, 30, QImage::Format_RGB32);
        canvas.fill(Qt::black);
        QPainter painter(&canvas);
        layout.Paint(painter, QPoint(4, 4), LinkFace::Normal, library);
        painter.end();
        EXPECT_GE(DrawnText::TextContrast(canvas, canvas.rect()), 20.0) << height;
    }
}

TEST_F(MarkupLayoutTest, LatinWordsBreakAtSpacesAndLineBreaksStartNewLines) {
    const MarkupLayout words = Lay(L"/font_height=12,line_width=60/alpha beta gamma");
    ASSERT_GE(words.Items().size(), 2u);
    const QStringList whole = {"alpha", "beta", "gamma"};
    for (const MarkupLayoutItem& item : words.Items()) {
        EXPECT_FALSE(item.text.startsWith(' '));
        for (const QString& word : item.text.split(' ', Qt::SkipEmptyParts))
            EXPECT_TRUE(whole.contains(word)) << word.toStdString();
    }

    const MarkupLayout lines = Lay(L"one\ntwo");
    ASSERT_EQ(lines.Items().size(), 2u);
    EXPECT_EQ(lines.Items()[0].rect.left(), lines.Items()[1].rect.left());
    EXPECT_LT(lines.Items()[0].rect.top(), lines.Items()[1].rect.top());
}

TEST_F(MarkupLayoutTest, SingleLineCutsWithAnEllipsisAtTheWidth) {
    const MarkupLayout layout =
        Lay(L"/font_height=13,line_width=110,single_line=2/一个名字非常非常非常长的小游戏名称");
    ASSERT_EQ(layout.Items().size(), 1u);
    EXPECT_LE(layout.Bounds().width(), 110);
    EXPECT_TRUE(layout.Items()[0].text.endsWith(QChar(0x2026)));
}

TEST_F(MarkupLayoutTest, LayoutFollowsAPictureThatIsResizedLater) {
    MarkupImage* icon = pictures.Solid({64, 48}, Qt::cyan);
    MarkupText* text = library.CreateText();
    text->SetMarkup(L"/a,p=%d/", icon->GetId());
    EXPECT_EQ(text->Bounds().size(), QSize(64, 48));
    icon->Resize(120, 90);
    EXPECT_EQ(text->Bounds().size(), QSize(120, 90));
    library.DestroyObject(icon);
    EXPECT_TRUE(text->Bounds().isEmpty());
}

// Buttons drawn lower than their faces (page bars: 18-pixel text buttons beside 23-pixel page
// boxes, all at one y) stand centred on the face's height, so their labels share a middle.
TEST_F(MarkupLayoutTest, AButtonLowerThanItsFaceSharesTheMiddleOfTheFace) {
    MarkupImage* faces = pictures.Faces({50, 23}, {Qt::red, Qt::green, Qt::blue, Qt::yellow});
    const MarkupLayout low = Lay(WithId(L"/a,btn_height=41,btn_height=18,btn_text='前页',p5=%d/", faces));
    EXPECT_EQ(low.Bounds(), QRect(0, 2, 50, 18));
    EXPECT_FALSE(low.HitsLink({25, 1}));
    EXPECT_TRUE(low.HitsLink({25, 2}));
    const MarkupLayout full = Lay(WithId(L"/a,p5=%d,btn_text='1',btn_height=23,btn_width=24/", faces));
    EXPECT_EQ(full.Bounds(), QRect(0, 0, 24, 23));
    EXPECT_LE(std::abs(low.Bounds().center().y() - full.Bounds().center().y()), 1);
}

// A label or hover colour that would not stand out from its face is pushed away from it
// until it reads; one that reads is left as written.
TEST_F(MarkupLayoutTest, LabelsAndHoverColoursAreMadeToReadOnTheirFace) {
    auto on = [](QRgb wanted, QRgb face) { return ReadableColor::On(wanted, face, face); };
    const QRgb darkFace = qRgb(0x14, 0x3e, 0x65);
    const QRgb grey = qRgb(0x9a, 0x9a, 0x9a);
    const QRgb lifted = on(grey, darkFace);
    EXPECT_GT(qRed(lifted), 0xc0);  // light, no longer the grey of a disabled button
    EXPECT_TRUE(qRed(lifted) == qGreen(lifted) && qGreen(lifted) == qBlue(lifted));
    EXPECT_GE(ReadableColor::Contrast(lifted, darkFace), ReadableColor::kContrast);
    EXPECT_EQ(on(lifted, darkFace), lifted);
    EXPECT_EQ(on(qRgb(255, 255, 255), darkFace), qRgb(255, 255, 255));
    EXPECT_EQ(on(grey, qRgb(0, 0, 0)), grey);
    // The purple hover colour on a blue hover face turns light; blue on a pale face darkens.
    const QRgb purple = on(qRgb(0x91, 0x34, 0xa6), qRgb(0x1e, 0x5f, 0x93));
    EXPECT_GT(qGreen(purple), 0xc0);
    const QRgb blue = on(qRgb(0, 0, 255), qRgb(0xb0, 0xd8, 0xec));
    EXPECT_LT(qBlue(blue), 255);
    EXPECT_EQ(qRed(blue), 0);
    EXPECT_GE(ReadableColor::Contrast(blue, qRgb(0xb0, 0xd8, 0xec)), ReadableColor::kContrast);

    // The layout gives each face of a button the colour that reads on it.
    MarkupImage* faces =
        pictures.Faces({50, 23}, {QColor(darkFace), QColor(0x1e, 0x5f, 0x93), Qt::black, Qt::white});
    const MarkupLayout button =
        Lay(WithId(L"/global,c=9a9a9a,font_height=13//"
                   L"a,p5=%d,btn_width=50,btn_height=23,btn_text='确定',linkh=0x9134a6/",
                   faces));
    ASSERT_EQ(button.Items().size(), 1u);
    const MarkupLayoutItem& item = button.Items()[0];
    auto rgb = [](QRgb color) { return color & 0xffffff; };
    EXPECT_EQ(rgb(item.labelColors[static_cast<int>(LinkFace::Normal)]), rgb(lifted));
    EXPECT_EQ(rgb(item.labelColors[static_cast<int>(LinkFace::Pressed)]), rgb(grey));  // black reads
    ASSERT_TRUE(item.hoverColors[static_cast<int>(LinkFace::Hover)]);
    EXPECT_EQ(rgb(*item.hoverColors[static_cast<int>(LinkFace::Hover)]), rgb(purple));
}

// What counts is the part of the face behind the label, not the face as a whole: white on a
// dark face reads, but not over the pale band that the label covers.
TEST_F(MarkupLayoutTest, ALabelReadsOnThePartOfTheFaceItIsDrawnOn) {
    const QColor pale(0xe0, 0xf0, 0xf8);
    QImage strip(4 * 50, 23, QImage::Format_ARGB32);
    strip.fill(Qt::black);
    QPainter painter(&strip);
    for (int face = 0; face < 4; ++face) painter.fillRect(QRect(face * 50 + 8, 4, 34, 15), pale);
    painter.end();
    MarkupImage* faces = pictures.FromImage(strip);
    const MarkupLayout button = Lay(WithId(
        L"/global,c=ffffff,font_height=12//a,p5=%d,btn_width=50,btn_height=23,btn_text='确定'/", faces));
    ASSERT_EQ(button.Items().size(), 1u);
    const QRgb label = button.Items()[0].labelColors[static_cast<int>(LinkFace::Normal)];
    EXPECT_GE(ReadableColor::Contrast(label, pale.rgb()), ReadableColor::kContrast);
}

// A button without a width of its own holds its label with room on both sides.
TEST_F(MarkupLayoutTest, AButtonWithoutAWidthIsWideEnoughForItsLabel) {
    MarkupImage* faces = pictures.Faces({50, 23}, {Qt::red, Qt::green, Qt::blue, Qt::yellow});
    const MarkupLayout wide =
        Lay(WithId(L"/font_height=12//a,p5=%d,btn_height=20,btn_text='删除已选'/", faces));
    const QFont font = MarkupFonts::FontFor(wide.Items()[0].style);
    EXPECT_GE(wide.Bounds().width(), QFontMetrics(font).horizontalAdvance(QStringLiteral("删除已选")) + 8);
    const MarkupLayout narrow = Lay(WithId(L"/font_height=12//a,p5=%d,btn_text='前页'/", faces));
    EXPECT_EQ(narrow.Bounds().width(), 50);
    const MarkupLayout given =
        Lay(WithId(L"/font_height=12//a,p5=%d,btn_width=40,btn_text='删除已选'/", faces));
    EXPECT_EQ(given.Bounds().width(), 40);
}

// A colour that cannot reach the contrast the way it leans goes the other way; over a
// gradient it must read on both its ends.
TEST_F(MarkupLayoutTest, ReadableColoursTurnTheWayThatReadsAndHoldOverAGradient) {
    // A light grey is lighter than this mid blue, yet only black reaches 7:1 on it.
    const QRgb midBlue = qRgb(0x50, 0xa0, 0xe0);
    const QRgb lightGrey = qRgb(0xc8, 0xc8, 0xc8);
    ASSERT_GT(ReadableColor::Luminance(lightGrey), ReadableColor::Luminance(midBlue));
    const QRgb turned = ReadableColor::On(lightGrey, midBlue, midBlue);
    EXPECT_GE(ReadableColor::Contrast(turned, midBlue), ReadableColor::kContrast);
    EXPECT_LT(ReadableColor::Luminance(turned), ReadableColor::Luminance(midBlue));

    const QRgb top = qRgb(0x1f, 0x5a, 0x88);
    const QRgb bottom = qRgb(0x0b, 0x2b, 0x4b);
    const QRgb white = qRgb(0xd0, 0xd0, 0xd0);
    const QRgb over = ReadableColor::On(white, bottom, top);
    EXPECT_GE(ReadableColor::Contrast(over, top), ReadableColor::kContrast);
    EXPECT_GE(ReadableColor::Contrast(over, bottom), ReadableColor::kContrast);
    EXPECT_EQ(ReadableColor::On(over, bottom, top), over);
}

}  // namespace
