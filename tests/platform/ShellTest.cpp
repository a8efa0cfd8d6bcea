/*
 * Tests Shell's open, trash and launcher functions on real files. Open runs an executable in the
 * given working folder, passes an .exe to wine and other files to xdg-open, and fails when nothing
 * can open the file. MoveToTrash moves files and folders into the trash under XDG_DATA_HOME and
 * leaves a file where it is when no trash can be used. WriteDesktopLauncher writes an executable
 * desktop entry with its fields escaped. It refuses any name already taken, and LaunchesIn reports
 * whether an entry's working folder is the given one.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/stat.h>

#include "Eventually.h"
#include "FakePrograms.h"
#include "TempFolder.h"
#include "platform/Shell.h"

namespace {

// Writes a script under temp and marks it 0755 so it can be run directly.
std::filesystem::path Executable(const TempFolder& temp, const std::string& name, const std::string& body) {
    auto path = temp.Write(name, body);
    chmod(path.c_str(), 0755);
    return path;
}

TEST(Shell, OpenRunsAnExecutableInItsWorkingFolder) {
    TempFolder temp;
    auto game = Executable(temp, "game/run.sh", "#!/bin/sh\npwd > out.txt\n");
    // pwd in the script writes the folder it actually ran in.
    ASSERT_TRUE(Shell::Open(game, temp.Path() / "game"));
    // The existence check comes first, then the content, because the script may not have finished
    // writing.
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
    // The three expected lines are the working folder, the path of the fake wine and the .exe it
    // was handed.
    EXPECT_EQ(temp.Read("out.txt"),
              temp.Path().string() + "\n" + (fakes.Folder() / "wine").string() + "\n" + exe.string() + "\n");

    std::filesystem::remove(temp.Path() / "out.txt");
    auto text = temp.Write("readme.txt", "hello");
    ASSERT_TRUE(Shell::Open(text, temp.Path()));
    ASSERT_TRUE(
        Eventually::Holds([&] { return temp.Read("out.txt").find("readme.txt") != std::string::npos; }));
    // For xdg-open only its name is looked for in the output.
    EXPECT_NE(temp.Read("out.txt").find("xdg-open"), std::string::npos);
}

TEST(Shell, OpenFailsWhenNothingCanOpen) {
    FakePrograms fakes;
    // With HidePath, no opener can be found, so even an existing text file and an .exe cannot be
    // opened.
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
    // getenv is used unchecked, because the test environment is expected to set XDG_DATA_HOME.
    std::filesystem::path trash = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Trash/files";
    EXPECT_TRUE(std::filesystem::exists(trash));
    // A missing path cannot be moved and must report false.
    EXPECT_FALSE(Shell::MoveToTrash(temp.Path() / "missing"));
}

// XDG_DATA_HOME is pointed below /dev/null, where nothing can be created, and the working folder
// is moved to an empty temporary one to catch any trash made relative to it. Both are restored
// before the checks run.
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
    // Nothing, not even a trash folder, was created in the working folder.
    EXPECT_TRUE(std::filesystem::is_empty(cwd.Path()));
    std::filesystem::remove_all(game);
}

TEST(Shell, DesktopFolderIsInTheTestHome) {
    EXPECT_EQ(Shell::DesktopFolder(), std::filesystem::path(std::getenv("HOME")) / "Desktop");
}

// The program path contains $, % and a space, and the name contains a backslash and a newline, all
// of which need escaping in a desktop entry.
TEST(Shell, LauncherQuotesItsCommand) {
    TempFolder temp;
    auto game = Executable(temp, "my $game/100% run.sh", "#!/bin/sh\n");
    auto launcher = temp.Path() / "run.desktop";
    ASSERT_TRUE(Shell::WriteDesktopLauncher(launcher, "星际\\矿工\n", game, game.parent_path()));
    std::string text = temp.Read("run.desktop");
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_NE(text.find("Type=Application\n"), std::string::npos);
    EXPECT_NE(text.find("Name=星际\\\\矿工\\n\n"), std::string::npos);
    // Exec quotes the path, doubles % and puts a doubled backslash before $; Path holds the folder
    // unquoted.
    EXPECT_NE(text.find("Exec=\"" + temp.Path().string() + "/my \\\\$game/100%% run.sh\"\n"),
              std::string::npos);
    EXPECT_NE(text.find("Path=" + temp.Path().string() + "/my $game\n"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(stat(launcher.c_str(), &info), 0);
    EXPECT_TRUE(info.st_mode & S_IXUSR);
    // LaunchesIn holds only for the folder the launcher was written for.
    EXPECT_TRUE(Shell::LaunchesIn(launcher, game.parent_path()));
    EXPECT_FALSE(Shell::LaunchesIn(launcher, temp.Path()));
}

// Whatever has a launcher's name already stays as it is. Only a plain file can be a launcher:
// not a link (also to a launcher), a pipe (read without waiting for a writer), a folder, or a
// file too large for one.
TEST(Shell, LauncherNeverReplacesWhatHasItsName) {
    TempFolder temp;
    auto game = Executable(temp, "game/run.sh", "#!/bin/sh\n");
    const std::filesystem::path folder = game.parent_path();
    const std::filesystem::path real = temp.Path() / "real.desktop";
    ASSERT_TRUE(Shell::WriteDesktopLauncher(real, "run", game, folder));
    ASSERT_TRUE(Shell::LaunchesIn(real, folder));

    const std::filesystem::path user = temp.Write("user.desktop", "[Desktop Entry]\nName=mine\n");
    const std::filesystem::path link = temp.Path() / "link.desktop";
    std::filesystem::create_symlink(real, link);
    const std::filesystem::path pipe = temp.Path() / "pipe.desktop";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::filesystem::path directory = temp.Path() / "folder.desktop";
    std::filesystem::create_directory(directory);
    // The large file has a correct Path line but 1 << 17 bytes of padding after it, so only its
    // size rules it out.
    const std::filesystem::path large = temp.Write(
        "large.desktop", "[Desktop Entry]\nPath=" + folder.string() + "\n" + std::string(1 << 17, '#'));

    // Every taken name must refuse both a new launcher and the LaunchesIn check, and stay as it
    // was.
    for (const std::filesystem::path& taken : {user, link, pipe, directory, large}) {
        SCOPED_TRACE(taken.filename().string());
        EXPECT_FALSE(Shell::WriteDesktopLauncher(taken, "run", game, folder));
        EXPECT_FALSE(Shell::LaunchesIn(taken, folder));
    }
    EXPECT_EQ(temp.Read("user.desktop"), "[Desktop Entry]\nName=mine\n");
    EXPECT_EQ(std::filesystem::read_symlink(link), real);
    EXPECT_EQ(std::filesystem::status(pipe).type(), std::filesystem::file_type::fifo);
    EXPECT_TRUE(std::filesystem::is_empty(directory));
    // Nothing of the attempts is left beside them.
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(temp.Path())) ++files;
    EXPECT_EQ(files, 7u);  // game, real, user, link, pipe, folder, large
}

}  // namespace
