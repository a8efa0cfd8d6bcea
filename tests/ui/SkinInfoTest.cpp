/*
 * Tests the skin record: the style values the constructor sets, and LoadSkinImages filling every
 * picture and icon from a skin resource library so they outlive closing it. It also covers empty
 * fields for missing or unreadable pictures, ResourceModule refusing bad libraries, and the
 * contrast of every labelled button in each face. The suite's tests share what SetUpTestSuite
 * prepares; the last test uses the skin already loaded into theApp.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "ClientSkinFixture.h"
#include "DrawnText.h"
#include "GuiTest.h"
#include "client/ui/CTavrin_ClientApp.h"
#include "client/ui/SkinInfo.h"
#include "markup/GetSonicUI.h"
#include "markup/MarkupImage.h"
#include "markup/MarkupLibrary.h"
#include "markup/MarkupText.h"
#include "platform/ResourceModule.h"
#include "TempFolder.h"

namespace {

class SkinInfoTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test rather than before each test.
    static void SetUpTestSuite() { GuiTest::EnsureApplication(); }
};

TEST_F(SkinInfoTest, EveryPictureAndIconComesFromTheSkinLibraryAndOutlivesIt) {
    SkinInfo skin;
    {
        // The module lives only in this block, so every check after it looks at the skin once the
        // library is closed.
        ResourceModule module;
        ASSERT_TRUE(module.Open(ClientSkinFixture::SkinLibraryPath())) << module.LastError();
        EXPECT_TRUE(LoadSkinImages(module, skin));
        // The library also carries the default picture under the PNG type.
        EXPECT_FALSE(module.Find("PNG", kDefaultPictureId).empty());
    }
    // 970 x 630 is the same size the bar tests give the main window.
    EXPECT_EQ(skin.frameImage.size(), QSize(970, 630));
    EXPECT_FALSE(skin.barImage.isNull());
    EXPECT_FALSE(skin.dialogFrameImage.isNull());
    EXPECT_GE(skin.progressImage.width(), 10);
    // Every markup picture must exist and hold a loaded picture; ASSERT stops on a null pointer
    // before it is dereferenced.
    for (MarkupImage* picture :
         {skin.classButtonImage, skin.subClassButtonImage, skin.splashImage, skin.minimizeButtonImage,
          skin.maximizeButtonImage, skin.restoreButtonImage, skin.closeButtonImage, skin.settingsButtonImage,
          skin.searchButtonImage, skin.actionButtonImage, skin.pageButtonImage, skin.buttonImage, skin.checkBoxImage,
          skin.cellFrameImage, skin.cellFrameHotImage, skin.listHeaderButtonImage, skin.listTabImage,
          skin.stopButtonImage, skin.pauseButtonImage, skin.continueButtonImage, skin.paneRowImage,
          skin.paneHeaderImage, skin.folderLinkImage, skin.dialogTabImage}) {
        ASSERT_NE(picture, nullptr);
        EXPECT_FALSE(picture->Picture().isNull());
    }
    // Page buttons hold four 24 x 23 faces; maximize and restore are two objects of one picture.
    EXPECT_EQ(skin.pageButtonImage->Picture().size(), QSize(4 * 24, 23));
    EXPECT_NE(skin.maximizeButtonImage, skin.restoreButtonImage);
    // QImage equality compares pixel contents, so two separate objects can still hold the same
    // picture.
    EXPECT_EQ(skin.maximizeButtonImage->Picture(), skin.restoreButtonImage->Picture());
    EXPECT_FALSE(skin.mainIcon.isNull());
    for (const QIcon& icon : skin.trayIcons) EXPECT_FALSE(icon.isNull());

    // The pixels are the record's own: drawing them after the library is gone is safe.
    QImage target(64, 64, QImage::Format_ARGB32);
    // The 64 x 64 target clips the larger frame; only reading the pixels matters here.
    QPainter painter(&target);
    painter.drawImage(0, 0, skin.frameImage);
    painter.drawImage(0, 0, skin.checkBoxImage->Picture());
}

// Only the constructor runs: style values are already set, while images stay null and picture
// pointers stay nullptr until LoadSkinImages.
TEST_F(SkinInfoTest, TheConstructorFixesTheLookBeforeAnyPictureExists) {
    const SkinInfo skin;
    EXPECT_EQ(skin.fontFace, "\xcb\xce\xcc\xe5");  // 宋体 in GBK
    EXPECT_EQ(skin.boxButtonStyle.height, 13);
    EXPECT_EQ(skin.boxButtonStyle.color, 0x9a9a9a);
    EXPECT_EQ(skin.picturePageStyle.activeColor, 255);
    EXPECT_EQ(skin.subClassBarRect.top, 100);
    EXPECT_EQ(skin.subClassBarRect.bottom, 35);
    EXPECT_EQ(skin.statusTextPos[3].horizontal, 170);
    EXPECT_TRUE(skin.frameImage.isNull());
    EXPECT_EQ(skin.buttonImage, nullptr);
    EXPECT_TRUE(skin.trayIcons[4].isNull());
}

TEST_F(SkinInfoTest, MissingOrBrokenPicturesLeaveTheirFieldsEmpty) {
    ResourceModule module;
    // The partial library is found in the build's binary folder, named by the ORBELLE_BINARY_DIR
    // environment variable.
    ASSERT_TRUE(module.Open(std::filesystem::path(std::getenv("ORBELLE_BINARY_DIR")) / "tests" / "partial_skin.dll"))
        << module.LastError();
    // A 3 x 3 image serves as a marker. For id 320, LoadPngImage returns 0, meaning no such
    // resource, and leaves the image untouched.
    QImage place(3, 3, QImage::Format_ARGB32);
    EXPECT_EQ(LoadPngImage(320, module, place), 0);
    EXPECT_EQ(place.size(), QSize(3, 3));  // left as it was
    // For id 303 it returns 1: the resource exists, but it gives no picture, so the target becomes
    // a null image.
    EXPECT_EQ(LoadPngImage(303, module, place), 1);
    EXPECT_TRUE(place.isNull());  // the resource is there but no picture

    SkinInfo skin;
    // Loading still reports success with pictures missing; the absent ones just stay empty.
    EXPECT_TRUE(LoadSkinImages(module, skin));
    EXPECT_TRUE(skin.frameImage.isNull());
    EXPECT_TRUE(skin.barImage.isNull());
    // The close button object is created even when its picture is empty. The check-box picture
    // shows the library is only partly broken.
    ASSERT_NE(skin.closeButtonImage, nullptr);
    EXPECT_TRUE(skin.closeButtonImage->Picture().isNull());
    EXPECT_FALSE(skin.checkBoxImage->Picture().isNull());
    EXPECT_TRUE(skin.mainIcon.isNull());
}

TEST_F(SkinInfoTest, ALibraryThatIsMissingOrNoSkinIsRefused) {
    TempFolder folder;
    ResourceModule module;
    // A missing file and then a file of plain text both fail to open and leave the module closed.
    // Find on a closed module gives an empty result.
    EXPECT_FALSE(module.Open(folder.Path() / "dll_skin.dll"));
    EXPECT_FALSE(module.LastError().empty());
    EXPECT_FALSE(module.Open(folder.Write("dll_skin.dll", "not a library")));
    EXPECT_FALSE(module.IsOpen());
    EXPECT_TRUE(module.Find("PNG", 303).empty());
}

// Every button of the skin that carries a label, as the windows lay it out, reads at 7:1 as
// drawn in each of its faces, over the navy the windows stand on.
TEST_F(SkinInfoTest, EveryButtonLabelReadsAtSevenToOneInEachFace) {
    // Loads the real skin into theApp, so skin refers to the application's loaded record.
    ClientSkinFixture::EnsureSkin();
    const SkinInfo& skin = *theApp.m_pSkin;
    struct Button {
        const char* name;
        MarkupImage* picture;
        const wchar_t* markup;  // colour, picture
        int color;
        int chosenColor;  // the colour a window gives the chosen one
    };
    // SetMarkup supplies the colour for %x and the picture id for %d. Only the Chosen face uses
    // chosenColor; the other faces use the normal colour.
    const Button buttons[] = {
        {"box button", skin.buttonImage,
         L"/global,c=%x,font_height=13//a,p5=%d,btn_width=50,btn_height=23,btn_text='确定'/",
         skin.boxButtonStyle.color, skin.boxButtonStyle.color},
        {"page bar", skin.buttonImage,
         L"/global,c=%x,font_height=12//a,p5=%d,btn_height=18,btn_text='后页',linkh=0x9134a6/",
         skin.pageButtonStyle.color, skin.pageButtonStyle.color},
        {"page box", skin.pageButtonImage,
         L"/global,c=%x,font_height=12//a,p5=%d,btn_text='2',btn_height=23,btn_width=24/",
         skin.pageButtonStyle.color, skin.pageButtonStyle.activeColor},
        {"list header", skin.listHeaderButtonImage,
         L"/global,c=%x,font_height=12//a,p5=%d,btn_height=20,btn_text='下载已选',linkh=0x9134a6/",
         skin.pageButtonStyle.color, skin.pageButtonStyle.color},
        {"detail action", skin.actionButtonImage,
         L"/global,c=%x,font_height=12//a,p5=%d,btn_width=100,btn_text='开始下载'/",
         skin.detailButtonStyle.color, skin.detailButtonStyle.color},
        {"class", skin.classButtonImage,
         L"/global,c=%x,font_height=15,font_bold=1//a,p5=%d,btn_text='全部游戏',btn_width=110/",
         skin.classButtonStyle.color, skin.classButtonStyle.activeColor},
        {"sub-class", skin.subClassButtonImage,
         L"/global,c=%x,font_height=15,font_bold=1//a,p5=%d,btn_text='音乐节奏',btn_width=100/",
         skin.subClassButtonStyle.color, skin.subClassButtonStyle.activeColor},
        {"list tab", skin.listTabImage,
         L"/global,c=%x,font_height=13,font_bold=1//a,p5=%d,btn_width=125,btn_text='在线游戏(42)'/",
         skin.listTabStyle.color, skin.listTabStyle.activeColor},
    };
    MarkupLibrary& library = *GetSonicUI();
    for (const Button& button : buttons) {
        // Each face gets its own text object, which is laid out, painted and measured on its own.
        for (const LinkFace face : {LinkFace::Normal, LinkFace::Hover, LinkFace::Pressed, LinkFace::Chosen}) {
            MarkupText* text = library.CreateText();
            text->SetMarkup(button.markup, face == LinkFace::Chosen ? button.chosenColor : button.color,
                            button.picture->GetId());
            // The text is painted 10 pixels in, so its bounds shift by 10, and the image adds 10
            // on each side. For example, 50 x 23 bounds give a 70 x 43 image.
            const QRect bounds = text->Bounds().translated(10, 10);
            QImage shown(bounds.width() + 20, bounds.height() + 20, QImage::Format_RGB32);
            // The image is filled with navy before painting, so the contrast is measured against
            // it.
            shown.fill(QColor(0x0b, 0x24, 0x40));
            QPainter painter(&shown);
            text->Layout().Paint(painter, QPoint(10, 10), face, library);
            painter.end();
            // Trimming 3 pixels from each edge keeps the measurement off the button border; 7.0 is
            // the required ratio.
            EXPECT_GE(DrawnText::LowestTextContrast(shown, bounds.adjusted(3, 3, -3, -3)), 7.0)
                << button.name << " in face " << static_cast<int>(face);
            // Each text is destroyed through the library that created it before the next face is
            // made.
            library.DestroyObject(text);
        }
    }
}

}  // namespace
