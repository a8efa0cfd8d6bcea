// The journal read back by the next start. Kills at every step are in UpdateKillTest.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "TempFolder.h"
#include "platform/TextCodec.h"
#include "updater/core/UpdateJournal.h"

namespace {

TEST(UpdateJournal, ANextStartUndoesWhatARunLeftWhateverItsNames) {
    TempFolder folder;
    EXPECT_TRUE(UpdateJournal::Recover(folder.Path()));
    folder.Write("50% done, x.txt", "old");
    {
        UpdateJournal journal(folder.Path());
        ASSERT_TRUE(journal.Begin());
        // A second run of the same folder does not start over it.
        EXPECT_FALSE(UpdateJournal(folder.Path()).Begin());
        ASSERT_TRUE(journal.MakeFolder(L"新"));
        std::optional<std::wstring> temp = journal.ReserveTempName(L"新/文件.txt");
        ASSERT_TRUE(temp.has_value());
        EXPECT_EQ(*temp, L"新/文件.txt.magic");
        folder.Write(TextCodec::WideToUtf8(*temp), "downloaded");
        temp = journal.ReserveTempName(L"50% done, x.txt");
        ASSERT_TRUE(temp.has_value());
        folder.Write(TextCodec::WideToUtf8(*temp), "downloaded too");
        // Ended here: the journal is left as it is.
    }
    EXPECT_TRUE(UpdateJournal::Recover(folder.Path()));
    std::map<std::string, std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path()))
        left[entry.path().filename().string()] =
            entry.is_regular_file() ? folder.Read(entry.path().filename().string()) : "";
    EXPECT_EQ(left, (std::map<std::string, std::string>{{"50% done, x.txt", "old"}}));
}

TEST(UpdateJournal, AJournalNamingAnythingButItsOwnFilesHereIsNotCarriedOut) {
    TempFolder folder;
    TempFolder outside;
    folder.Write("a.txt", "kept");
    outside.Write("b.txt.magic", "kept outside");
    const std::string away = (outside.Path() / "b.txt.magic").string();
    for (const std::string& lines : std::vector<std::string>{
             "file\ta.txt\ta.txt\n",                           // a download must carry its suffix
             "file\ta.txt\t" + away + "\n",                    // and lie in the folder
             "file\t../b.txt\t../b.txt.magic\n",               // as must the target
             "file\ta.txt\ta.txt.magic\nold\ta.txt\ta.txt\n",  // a backup carries its suffix too
             "file\ta.txt.magic\ta.txt.magic.magic\n",         // no working file is a target
             "folder\t/tmp\n",
             "done\n",  // done before the commit began
             "something else\n",
         }) {
        folder.Write("Novalift.journal", lines + "commit\n");
        EXPECT_FALSE(UpdateJournal::Recover(folder.Path())) << lines;
        EXPECT_EQ(folder.Read("a.txt"), "kept");
        EXPECT_EQ(outside.Read("b.txt.magic"), "kept outside");
        EXPECT_TRUE(std::filesystem::exists(folder.Path() / "Novalift.journal"));
    }
}

}  // namespace
