#include <gtest/gtest.h>

#include "TempFolder.h"
#include "platform/Files.h"

namespace {

TEST(Files, ExecutableFolderEndsInSlash) {
    std::wstring folder = Files::ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), L'/');
    EXPECT_EQ(folder.back(), L'/');
    EXPECT_TRUE(std::filesystem::is_directory(Files::FromWide(folder)));
}

TEST(Files, CreateFolderIfAbsentLeavesFilesAndFoldersAlone) {
    TempFolder temp;
    temp.Write("ico", "a file of that name");
    EXPECT_TRUE(Files::CreateFolderIfAbsent(temp.Path() / "ico"));
    EXPECT_TRUE(std::filesystem::is_regular_file(temp.Path() / "ico"));
    EXPECT_TRUE(Files::CreateFolderIfAbsent(temp.Path() / "pic"));
    EXPECT_TRUE(std::filesystem::is_directory(temp.Path() / "pic"));
    EXPECT_TRUE(Files::CreateFolderIfAbsent(temp.Path() / "pic"));
}

TEST(Files, WriteAtomicallyReplacesWholeAndLeavesNoTemporary) {
    TempFolder temp;
    temp.Write("set.xml", "old");
    ASSERT_TRUE(Files::WriteFileAtomically(temp.Path() / "set.xml", "new content"));
    EXPECT_EQ(temp.Read("set.xml"), "new content");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()), {}), 1);
}

TEST(Files, FailedRenameLeavesTargetAndNoTemporary) {
    TempFolder temp;
    temp.Write("set.xml/inside", "old");  // the target is a folder: the rename must fail
    EXPECT_FALSE(Files::WriteFileAtomically(temp.Path() / "set.xml", "new"));
    EXPECT_EQ(temp.Read("set.xml/inside"), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()), {}), 1);
}

TEST(Files, WriteIntoMissingFolderFails) {
    TempFolder temp;
    EXPECT_FALSE(Files::WriteFileAtomically(temp.Path() / "no" / "set.xml", "x"));
}

TEST(Files, ReadWholeFile) {
    TempFolder temp;
    temp.Write("a.bin", std::string("a\0b", 3));
    EXPECT_EQ(Files::ReadWholeFile(temp.Path() / "a.bin"), std::string("a\0b", 3));
    EXPECT_EQ(Files::ReadWholeFile(temp.Path() / "missing"), std::nullopt);
}

TEST(Files, GbkPathBecomesUtf8) {
    EXPECT_EQ(Files::FromGbk("game/\xD6\xD0.txt").string(), "game/\xE4\xB8\xAD.txt");
}

}  // namespace
