#include <gtest/gtest.h>

#include <QPainter>

#include "ClientSkinFixture.h"
#include "GuiTest.h"
#include "client/ui/SkinInfo.h"
#include "markup/GetSonicUI.h"
#include "markup/MarkupImage.h"
#include "platform/ResourceModule.h"
#include "TempFolder.h"

namespace {

class SkinInfoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { GuiTest::EnsureApplication(); }
};

TEST_F(SkinInfoTest, EveryPictureAndIconComesFromTheSkinLibraryAndOutlivesIt) {
    SkinInfo skin;
    {
        ResourceModule module;
        ASSERT_TRUE(module.Open(ClientSkinFixture::SkinLibraryPath())) << module.LastError();
        EXPECT_TRUE(LoadSkinImages(module, skin));
        EXPECT_FALSE(module.Find("PNG", kDefaultPictureId).empty());
    }
    EXPECT_EQ(skin.frameImage.size(), QSize(970, 630));
    EXPECT_FALSE(skin.barImage.isNull());
    EXPECT_FALSE(skin.dialogFrameImage.isNull());
    EXPECT_GE(skin.progressImage.width(), 10);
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
    EXPECT_EQ(skin.maximizeButtonImage->Picture(), skin.restoreButtonImage->Picture());
    EXPECT_FALSE(skin.mainIcon.isNull());
    for (const QIcon& icon : skin.trayIcons) EXPECT_FALSE(icon.isNull());

    // The pixels are the record's own: drawing them after the library is gone is safe.
    QImage target(64, 64, QImage::Format_ARGB32);
    QPainter painter(&target);
    painter.drawImage(0, 0, skin.frameImage);
    painter.drawImage(0, 0, skin.checkBoxImage->Picture());
}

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
    ASSERT_TRUE(module.Open(std::filesystem::path(std::getenv("ORBELLE_BINARY_DIR")) / "tests" / "partial_skin.dll"))
        << module.LastError();
    QImage place(3, 3, QImage::Format_ARGB32);
    EXPECT_EQ(LoadPngImage(320, module, place), 0);
    EXPECT_EQ(place.size(), QSize(3, 3));  // left as it was
    EXPECT_EQ(LoadPngImage(303, module, place), 1);
    EXPECT_TRUE(place.isNull());  // the resource is there but no picture

    SkinInfo skin;
    EXPECT_TRUE(LoadSkinImages(module, skin));
    EXPECT_TRUE(skin.frameImage.isNull());
    EXPECT_TRUE(skin.barImage.isNull());
    ASSERT_NE(skin.closeButtonImage, nullptr);
    EXPECT_TRUE(skin.closeButtonImage->Picture().isNull());
    EXPECT_FALSE(skin.checkBoxImage->Picture().isNull());
    EXPECT_TRUE(skin.mainIcon.isNull());
}

TEST_F(SkinInfoTest, ALibraryThatIsMissingOrNoSkinIsRefused) {
    TempFolder folder;
    ResourceModule module;
    EXPECT_FALSE(module.Open(folder.Path() / "dll_skin.dll"));
    EXPECT_FALSE(module.LastError().empty());
    EXPECT_FALSE(module.Open(folder.Write("dll_skin.dll", "not a library")));
    EXPECT_FALSE(module.IsOpen());
    EXPECT_TRUE(module.Find("PNG", 303).empty());
}

}  // namespace
