#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/stat.h>

#include "Eventually.h"
#include "FakePrograms.h"
#include "TempFolder.h"
#include "platform/Shell.h"

namespace {

std::filesystem::path Executable(const TempFolder& temp, const std::string& name, const std::string& body) {
    auto path = temp.Write(name, body);
    chmod(path.c_str(), 0755);
    return path;
}

TEST(Shell, OpenRunsAnExecutableInItsWorkingFolder) {
    TempFolder temp;
    auto game = Executable(temp, "game/run.sh", "#!/bin/sh\npwd > out.txt\n");
    ASSERT_TRUE(Shell::Open(game, temp.Path() / "game"));
    ASSERT_TRUE(Eventually::Holds([&] { return std::filesystem::exists(temp.Path() / "game/out.txt"); }));
    EXPECT_TRUE(Eventually::Holds(
        [&] { return temp.Read("game/out.txt") == (temp.Path() / "game").string() + "\n"; }));
}

TEST(Shell, OpenPassesExeToWineAndOtherFilesToXdgOpen) {
    FakePrograms fakes;
    fakes.Add("wine");
    fakes.Add("xdg-open");
    TempFolder temp;
    auto exe = temp.Write("GAME.EXE", "MZ");
    ASSERT_TRUE(Shell::Open(exe, temp.Path()));
    ASSERT_TRUE(
        Eventually::Holds([&] { return temp.Read("out.txt").find("GAME.EXE") != std::string::npos; }));
    EXPECT_EQ(temp.Read("out.txt"),
              temp.Path().string() + "\n" + (fakes.Folder() / "wine").string() + "\n" + exe.string() + "\n");

    std::filesystem::remove(temp.Path() / "out.txt");
    auto text = temp.Write("readme.txt", "hello");
    ASSERT_TRUE(Shell::Open(text, temp.Path()));
    ASSERT_TRUE(
        Eventually::Holds([&] { return temp.Read("out.txt").find("readme.txt") != std::string::npos; }));
    EXPECT_NE(temp.Read("out.txt").find("xdg-open"), std::string::npos);
}

TEST(Shell, OpenFailsWhenNothingCanOpen) {
    FakePrograms fakes;
    fakes.HidePath();
    TempFolder temp;
    EXPECT_FALSE(Shell::Open(temp.Write("readme.txt", "x"), temp.Path()));
    EXPECT_FALSE(Shell::Open(temp.Write("game.exe", "MZ"), temp.Path()));
    EXPECT_FALSE(Shell::Open(temp.Path() / "missing", temp.Path()));
    // Marked executable but not a program the system can run.
    EXPECT_FALSE(Shell::Open(Executable(temp, "broken", "no interpreter line"), temp.Path()));
}

TEST(Shell, MoveToTrashTakesFilesAndFolders) {
    TempFolder temp;
    temp.Write("game/7/index.dat", "[config]\n");
    auto archive = temp.Write("7.zip", "PK");
    ASSERT_TRUE(Shell::MoveToTrash(temp.Path() / "game/7"));
    ASSERT_TRUE(Shell::MoveToTrash(archive));
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "game/7"));
    EXPECT_FALSE(std::filesystem::exists(archive));
    std::filesystem::path trash = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Trash/files";
    EXPECT_TRUE(std::filesystem::exists(trash));
    EXPECT_FALSE(Shell::MoveToTrash(temp.Path() / "missing"));
}

TEST(Shell, MoveToTrashWithoutATrashLeavesTheFileWhereItIs) {
    TempFolder cwd;
    const std::filesystem::path oldCwd = std::filesystem::current_path();
    std::filesystem::current_path(cwd.Path());
    const std::string dataHome = std::getenv("XDG_DATA_HOME");
    setenv("XDG_DATA_HOME", "/dev/null/data", 1);
    // In the home, so that the home's trash is the only one the move may use.
    const std::filesystem::path game = std::filesystem::path(std::getenv("HOME")) / "trash-test-game";
    std::filesystem::create_directories(game);
    const bool moved = Shell::MoveToTrash(game);
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    std::filesystem::current_path(oldCwd);
    EXPECT_FALSE(moved);
    EXPECT_TRUE(std::filesystem::exists(game));
    EXPECT_TRUE(std::filesystem::is_empty(cwd.Path()));
    std::filesystem::remove_all(game);
}

TEST(Shell, DesktopFolderIsInTheTestHome) {
    EXPECT_EQ(Shell::DesktopFolder(), std::filesystem::path(std::getenv("HOME")) / "Desktop");
}

TEST(Shell, LauncherQuotesItsCommand) {
    TempFolder temp;
    auto game = Executable(temp, "my $game/100% run.sh", "#!/bin/sh\n");
    auto launcher = temp.Path() / "run.desktop";
    ASSERT_TRUE(Shell::WriteDesktopLauncher(launcher, game, game.parent_path()));
    std::string text = temp.Read("run.desktop");
    EXPECT_NE(text.find("Type=Application\n"), std::string::npos);
    EXPECT_NE(text.find("Name=100% run\n"), std::string::npos);
    EXPECT_NE(text.find("Exec=\"" + temp.Path().string() + "/my \\\\$game/100%% run.sh\"\n"),
              std::string::npos);
    EXPECT_NE(text.find("Path=" + temp.Path().string() + "/my $game\n"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(stat(launcher.c_str(), &info), 0);
    EXPECT_TRUE(info.st_mode & S_IXUSR);
}

}  // namespace
