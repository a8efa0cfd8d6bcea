// Every program the build makes under tools/ answers a path it cannot use (a folder that cannot be
// made, one it may not write in, a missing file, a disk without room) with what is wrong on standard
// error and a non-zero exit, never with a signal, and leaves nothing in its temporary folder. Each
// row fails before any real work, so the table stays cheap.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "FolderContents.h"
#include "TempFolder.h"
#include "ToolProcess.h"

namespace {

// The bad paths a row holds, which its program's message must name:
//   {below-file}  below a regular file: nothing can be made there, not by root either
//   {read-only}   a folder that nobody may make anything in, root included
//   {missing}     a file that does not exist, in a folder that does
//   {folder}      a folder where a file belongs
//   {dev-full}    a device on which every write fails for want of room
// and the good ones:
//   {catalogue}   a small readable catalogue
//   {work}        a folder the program may use
//   {no-server}   an address where no server listens
const char* const kBadPlaces[] = {"{below-file}", "{read-only}", "{missing}", "{folder}", "{dev-full}"};

struct BadPath {
    const char* name;
    const char* program;
    std::vector<std::string> arguments;
    // "NAME=value" over the run's own environment.
    std::vector<std::string> environment = {};
    // Every write to a file fails, as on a disk without room; the program then names a file of its
    // own, and leaves none half-written.
    bool noRoom = false;
};

void PrintTo(const BadPath& row, std::ostream* out) {
    *out << row.name;
}

const BadPath kBadPaths[] = {
    {"ClassListBelowAFile", "make_class_list", {"{below-file}/gamecls.xml"}},
    {"ClassListInAReadOnlyFolder", "make_class_list", {"{read-only}/gamecls.xml"}},
    {"ClassListWithoutRoom", "make_class_list", {"{work}/gamecls.xml"}, {}, true},

    {"DownloadBenchBelowAFile", "orbelle_bench_download", {"{no-server}", "{below-file}"}},
    {"DownloadBenchInAReadOnlyFolder", "orbelle_bench_download", {"{no-server}", "{read-only}"}},

    {"UnzipBenchBelowAFile", "orbelle_bench_unzip", {"{below-file}"}},
    {"UnzipBenchInAReadOnlyFolder", "orbelle_bench_unzip", {"{read-only}"}},
    {"UnzipBenchArchivesBelowAFile", "orbelle_bench_unzip", {"{work}", "{below-file}"}},
    {"UnzipBenchWithoutRoom", "orbelle_bench_unzip", {"{work}"}, {}, true},

    {"HttpBenchBelowAFile", "orbelle_http_bench", {"{no-server}", "{below-file}", "1"}},
    {"HttpBenchInAReadOnlyFolder", "orbelle_http_bench", {"{no-server}", "{read-only}", "1"}},

    {"CatalogueLoadOfAMissingFile", "orbelle_catalogue_bench", {"load", "{missing}"}},
    {"CatalogueLoadOfAFolder", "orbelle_catalogue_bench", {"load", "{folder}"}},
    {"CatalogueLoadPeerOfAMissingFile", "orbelle_catalogue_bench", {"load-peer", "{missing}"}},
    {"CatalogueSaveListOfAMissingFile", "orbelle_catalogue_bench", {"save-list", "{missing}", "{work}"}},
    {"CatalogueSaveListBelowAFile", "orbelle_catalogue_bench", {"save-list", "{catalogue}", "{below-file}"}},
    {"CatalogueSaveStatesOfAMissingFile", "orbelle_catalogue_bench", {"save-states", "{missing}", "{work}"}},
    {"CatalogueSaveStatesWithoutRoom",
     "orbelle_catalogue_bench",
     {"save-states", "{catalogue}", "{work}"},
     {},
     true},
    {"CatalogueSavePeerOfAMissingFile", "orbelle_catalogue_bench", {"save-peer", "{missing}", "{work}"}},
    {"CatalogueSavePeerInAReadOnlyFolder",
     "orbelle_catalogue_bench",
     {"save-peer", "{catalogue}", "{read-only}"}},
    {"CatalogueWindowOfAMissingSkin",
     "orbelle_catalogue_bench",
     {"window", "{catalogue}", "{missing}", "1", "a"}},
    {"CatalogueStartOfAMissingFolder", "orbelle_catalogue_bench", {"start", "{missing}"}},
    {"CatalogueDayContentOfAMissingFile",
     "orbelle_catalogue_bench",
     {"day-content", "{missing}", "{work}", "{work}/out"}},
    {"CatalogueDayContentOfAMissingTree",
     "orbelle_catalogue_bench",
     {"day-content", "{catalogue}", "{missing}", "{work}/out"}},
    {"CatalogueDayListOfAMissingFile",
     "orbelle_catalogue_bench",
     {"day-list", "{missing}", "{work}", "{no-server}", "{work}", "1"}},
    {"CatalogueDayListOfAMissingTree",
     "orbelle_catalogue_bench",
     {"day-list", "{catalogue}", "{missing}", "{no-server}", "{work}", "1"}},

    {"StateSaveMemoryOfAMissingFile", "orbelle_state_save_bench", {"memory", "{missing}"}},
    {"StateSaveMemoryWithoutRoom", "orbelle_state_save_bench", {"memory", "{catalogue}"}, {}, true},
    {"StateSaveWithoutRoom", "orbelle_state_save_bench", {"1000"}, {}, true},
    {"StateSaveInAReadOnlyTemporaryFolder", "orbelle_state_save_bench", {"10"}, {"TMPDIR={read-only}"}},
    {"StateSaveWithATemporaryFolderBelowAFile", "orbelle_state_save_bench", {"10"}, {"TMPDIR={below-file}"}},

    {"Md5BenchWithoutRoom", "orbelle_md5_bench", {"100000"}, {}, true},
    {"Md5BenchInAReadOnlyTemporaryFolder", "orbelle_md5_bench", {"1"}, {"TMPDIR={read-only}"}},

    {"StopAllBenchInAReadOnlyTemporaryFolder", "orbelle_bench_stop_all", {}, {"TMPDIR={read-only}"}},

    {"ContentBelowAFile", "orbelle_content_gen", {"--content", "{below-file}", "--threads", "1"}},
    {"ContentWithAReadOnlyProgramFolder",
     "orbelle_content_gen",
     {"--content", "{work}/content", "--program", "{read-only}", "--threads", "1"}},
    {"ContentCatalogueBelowAFile",
     "orbelle_content_gen",
     {"--catalogue", "{below-file}", "--games", "1", "--threads", "1"}},
    {"ContentCatalogueWithoutRoom",
     "orbelle_content_gen",
     {"--catalogue", "{work}/catalogue", "--games", "1", "--threads", "1"},
     {},
     true},

    {"InstallRecordBelowAFile", "orbelle_install_record", {}, {"XDG_CONFIG_HOME={below-file}"}},
    {"InstallRecordInAReadOnlyFolder", "orbelle_install_record", {}, {"XDG_CONFIG_HOME={read-only}"}},
    {"InstallRecordWithoutRoom", "orbelle_install_record", {}, {}, true},

    {"SkinPicturesBelowAFile", "skin_painter", {"{below-file}", "{work}/skin.cpp"}},
    {"SkinSourceBelowAFile", "skin_painter", {"{work}/pictures", "{below-file}"}},
    {"SkinSourceOnAFullDevice", "skin_painter", {"{work}/pictures", "{dev-full}"}},
    {"SkinWithoutRoom", "skin_painter", {"{work}/pictures", "{work}/skin.cpp"}, {}, true},
};

// Programs that are given no path and write no file.
const std::set<std::string> kPathless = {"orbelle_free_port"};

// Folders of a run's own: the work folder, home, runtime and temporary folder, another folder, a
// regular file and a catalogue.
class ToolFolders {
  public:
    ToolFolders() {
        for (const char* folder : {"work", "home", "runtime", "tmp", "folder"})
            std::filesystem::create_directory(m_root.Path() / folder);
        std::filesystem::permissions(m_root.Path() / "runtime", std::filesystem::perms::owner_all);
        m_root.Write("plain", "a regular file\n");
        m_root.Write("catalogue/gamelist.xml",
                     "<gamelist><game id=\"7\" name=\"Moles\"><intro>A game</intro></game></gamelist>");
    }

