// Every program the build makes under tools/ answers --help with its usage on standard output and
// exit 0, and a wrong argument with what is wrong and the same usage on standard error and exit 2.
// Neither writes anything: not in the working folder, the home, the configuration or the
// temporary folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "FolderContents.h"
#include "TempFolder.h"
#include "ToolProcess.h"

namespace {

using CommandLine = std::vector<std::string>;

const CommandLine kHelpLines[] = {{"--help"}, {"-h"}, {"FOLDER", "--help"}};

// Every program refuses an option it does not know; beyond that, each program's own wrong lines.
const CommandLine kUnknownOption = {"--no-such-option"};
const std::map<std::string, std::vector<CommandLine>> kWrongLines = {
    {"make_class_list", {{}, {"a.xml", "b.xml"}}},
    {"orbelle_bench_download", {{}, {"URL"}, {"URL", "FOLDER", "MORE"}}},
    {"orbelle_bench_stop_all", {{"MORE"}}},
    {"orbelle_bench_unzip", {{}, {"WORK", "ARCHIVES", "MORE"}}},
    {"orbelle_catalogue_bench",
     {{},
      {"load"},
      {"measure", "FILE"},
      {"window", "FILE", "SKIN", "many", "TEXT"},
      {"day-list", "FILE", "CONTENT", "URL", "WORK", "0"}}},
    {"orbelle_content_gen",
     {{},
      {"--content"},
      {"--content", "A", "--catalogue", "B"},
      {"--catalogue", "DIR"},
      {"--catalogue", "DIR", "--games", "many"},
      {"--content", "DIR", "--threads", "0"},
      {"CONTENT"}}},
    {"orbelle_free_port", {{"MORE"}}},
    {"orbelle_http_bench",
     {{}, {"URL"}, {"URL", "FOLDER", "0"}, {"URL", "FOLDER", "5x"}, {"URL", "FOLDER", "5", "MORE"}}},
    {"orbelle_install_record", {{"MORE"}}},
    {"orbelle_md5_bench", {{"0"}, {"-5"}, {"many"}, {"99999999999"}, {"512", "MORE"}}},
    {"orbelle_state_save_bench", {{"0"}, {"many"}, {"memory"}, {"10", "20"}, {"memory", "FILE", "MORE"}}},
    {"skin_painter", {{}, {"PICTURES"}, {"PICTURES", "SOURCE", "MORE"}}},
};

std::string Shown(const CommandLine& line) {
    std::string shown;
    for (const std::string& argument : line) shown += " " + argument;
    return shown.empty() ? " (nothing)" : shown;
}

class ToolCommandLineTest : public ::testing::TestWithParam<std::filesystem::path> {
  protected:
    ToolCommandLineTest() {
        for (const char* folder : {"work", "home", "tmp"})
            std::filesystem::create_directory(m_watched.Path() / folder);
    }

    std::string Name() const { return GetParam().filename().string(); }

    // Runs the program in the work folder, with home, configuration and temporary folder beside it;
    // nothing when it did not end in time.
    std::optional<ToolProcess::Ended> Run(const CommandLine& line) const {
        const std::filesystem::path root = m_watched.Path();
        const std::string home = (root / "home").string();
        // Leaks are not what these runs look for, and LeakSanitizer's tracer can crash at the exit
        // on a busy machine.
        return ToolProcess{
            .program = GetParam(),
            .arguments = line,
            .workFolder = root / "work",
            .environment = {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
                            "XDG_DATA_HOME=" + home + "/data", "XDG_CACHE_HOME=" + home + "/cache",
                            "TMPDIR=" + (root / "tmp").string(), "ASAN_OPTIONS=detect_leaks=0"}}
            .Run();
    }

    std::map<std::string, std::string> Watched() const { return FolderContents(m_watched.Path()); }

  private:
    TempFolder m_watched;
};

TEST_P(ToolCommandLineTest, HelpPrintsTheUsageAndWritesNothing) {
    const auto before = Watched();
    std::optional<std::string> usage;
    for (const CommandLine& line : kHelpLines) {
        SCOPED_TRACE(Name() + Shown(line));
        const std::optional<ToolProcess::Ended> ended = Run(line);
        ASSERT_TRUE(ended) << "it did not end";
        EXPECT_EQ(ended->exitCode, 0);
        EXPECT_TRUE(ended->out.starts_with("usage: " + Name())) << ended->out;
        EXPECT_EQ(ended->err, "");
        // The usage says more than how to call it.
        EXPECT_GE(std::count(ended->out.begin(), ended->out.end(), '\n'), 2) << ended->out;
        if (usage) {
            EXPECT_EQ(ended->out, *usage);
        }
        usage = ended->out;
        EXPECT_EQ(Watched(), before);
    }
}

TEST_P(ToolCommandLineTest, WrongArgumentGetsTheUsageOnStandardErrorAndExit2) {
    const std::optional<ToolProcess::Ended> help = Run({"--help"});
    ASSERT_TRUE(help);
    std::vector<CommandLine> lines = {kUnknownOption};
    if (const auto own = kWrongLines.find(Name()); own != kWrongLines.end())
        lines.insert(lines.end(), own->second.begin(), own->second.end());
    const auto before = Watched();
    for (const CommandLine& line : lines) {
        SCOPED_TRACE(Name() + Shown(line));
        const std::optional<ToolProcess::Ended> ended = Run(line);
        ASSERT_TRUE(ended) << "it did not end";
        EXPECT_EQ(ended->exitCode, 2);
        EXPECT_EQ(ended->out, "");
        // What is wrong, on a line of its own, then the usage as --help prints it.
        const size_t firstLineEnd = ended->err.find('\n');
        ASSERT_NE(firstLineEnd, std::string::npos) << ended->err;
        EXPECT_TRUE(ended->err.starts_with(Name() + ": ")) << ended->err;
        EXPECT_GT(firstLineEnd, Name().size() + 2) << ended->err;
        EXPECT_EQ(ended->err.substr(firstLineEnd + 1), help->out);
        EXPECT_EQ(Watched(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolCommandLineTest, ::testing::ValuesIn(ToolProcess::BuiltPrograms()),
                         [](const ::testing::TestParamInfo<std::filesystem::path>& program) {
                             return program.param.filename().string();
                         });

// The list the build wrote holds its programs, and the table of wrong lines names only them.
TEST(ToolProgramsTest, TheWrongLinesAreOfProgramsTheBuildMakes) {
    std::vector<std::string> names;
    for (const std::filesystem::path& program : ToolProcess::BuiltPrograms()) {
        EXPECT_TRUE(std::filesystem::is_regular_file(program)) << program;
        names.push_back(program.filename().string());
    }
    ASSERT_FALSE(names.empty()) << ORBELLE_TOOL_PROGRAMS;
    for (const auto& [name, lines] : kWrongLines)
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

}  // namespace
