// The journal read back by the next start. Kills at every step are in UpdateKillTest.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "TempFolder.h"
#include "platform/TextCodec.h"
#include "updater/core/UpdateJournal.h"

namespace {

using namespace std::string_literals;
using Recovery = UpdateJournal::Recovery;

}  // namespace

// Failures name the outcome.
void PrintTo(Recovery recovery, std::ostream* out) {
    constexpr const char* kNames[] = {"Recovered", "SetAside", "Failed"};
    *out << kNames[static_cast<int>(recovery)];
}

namespace {

// The name the n-th journal set aside in a folder is kept under.
std::string SetAsideName(int n) {
    return "Novalift.journal.bad" + (n == 0 ? std::string() : "-" + std::to_string(n));
}

TEST(UpdateJournal, ANextStartUndoesWhatARunLeftWhateverItsNames) {
    TempFolder folder;
    EXPECT_EQ(UpdateJournal::Recover(folder.Path()), Recovery::Recovered);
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
    EXPECT_EQ(UpdateJournal::Recover(folder.Path()), Recovery::Recovered);
    std::map<std::string, std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path()))
        left[entry.path().filename().string()] =
            entry.is_regular_file() ? folder.Read(entry.path().filename().string()) : "";
    EXPECT_EQ(left, (std::map<std::string, std::string>{{"50% done, x.txt", "old"}}));
}

TEST(UpdateJournal, AJournalItCouldNotHaveWrittenIsSetAsideAndNothingItNamesIsTouched) {
    TempFolder folder;
    TempFolder outside;
    folder.Write("a.txt", "kept");
    folder.Write("a.txt.magic", "the user's own");
    outside.Write("b.txt.magic", "kept outside");
    const std::string away = (outside.Path() / "b.txt.magic").string();
    // Each journal's lines stand before a commit, so one that were carried out would remove
    // what it names; the first lines of several are sound and only a later one is not.
    const std::string sound = "file\ta.txt\ta.txt.magic\n";
    const std::vector<std::string> journals = {
        "file\ta.txt\ta.txt\n",                    // a download must carry its suffix
        "file\ta.txt\t" + away + "\n",             // and lie in the folder
        "file\t../b.txt\t../b.txt.magic\n",        // as must the target
        sound + "old\ta.txt\ta.txt\n",             // a backup carries its suffix too
        "file\ta.txt.magic\ta.txt.magic.magic\n",  // no working file is a target
        "file\ta.txt\ta.txt-x.magic\n",            // a working name is the target and its
        "file\ta.txt\ta.txt.01.magic\n",           // suffix, or a number between them
        sound + "old\ta.txt\ta.txt.user.novalift-old\n",
        "file\tgame\tgame/7/slot.magic\n",  // and never a file below the target
        "folder\t/tmp\n",
        "done\n",  // done before the commit began
        "something else\n",
        sound + "\n",                                  // an empty line
        sound + "file\tb.txt\tb.txt.magic%2\n",        // a bad escape
        sound + "file\tb.txt%zz\tb.txt.magic\n",       // a bad escape
        sound + "file\tb.txt%0a\tb.txt%0a.magic\n",    // escapes are written in capitals
        sound + "file\ta.txt%00x\ta.txt%00x.magic\n",  // a NUL would cut the name to "a.txt"
        sound + "file\ta.txt\0x\ta.txt\0x.magic\n"s,   // so would one written as it is
        sound + "file\t\xff.txt\t\xff.txt.magic\n",    // not UTF-8
        sound +
            "file\t\xEF\xBB\xBF"
            "a.txt\t\xEF\xBB\xBF"
            "a.txt.magic\n",                       // read as "a.txt"
        sound + "file\tb\r.txt\tb\r.txt.magic\n",  // a line end is always escaped
        sound + sound,                             // one download per target
        sound + "old\ta.txt\ta.txt.novalift-old\nold\ta.txt\ta.txt.1.novalift-old\n",
        sound + "old\ta.txt\ta.txt.novalift-old\nfile\tc.txt\tc.txt.magic\n",  // downloads come first
        "commit\n" + sound,  // and everything before the commit
        "commit\ncommit\n",
        "commit\ndone\ndone\n",
    };
    for (size_t n = 0; n < journals.size(); ++n) {
        const std::string& journal = journals[n];
        const std::string text = journal + (journal.ends_with("\n") ? "commit\n" : "");
        folder.Write("Novalift.journal", text);
        EXPECT_EQ(UpdateJournal::Recover(folder.Path()), Recovery::SetAside) << journal;
        EXPECT_EQ(folder.Read("a.txt"), "kept") << journal;
        EXPECT_EQ(folder.Read("a.txt.magic"), "the user's own") << journal;
        EXPECT_EQ(outside.Read("b.txt.magic"), "kept outside") << journal;
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Novalift.journal")) << journal;
        EXPECT_EQ(folder.Read(SetAsideName(static_cast<int>(n))), text) << journal;
    }
    // None kept earlier was replaced by a later one.
    for (size_t n = 0; n < journals.size(); ++n)
        EXPECT_TRUE(folder.Read(SetAsideName(static_cast<int>(n))).starts_with(journals[n])) << journals[n];
}

