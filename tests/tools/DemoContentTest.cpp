// The generated demo content: every list the client can ask for, with every file it names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include <minizip/unzip.h>

#include "client/core/ClassList.h"
#include "client/core/MediaPath.h"
#include "client/core/XmlData.h"
#include "platform/Files.h"
#include "platform/TextEncoding.h"

namespace {

// Paths are read from ORBELLE_BINARY_DIR during static initialisation: the content tree and the
// program folder both sit under the build folder.
const std::filesystem::path kBuild = std::getenv("ORBELLE_BINARY_DIR");
const std::filesystem::path kContent = kBuild / "content";
const std::filesystem::path kProgram = kBuild / "Orbelle";

GameMap ReadList(const std::filesystem::path& path) {
    // A missing or unreadable file gives an empty map, which the tests below treat as a failure.
    GameMap games;
    std::optional<std::string> bytes = Files::ReadWholeFile(path);
    if (bytes) XmlData(L"/").LoadGameListText(Utf8ToWide(*bytes), games, WindowHandle());
    return games;
}

// The names inside a zip archive; empty when it cannot be opened.
std::set<std::string> Entries(const std::filesystem::path& archive) {
    std::set<std::string> names;
    unzFile zip = unzOpen64(archive.c_str());
    if (!zip) return names;
    // Only entries whose file info minizip can read are recorded.
    for (int more = unzGoToFirstFile(zip); more == UNZ_OK; more = unzGoToNextFile(zip)) {
        char name[256];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK)
            names.insert(name);
    }
    unzClose(zip);
    return names;
}

// Every game of the embedded class tree, by id text.
std::set<std::string> ClassTreeGames(const GameMap& catalogue) {
    ClassMap classes;
    // Game ids are gathered across every class and sub-class into a set, so a game listed under
    // several sub-classes counts once.
    LoadClassList(classes, catalogue);
    std::set<std::string> ids;
    for (const auto& [classId, cls] : classes)
        for (const auto& [subClassId, subClass] : cls.subClassMap)
            for (const auto& [id, name] : subClass.gameNameMap) ids.insert(id);
    return ids;
}

void ExpectFilesOf(const GameInfo& game, const std::filesystem::path& mediaRoot) {
    // The icon is checked together with the pictures; each path must map through MediaPath to a
    // relative path naming a regular file under mediaRoot.
    std::vector<std::string> media = game.piclist;
    media.push_back(game.icopic);
    for (const std::string& path : media) {
        std::optional<std::string> relative = MediaPath(path);
        ASSERT_TRUE(relative) << game.id << ": " << path;
        EXPECT_TRUE(std::filesystem::is_regular_file(mediaRoot / *relative)) << mediaRoot / *relative;
    }
}

}  // namespace

TEST(DemoContent, EveryDayListNamesFilesThatExist) {
    GameMap everyListed;
    // Days 0 to 365 inclusive make 366 lists.
    for (int day = 0; day <= 365; ++day) {
        GameMap list = ReadList(kContent / "file/cls" / (std::to_string(day) + ".xml"));
        ASSERT_FALSE(list.empty()) << "day " << day;
        for (const auto& [id, game] : list) {
            ExpectFilesOf(game, kContent / "file");
            const int number = std::stoi(id);
            // Archives are grouped by the id divided by 1000; for example id 12345 is looked up at
            // download/12/12345.zip.
            const std::filesystem::path archive =
                kContent / "download" / std::to_string(number / 1000) / (id + ".zip");
            const std::set<std::string> entries = Entries(archive);
            EXPECT_TRUE(entries.contains("index.dat") && entries.contains("game.html")) << archive;
            // insert keeps the first entry for an id, so a game listed on several days counts
            // once.
            everyListed.insert({id, game});
        }
    }
    // The list as generated: the program folder's copy is the client's to change.
    const GameMap starting = ReadList(kBuild / "starting-gamelist.xml");
    ASSERT_FALSE(starting.empty());
    for (const auto& [id, game] : starting) {
        ExpectFilesOf(game, kProgram);
        // A game of the starting catalogue must not appear as new on any day.
        EXPECT_FALSE(everyListed.contains(id)) << id << " is in the starting catalogue and new on a day";
    }

    // Together they are exactly the games of the embedded class tree.
    GameMap all = starting;
    // The union of the starting list and all day lists must match the class tree's games exactly,
    // 1500 of them.
    all.insert(everyListed.begin(), everyListed.end());
    std::set<std::string> ids;
    for (const auto& [id, game] : all) ids.insert(id);
    EXPECT_EQ(ids, ClassTreeGames(all));
    EXPECT_EQ(ids.size(), 1500u);
}
