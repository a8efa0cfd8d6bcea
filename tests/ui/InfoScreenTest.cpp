/*
 * Tests InfoScreen's two content modes. Picture mode loads a file named relative to the catalogue
 * folder, scales it down to fit the view and centres it, and falls back to a 320 x 240 default.
 * Text mode drops leading line feeds and cuts long text. SetUp shows the view so that resizes
 * reach it, and GameCatalogueFixture draws the pictures the paths name.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

#include <QImage>

#include "ClientSkinFixture.h"
#include "GameCatalogueFixture.h"
#include "GuiTest.h"
#include "client/ui/InfoScreen.h"
#include "markup/MarkupText.h"

namespace {

using ClientSkinFixture::ShownText;

class InfoScreenTest : public ::testing::Test {
protected:
    // A drawn picture below the program folder; its relative path.
    std::wstring Picture(QSize size, QColor color = QColor(0x1565c0)) {
        // The name carries the size, for example "pic/1600x600.png". The byte-wise widening on
        // return works because the name is ASCII.
        const std::string name = "pic/" + std::to_string(size.width()) + "x" + std::to_string(size.height()) + ".png";
        catalogue.DrawPicture(name, size, color, L"画面");
        return std::wstring(name.begin(), name.end());
    }

    // Shown, so that size changes reach it as they do in the main window.
    void SetUp() override { view.show(); }

    GameCatalogueFixture catalogue;
    InfoScreen view;
};

TEST_F(InfoScreenTest, PicturesAreScaledDownToFitAndCentredButNeverEnlarged) {
    view.resize(800, 400);
    // The scale is the smaller of the width and height ratios, capped at 1. For 1600 x 600 in 800
    // x 400: min(0.5, 0.67) gives 800 x 300. For 400 x 800: min(2, 0.5) gives 200 x 400. Pictures
    // of 200 x 100 and 800 x 400 need no scaling and keep their size.
    const struct {
        QSize picture;
        QSize shown;
    } cases[] = {
        {{1600, 600}, {800, 300}},
        {{200, 100}, {200, 100}},
        {{400, 800}, {200, 400}},
        {{800, 400}, {800, 400}},
    };
    for (const auto& row : cases) {
        view.SetContent(InfoScreen::kPictureMode, Picture(row.picture));
        EXPECT_EQ(view.Picture().size(), row.shown) << row.picture.width() << " x " << row.picture.height();
    }
    view.SetContent(InfoScreen::kPictureMode, Picture({1600, 600}, QColor(0xc62828)));
    const QImage shown = view.grab().toImage();
    // An 800 x 300 picture centred in 400 rows occupies rows 50 to 349, so rows 49 and 351 are
    // background and rows 51 and 348 are picture.
    EXPECT_EQ(shown.pixelColor(400, 49), QColor(0x12, 0x14, 0x16));  // above the picture: the background
    EXPECT_NE(shown.pixelColor(400, 51), QColor(0x12, 0x14, 0x16));
    EXPECT_NE(shown.pixelColor(400, 348), QColor(0x12, 0x14, 0x16));
    EXPECT_EQ(shown.pixelColor(400, 351), QColor(0x12, 0x14, 0x16));
}

TEST_F(InfoScreenTest, ResizingFitsThePictureAgainFromItsFile) {
    const std::wstring path = Picture({1600, 600});
    InfoScreen unsized;
    // Content set before the view has a size is fitted once the size arrives.
    unsized.SetContent(InfoScreen::kPictureMode, path);  // before the first size: fitted when it comes
    unsized.resize(800, 400);
    unsized.show();
    EXPECT_EQ(unsized.Picture().size(), QSize(800, 300));
    view.SetContent(InfoScreen::kPictureMode, path);
    view.resize(800, 400);
    EXPECT_EQ(view.Picture().size(), QSize(800, 300));
    // At 160 x 400 the scale is min(0.1, 0.67), giving 160 x 60. At 1600 x 900 it caps at 1,
    // giving 1600 x 600. The picture is fitted again from its file, so growing after the shrink
    // still reaches full size.
    view.resize(160, 400);
    EXPECT_EQ(view.Picture().size(), QSize(160, 60));
    view.resize(1600, 900);
    EXPECT_EQ(view.Picture().size(), QSize(1600, 600));
}

TEST_F(InfoScreenTest, EmptyMissingOrOutsidePathsShowTheDefaultPicture) {
    view.resize(500, 380);
    // Each path below names an empty path, a missing file, a climb out with "..", an absolute path
    // or a pipe. All of them must fall back to the default picture.
    catalogue.DrawPicture("outside.png", {100, 100}, Qt::red, L"");
    // A pipe with no writer in a picture's place is not waited on.
    std::filesystem::create_directories(catalogue.Folder().Path() / "pic");
    ASSERT_EQ(mkfifo((catalogue.Folder().Path() / "pic/pipe.png").c_str(), 0600), 0);
    for (const wchar_t* path : {L"", L"pic/none.png", L"../outside.png", L"/etc/hostname", L"pic/pipe.png"}) {
        view.SetContent(InfoScreen::kPictureMode, path);
        // Streams the path's length, since the wide path itself is not printed.
        EXPECT_EQ(view.Picture().size(), QSize(320, 240)) << std::wstring(path).size();
    }
}

// 751 characters keep the first 750 plus "...", while exactly 750 are kept whole. Leading "\n" are
// dropped but a leading "\r\n" stays. Slashes and quotes pass through unchanged.
TEST_F(InfoScreenTest, TextsDropLeadingLineFeedsAreCutAfter750CharactersAndKeepTheirSlashes) {
    view.resize(500, 380);
    const struct {
        std::wstring text;
        std::wstring shown;
    } cases[] = {
        {std::wstring(751, L'字'), std::wstring(750, L'字') + L"..."},
        {std::wstring(750, L'字'), std::wstring(750, L'字')},
        {L"\n\n第一行\n第二行", L"第一行\n第二行"},
        {L"\r\n第一行", L"\r\n第一行"},
        {L"http://a.b/c \"引号\"", L"http://a.b/c \"引号\""},
    };
    for (const auto& row : cases) {
        view.SetContent(InfoScreen::kTextMode, row.text);
        EXPECT_EQ(ShownText(view.Text()), row.shown);
    }
}

// Renders a fitted picture, a text with a leading line feed and a URL, and the default picture
// that an empty path gives.
TEST_F(InfoScreenTest, RendersPictureAndText) {
    view.resize(509, 382);
    view.show();
    view.SetContent(InfoScreen::kPictureMode, Picture({800, 500}, QColor(0x2e7d32)));
    GuiTest::Pump();
    ClientSkinFixture::Render(view, "info_screen_picture");
    view.SetContent(InfoScreen::kTextMode,
                    L"\n《泡泡龙》是一款经典的消除游戏。用鼠标瞄准，发射泡泡，三个同色泡泡相连即可消除。"
                    L"关卡越往后，泡泡下降越快，请注意墙壁反弹的角度。\n\n操作：鼠标移动瞄准，左键发射。"
                    L"官方网站：http://example.test/paopao/ 。");
    GuiTest::Pump();
    ClientSkinFixture::Render(view, "info_screen_text");
    view.SetContent(InfoScreen::kPictureMode, L"");
    GuiTest::Pump();
    ClientSkinFixture::Render(view, "info_screen_default");
}

}  // namespace
