/*
 * Checks that MakeProgramFolder returns the given folder with a trailing "/" added. It also checks
 * that existing names inside the folder are left alone and that nothing else is created.
 */
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "client/core/ProgramFolder.h"

namespace {

TEST(ProgramFolder, MakesExactlyTheFourSubfoldersAndLeavesExistingNamesAlone) {
    TempFolder temp;
    temp.Write("Picnic/ico", "a file of that name");
    temp.Write("Picnic/pic/keep.jpg", "picture");
    std::wstring executableFolder = temp.WideFolder() + L"Picnic";  // no trailing "/"
    std::wstring folder = MakeProgramFolder(executableFolder);

    EXPECT_EQ(folder, temp.WideFolder() + L"Picnic/");
    const std::filesystem::path root = temp.Path() / "Picnic";
    EXPECT_TRUE(std::filesystem::is_regular_file(root / "ico"));
    EXPECT_EQ(temp.Read("Picnic/pic/keep.jpg"), "picture");
    EXPECT_TRUE(std::filesystem::is_directory(root / "download"));
    EXPECT_TRUE(std::filesystem::is_directory(root / "game"));
    // The four entries are the existing file ico, pic with its picture kept, and the new download
    // and game folders.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root), {}), 4);
    // Only the program folder sits in the temporary folder, so nothing was created beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()), {}), 1);
}

}  // namespace