TEST(UpdateJournal, WhatStandsUnderTheJournalsNameIsSetAsideAsItIsWithoutBeingFollowed) {
    TempFolder folder;
    TempFolder outside;
    folder.Write("a.txt.magic", "the user's own");
    // A journal out there that would remove the file above if it were carried out here.
    const std::string foreignJournal = "file\ta.txt\ta.txt.magic\ncommit\n";
    outside.Write("journal", foreignJournal);
    outside.Write("folder/inside.txt", "kept outside");
    // Names taken already: a file kept earlier, and a link that points nowhere.
    folder.Write("Novalift.journal.bad", "kept earlier");
    const std::filesystem::path pointsNowhere = outside.Path() / "made through a link";
    std::filesystem::create_symlink(pointsNowhere, folder.Path() / "Novalift.journal.bad-1");

    const std::filesystem::path journal = folder.Path() / "Novalift.journal";
    const struct {
        const char* what;
        std::function<void()> make;
        std::filesystem::file_type type;
    } cases[] = {
        {"a folder", [&] { folder.Write("Novalift.journal/inside.txt", foreignJournal); },
         std::filesystem::file_type::directory},
        {"a link to a journal", [&] { std::filesystem::create_symlink(outside.Path() / "journal", journal); },
         std::filesystem::file_type::symlink},
        {"a link to a folder",
         [&] { std::filesystem::create_directory_symlink(outside.Path() / "folder", journal); },
         std::filesystem::file_type::symlink},
        {"a link that points nowhere", [&] { std::filesystem::create_symlink(pointsNowhere, journal); },
         std::filesystem::file_type::symlink},
        // Opened for reading, it would hold the start for ever.
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(journal.c_str(), 0600), 0); }, std::filesystem::file_type::fifo},
    };
    int n = 2;
    for (const auto& c : cases) {
        c.make();
        EXPECT_EQ(UpdateJournal::Recover(folder.Path()), Recovery::SetAside) << c.what;
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(journal))) << c.what;
        const std::filesystem::path kept = folder.Path() / SetAsideName(n++);
        EXPECT_EQ(std::filesystem::symlink_status(kept).type(), c.type) << c.what;
    }
    EXPECT_EQ(folder.Read("a.txt.magic"), "the user's own");
    EXPECT_EQ(folder.Read("Novalift.journal.bad"), "kept earlier");
    EXPECT_EQ(std::filesystem::read_symlink(folder.Path() / "Novalift.journal.bad-1"), pointsNowhere);
    EXPECT_FALSE(std::filesystem::exists(pointsNowhere));
    EXPECT_EQ(outside.Read("journal"), foreignJournal);
    EXPECT_EQ(outside.Read("folder/inside.txt"), "kept outside");
    EXPECT_EQ(folder.Read(SetAsideName(2) + "/inside.txt"), foreignJournal);
}

TEST(UpdateJournal, ARecoveryTheDiskRefusesKeepsTheJournalUntilItCanBeCarriedOut) {
    TempFolder folder;
    // Ended in the commit, after the new a.txt was swapped in: the old one is to come back.
    const std::string text =
        "file\ta.txt\ta.txt.magic\nold\ta.txt\ta.txt.novalift-old\ncommit\n";
    folder.Write("Novalift.journal", text);
    folder.Write("a.txt.novalift-old", "old a");
    // Something the old file cannot be put back over, whoever runs the updater.
    folder.Write("a.txt/in the way", "");
    EXPECT_EQ(UpdateJournal::Recover(folder.Path()), Recovery::Failed);
    EXPECT_EQ(folder.Read("Novalift.journal"), text);
    EXPECT_EQ(folder.Read("a.txt.novalift-old"), "old a");

    std::filesystem::remove_all(folder.Path() / "a.txt");
    EXPECT_EQ(UpdateJournal::Recover(folder.Path()), Recovery::Recovered);
    EXPECT_EQ(folder.Read("a.txt"), "old a");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Novalift.journal"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "a.txt.novalift-old"));
}

}  // namespace