    std::string Expand(std::string text) const {
        const std::map<std::string, std::string> places = {
            {"{below-file}", (m_root.Path() / "plain" / "below").string()},
            {"{read-only}", "/sys"},
            {"{missing}", (m_root.Path() / "missing").string()},
            {"{folder}", (m_root.Path() / "folder").string()},
            {"{dev-full}", "/dev/full"},
            {"{catalogue}", (m_root.Path() / "catalogue" / "gamelist.xml").string()},
            {"{work}", Work().string()},
            {"{no-server}", "http://127.0.0.1:9/download/0/7.zip"},
        };
        for (const auto& [name, place] : places)
            for (size_t at = text.find(name); at != std::string::npos;
                 at = text.find(name, at + place.size()))
                text.replace(at, name.size(), place);
        return text;
    }

    std::filesystem::path Work() const { return m_root.Path() / "work"; }
    std::filesystem::path Temporary() const { return m_root.Path() / "tmp"; }

    // The run's own environment: home, configuration, runtime and temporary folder.
    std::vector<std::string> Environment() const {
        const std::string home = (m_root.Path() / "home").string();
        // Leaks are not what these runs look for, and LeakSanitizer's tracer can crash at the exit
        // on a busy machine.
        return {"HOME=" + home,
                "XDG_CONFIG_HOME=" + home + "/config",
                "XDG_DATA_HOME=" + home + "/data",
                "XDG_CACHE_HOME=" + home + "/cache",
                "XDG_RUNTIME_DIR=" + (m_root.Path() / "runtime").string(),
                "TMPDIR=" + Temporary().string(),
                "ASAN_OPTIONS=detect_leaks=0"};
    }

