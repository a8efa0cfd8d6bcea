#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ClientSkinFixture.h"
#include "GuiTest.h"
#include "TempFolder.h"
#include "client/core/ContentServer.h"
#include "client/ui/CTavrin_ClientApp.h"
#include "client/ui/LoadingDlg.h"
#include "platform/DialogResult.h"

namespace {

// The splash with the real loader against the demo content server, in an empty program folder.
TEST(SplashLoadingTest, TheRealLoaderBringsTheDaysGamesAndClosesTheSplash) {
    ClientSkinFixture::EnsureSkin();
    const char* server = std::getenv("ORBELLE_TEST_CONTENT_SERVER");
    ASSERT_NE(server, nullptr);
    ContentServer::SetBaseAddress(server);
    TempFolder folder;
    theApp.m_strProgramFolder = folder.WideFolder();
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());  // as start-up does: media paths are relative to it

    int result = 0;
    {
        LoadingDlg splash;
        result = splash.exec();
        ClientSkinFixture::Render(splash, "splash_after_real_load");
    }
    std::filesystem::current_path(previous);

    EXPECT_EQ(result, IDOK);
    EXPECT_FALSE(theApp.m_gameMap.empty());
    EXPECT_TRUE(theApp.m_classMap.contains("99"));
    EXPECT_NE(theApp.m_pSetInfo, nullptr);
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "gamelist.xml"));
    EXPECT_FALSE(std::filesystem::is_empty(folder.Path() / "ico"));
}

}  // namespace
