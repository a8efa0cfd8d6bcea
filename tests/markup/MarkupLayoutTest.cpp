#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "GuiTest.h"
#include "MarkupFixture.h"
#include "markup/MarkupLayout.h"
#include "markup/MarkupParser.h"

namespace {

class MarkupLayoutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { GuiTest::EnsureApplication(); }

    MarkupLayout Lay(const std::wstring& markup) { return MarkupLayout(MarkupParser::Parse(markup), library); }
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
    const MarkupLayout layout = Lay(WithId(
        L"/global,c=9a9a9a,font,font,font_face=宋体,font_height=13//a,p5=%d,btn_width=50,btn_height=23,btn_text='确定'/",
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
    const MarkupLayout layout = Lay(MarkupFormat::Format(L"/a,p3=%d|%d|%d/", {hot->GetId(), rest->GetId(), hot->GetId()}));
    EXPECT_EQ(Painted(layout, LinkFace::Normal, {5, 5}), QColor(Qt::gray).rgb() & 0xffffff);
    EXPECT_EQ(Painted(layout, LinkFace::Hover, {5, 5}), 0xffffffu);
    EXPECT_EQ(Painted(layout, LinkFace::Pressed, {5, 5}), 0xffffffu);
}

TEST_F(MarkupLayoutTest, PictureBeforeALinkTextIsNotPartOfTheLink) {
    MarkupImage* folder = pictures.Solid({16, 16}, Qt::yellow);
    const MarkupLayout layout = Lay(WithId(L"/p=%d//a,linkl=1,c=ffffff,font,font_height=12/打开下载目录", folder));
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

TEST_F(MarkupLayoutTest, TextWrapsAtTheLineWidth) {
    const MarkupLayout layout =
        Lay(L"/c=ffffff,font,font_face=宋体,font_height=12,line_width=130/下载的文件已损坏，是否重新下载这个游戏？请确认");
    ASSERT_GE(layout.Items().size(), 2u);
    for (const MarkupLayoutItem& item : layout.Items()) EXPECT_LE(item.rect.right(), 129);
    EXPECT_LT(layout.Items()[0].rect.bottom(), layout.Items()[1].rect.top());
    EXPECT_LE(layout.Bounds().width(), 130);
}

TEST_F(MarkupLayoutTest, LatinWordsBreakAtSpacesAndLineBreaksStartNewLines) {
    const MarkupLayout words = Lay(L"/font_height=12,line_width=60/alpha beta gamma");
    ASSERT_GE(words.Items().size(), 2u);
    const QStringList whole = {"alpha", "beta", "gamma"};
    for (const MarkupLayoutItem& item : words.Items()) {
        EXPECT_FALSE(item.text.startsWith(' '));
        for (const QString& word : item.text.split(' ', Qt::SkipEmptyParts)) EXPECT_TRUE(whole.contains(word)) << word.toStdString();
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

}  // namespace