  private:
    TempFolder m_root;
};

std::filesystem::path ProgramNamed(const std::string& name) {
    for (const std::filesystem::path& program : ToolProcess::BuiltPrograms())
        if (program.filename() == name) return program;
    return {};
}

bool Holds(const std::vector<std::string>& texts, std::string_view place) {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& text) { return text.find(place) != std::string::npos; });
}

class ToolBadPathTest : public ::testing::TestWithParam<BadPath> {};

TEST_P(ToolBadPathTest, SaysWhatIsWrongEndsWithAnErrorAndLeavesNothingBehind) {
    const BadPath& row = GetParam();
    const ToolFolders folders;
    ToolProcess process{.program = ProgramNamed(row.program),
                        .workFolder = folders.Work(),
                        .environment = folders.Environment(),
                        .noRoom = row.noRoom};
    ASSERT_FALSE(process.program.empty()) << row.program;
    for (const std::string& argument : row.arguments) process.arguments.push_back(folders.Expand(argument));
    // A row's own variables come first, where the environment takes the first of a name.
    for (const std::string& variable : row.environment)
        process.environment.insert(process.environment.begin(), folders.Expand(variable));

    const std::optional<ToolProcess::Ended> ended = process.Run();
    ASSERT_TRUE(ended) << "it did not end";
    EXPECT_EQ(ended->signal, 0) << ended->err;
    EXPECT_GT(ended->exitCode, 0) << ended->err;
    EXPECT_NE(ended->err, "");
    // The message names each bad path of the row.
    for (const char* place : kBadPlaces) {
        if (Holds(row.arguments, place) || Holds(row.environment, place)) {
            EXPECT_NE(ended->err.find(folders.Expand(place)), std::string::npos)
                << place << ": " << ended->err;
        }
    }
    EXPECT_EQ(FolderContents(folders.Temporary()), (std::map<std::string, std::string>{}));
    // A write the disk refused leaves no half-written file where it was going.
    if (row.noRoom) {
        for (const auto& [path, contents] : FolderContents(folders.Work()))
            EXPECT_EQ(contents, "(folder)") << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolBadPathTest, ::testing::ValuesIn(kBadPaths),
                         [](const ::testing::TestParamInfo<BadPath>& row) {
                             return std::string(row.param.name);
                         });

// Every program the build makes under tools/ has rows, unless it takes no path.
TEST(ToolBadPathTableTest, EveryProgramHasRows) {
    for (const std::filesystem::path& program : ToolProcess::BuiltPrograms()) {
        const std::string name = program.filename().string();
        const bool rows = std::any_of(std::begin(kBadPaths), std::end(kBadPaths),
                                      [&](const BadPath& row) { return name == row.program; });
        EXPECT_TRUE(rows || kPathless.contains(name)) << name;
    }
}

// The painter draws without a display, as the build runs it wherever it is.
TEST(SkinPainterTest, DrawsWithoutADisplay) {
    const ToolFolders folders;
    const ToolProcess process{.program = ProgramNamed("skin_painter"),
                              .arguments = {"pictures", "skin.cpp"},
                              .workFolder = folders.Work(),
                              .environment = folders.Environment(),
                              .unset = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}};
    const std::optional<ToolProcess::Ended> ended = process.Run();
    ASSERT_TRUE(ended) << "it did not end";
    EXPECT_EQ(ended->exitCode, 0) << ended->err;
    EXPECT_TRUE(std::filesystem::is_regular_file(folders.Work() / "pictures" / "PNG_301.png"));
    EXPECT_GT(std::filesystem::file_size(folders.Work() / "skin.cpp"), 0u);
}

}  // namespace
