/*
 * Checks that ProgramFolderFile turns a relative catalogue path into a file inside the program
 * folder. It accepts either slash and resolves dot segments, and gives no value for any path that
 * leads out of the folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TempFolder.h"
#include "client/ui/ProgramFolderFile.h"

namespace {

TEST(ProgramFolderFileTest, CataloguePathsStayInsideTheProgramFolder) {
    TempFolder program;
    TempFolder outside;
    program.Write("pic/1.jpg", "x");
    outside.Write("secret.png", "x");
    // A directory link inside the program folder that points outside it: a path through the link
    // must be refused even though it names a file that exists.
    std::filesystem::create_directory_symlink(outside.Path(), program.Path() / "pic" / "link");

    const struct {
        const wchar_t* relative;
        const char* inside;  // nullptr: refused
    } cases[] = {
        {L"pic/1.jpg", "pic/1.jpg"},
        {L"pic\\1.jpg", "pic/1.jpg"},
        {L"pic/../pic/1.jpg", "pic/1.jpg"},
        {L"../secret.png", nullptr},
        {L"pic/../../secret.png", nullptr},
        {L"/etc/passwd", nullptr},
        {L"\\etc\\passwd", nullptr},
        {L"C:\\x.png", nullptr},
        {L"pic/link/secret.png", nullptr},
        {L"", nullptr},
    };
    for (const auto& row : cases) {
        const auto file = ProgramFolderFile(program.WideFolder(), row.relative);
        if (row.inside) {
            ASSERT_TRUE(file.has_value()) << std::filesystem::path(row.relative);
            EXPECT_EQ(*file, program.Path() / row.inside);
        } else {
            EXPECT_FALSE(file.has_value()) << std::filesystem::path(row.relative);
        }
    }
}

}  // namespace
