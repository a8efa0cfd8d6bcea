/*
 * Tests AutostartEntry, which writes, reads back and removes a desktop autostart entry under the
 * XDG configuration folder. Each test points XDG_CONFIG_HOME at its own temporary folder.
 * WriteEntry can plant raw entry text so that Names can be checked against hand-written files. The
 * table rows show that only an Exec line in the [Desktop Entry] group naming exactly this program,
 * with no arguments, counts.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "TempFolder.h"
#include "platform/AutostartEntry.h"
#include "platform/Files.h"

namespace {

const std::string kName = "OrbelleTest";
const std::filesystem::path kProgram = "/opt/Orbelle Games/Tavrin_Client";

// Binary mode keeps the text byte for byte, so rows with \r\n line ends reach Names unchanged.
void WriteEntry(const std::string& text) {
    const std::filesystem::path path = AutostartEntry::EntryPath(kName);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Every test has a configuration folder of its own, since tests run in parallel.
class AutostartEntryTest : public ::testing::Test {
protected:
    // The environment is set before each test body runs, so EntryPath resolves into this test's
    // folder.
    AutostartEntryTest() { setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1); }

    TempFolder config;
};

TEST_F(AutostartEntryTest, LivesInTheConfigFoldersAutostartFolder) {
    EXPECT_EQ(AutostartEntry::EntryPath(kName), config.Path() / "autostart" / "OrbelleTest.desktop");
    // A relative XDG_CONFIG_HOME is passed over in favour of $HOME/.config.
    setenv("XDG_CONFIG_HOME", "relative/folder", 1);
    EXPECT_EQ(AutostartEntry::EntryPath(kName),
              std::filesystem::path(std::getenv("HOME")) / ".config" / "autostart" / "OrbelleTest.desktop");
}

TEST_F(AutostartEntryTest, WrittenEntryNamesTheProgramQuoted) {
    ASSERT_TRUE(AutostartEntry::Write(kName, kProgram));
    EXPECT_TRUE(AutostartEntry::Names(kName, kProgram));
    const std::string file = *Files::ReadWholeFile(AutostartEntry::EntryPath(kName));
    // The program path goes into Exec wrapped in double quotes, so its spaces stay part of one
    // path.
    EXPECT_NE(file.find("Exec=\"/opt/Orbelle Games/Tavrin_Client\"\n"), std::string::npos) << file;
    EXPECT_NE(file.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_FALSE(AutostartEntry::Names(kName, "/opt/Orbelle Games/Novalift"));
}

TEST_F(AutostartEntryTest, PathsWithShellCharactersRoundTrip) {
    const std::filesystem::path program = "/home/a \"b\"/$x/100%/back\\slash/Tavrin_Client";
    ASSERT_TRUE(AutostartEntry::Write(kName, program));
    EXPECT_TRUE(AutostartEntry::Names(kName, program));
    // Inside the quotes, "/a/$b" becomes "/a/\\$b": the dollar gets two backslashes before it.
    EXPECT_EQ(AutostartEntry::ExecValue("/a/$b"), "\"/a/\\\\$b\"");
}

struct ExistingEntry {
    const char* name;
    const char* text;
    bool names;
};

void PrintTo(const ExistingEntry& row, std::ostream* out) { *out << row.name; }

// Quoted and bare paths match, as do spaces around '=' and \r\n line ends. Extra arguments, a
// different case, a longer file name or an Exec in another group do not match.
const ExistingEntry kEntries[] = {
    {"QuotedPath", "[Desktop Entry]\nType=Application\nExec=\"/opt/Orbelle Games/Tavrin_Client\"\n", true},
    {"BarePath", "[Desktop Entry]\nExec=/opt/Orbelle Games/Tavrin_Client\n", true},
    {"SpacesAroundEquals", "[Desktop Entry]\r\nExec = \"/opt/Orbelle Games/Tavrin_Client\"\r\n", true},
    {"ForeignProgram", "[Desktop Entry]\nExec=\"/usr/bin/other\"\n", false},
    {"SameFolderOtherFile", "[Desktop Entry]\nExec=\"/opt/Orbelle Games/Tavrin_Client2\"\n", false},
    {"WithArguments", "[Desktop Entry]\nExec=\"/opt/Orbelle Games/Tavrin_Client\" --hidden\n", false},
    {"CaseDiffers", "[Desktop Entry]\nExec=\"/opt/orbelle games/tavrin_client\"\n", false},
    {"ExecOfAnotherGroup", "[Desktop Action x]\nExec=\"/opt/Orbelle Games/Tavrin_Client\"\n", false},
    {"NoExec", "[Desktop Entry]\nType=Application\n", false},
    {"Empty", "", false},
};

// Built on the plain fixture, so every row also gets a configuration folder of its own.
class ExistingEntryTest : public AutostartEntryTest, public ::testing::WithParamInterface<ExistingEntry> {};

TEST_P(ExistingEntryTest, CountsOnlyWhenItNamesThisProgram) {
    WriteEntry(GetParam().text);
    EXPECT_EQ(AutostartEntry::Names(kName, kProgram), GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(AutostartEntry, ExistingEntryTest, ::testing::ValuesIn(kEntries),
                         [](const ::testing::TestParamInfo<ExistingEntry>& row) { return std::string(row.param.name); });

TEST_F(AutostartEntryTest, AbsentAndRemovedEntriesNameNothing) {
    EXPECT_FALSE(AutostartEntry::Names(kName, kProgram));
    // Removing an entry that does not exist still reports success.
    EXPECT_TRUE(AutostartEntry::Remove(kName));  // nothing there is nothing left
    ASSERT_TRUE(AutostartEntry::Write(kName, kProgram));
    EXPECT_TRUE(AutostartEntry::Remove(kName));
    EXPECT_FALSE(std::filesystem::exists(AutostartEntry::EntryPath(kName)));
    EXPECT_FALSE(AutostartEntry::Names(kName, kProgram));
}

}  // namespace
