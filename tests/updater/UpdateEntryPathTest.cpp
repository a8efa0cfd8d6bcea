/*
 * Checks the two guards on names taken from an update list: Normalise turns a relative entry into
 * a slash-separated form or refuses it, and StaysInside judges a name against the real folder on
 * disk, where symbolic links can lead elsewhere.
 */
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "updater/core/UpdateEntryPath.h"

namespace {

using namespace std::string_view_literals;

TEST(UpdateEntryPath, NormalisesPlainRelativePathsAndRefusesTheRest) {
    // The input is a view rather than a C string so that cases built with the sv suffix keep their
    // embedded NULs; read as a C string, "..\0/outside" would be cut to "..".
    const struct {
        std::wstring_view path;
        const wchar_t* normalised;  // nullptr: refused
    } cases[] = {
        {L"Tavrin_Client", L"Tavrin_Client"},
        {L"ico\\a.png", L"ico/a.png"},
        {L"./skin//dll_skin.dll", L"skin/dll_skin.dll"},
        {L"game/1/./x", L"game/1/x"},
        {L"升级/文件.txt", L"升级/文件.txt"},
        {L"..a/b..", L"..a/b.."},
        {L"notes/v2:final.txt", L"notes/v2:final.txt"},
        {L"", nullptr},
        {L".", nullptr},
        {L"../outside", nullptr},
        {L"ico/../../outside", nullptr},
        {L"ico\\..\\x", nullptr},
        {L"/etc/passwd", nullptr},
        {L"\\etc\\passwd", nullptr},
        {L"C:\\Windows\\x.dll", nullptr},
        {L"C:x.dll", nullptr},
        {L"d:/x.dll", nullptr},
        {L"ico/", nullptr},
        {L"..\0/outside"sv, nullptr},
        {L"ico/a\0/../../outside"sv, nullptr},
        {L"Tavrin_Client\0"sv, nullptr},
        {L"ico/a\x01.png", nullptr},
        {L"ico/a\x7f.png", nullptr},
    };
    // A failed ASSERT_TRUE returns from the whole test, so the first wrongly refused case ends the
    // loop before *result could be read from an empty optional.
    for (const auto& c : cases) {
        std::optional<std::wstring> result = UpdateEntryPath::Normalise(c.path);
        if (c.normalised) {
            // The streamed input names the failing case, since the table gives no index.
            ASSERT_TRUE(result.has_value()) << "refused: " << std::wstring(c.path);
            EXPECT_EQ(*result, c.normalised);
        } else {
            EXPECT_FALSE(result.has_value()) << "taken: " << std::wstring(c.path);
        }
    }
}

// A name that Normalise accepts can still leave the folder through a link already on disk, so the
// check has to follow what each existing part leads to.
TEST(UpdateEntryPath, SymbolicLinksCannotLeadOutside) {
    TempFolder folder;
    TempFolder outside;
    std::filesystem::create_directories(folder.Path() / "ico");
    std::filesystem::create_directory_symlink(outside.Path(), folder.Path() / "away");
    // A file link whose target does not exist must still be refused by where it points.
    std::filesystem::create_symlink(outside.Path() / "f", folder.Path() / "link");
    EXPECT_TRUE(UpdateEntryPath::StaysInside(folder.Path(), L"ico/a.png"));
    // Folders that do not exist yet are accepted, so the check cannot require every part of the
    // path to be present.
    EXPECT_TRUE(UpdateEntryPath::StaysInside(folder.Path(), L"new/folder/a.png"));
    EXPECT_FALSE(UpdateEntryPath::StaysInside(folder.Path(), L"away/a.png"));
    EXPECT_FALSE(UpdateEntryPath::StaysInside(folder.Path(), L"link"));
}

}  // namespace
