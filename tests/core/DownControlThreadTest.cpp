// Admission, control requests and the progress reports of the download control thread.
#include <gtest/gtest.h>

#include <filesystem>

#include "DownloadFixture.h"
#include "Eventually.h"
#include "ScriptedHttpServer.h"
#include "ZipWriter.h"
#include "client/core/DownloadMessages.h"
#include "platform/DiskSpace.h"

namespace {

// Exactly 100 KiB, so that percentages are round.
const std::string kArchive = DownloadFixture::GameArchive(110000).substr(0, 102400);

TEST(ParseSizeText, UnitLetterDecides) {
    struct SizeCase {
        const char* text;
        double bytes;
    };
    const SizeCase cases[] = {
        {"12.5m", 12.5 * 1024 * 1024},
        {"512k", 512 * 1024.0},
        {" 3.5 M ", 3.5 * 1024 * 1024},
        {"2g", 2.0 * 1024 * 1024 * 1024},
        {"10mb", 10 * 1024.0 * 1024},
        {"12.5", 0},
        {"1.5k2m", 1.5 * 1024},
        {"m", 0},
        {"", 0},
        {"4096G", 4096.0 * 1024 * 1024 * 1024},
        // Texts from the day's list that hold no number in range count as nothing.
        {"123456789012345678901234567890123456789012345m", 0},
        {"0.000000000000000000000000000000000000000000000000001m", 0},
        {"..5k", 0},
        {"\xB4\xF3\xD0\xA1k", 0},  // GBK text before the unit
    };
    for (const SizeCase& c : cases) EXPECT_EQ(ParseSizeText(c.text), c.bytes) << c.text;
}

TEST(ProgressParam, SpeedStopsAtWhatSixteenBitsHold) {
    struct ParamCase {
        std::int64_t percent;
        std::int64_t kilobytes;
        LPARAM param;
    };
    const ParamCase cases[] = {
        {50, 1234, 0x3204D2},     {100, 0xFFFF, 0x64FFFF},
        {100, 0x10000, 0x64FFFF},                     // 64 MB in a second, as on a gigabit link
        {37, 1000000, 0x25FFFF},  {10, -5, 0xA0000},  // started again from empty
    };
    for (const ParamCase& c : cases)
        EXPECT_EQ(ProgressParam(c.percent, c.kilobytes), c.param) << c.percent << " " << c.kilobytes;
}

class DownControlThreadTest : public DownloadFixture {
  protected:
    std::string Url(int id) const { return m_server.Url("download/0/" + std::to_string(id) + ".zip"); }
    std::vector<Message> Of(UINT message) const { return m_window.MessagesOf(message); }
    // The server sends this many bytes of each answer, then nothing.
    void StallAfter(size_t bytes) {
        m_server.SetScript([bytes](const HttpRequest& request) {
            HttpReply reply = HttpReply::ForFile(request, kArchive);
            reply.stallAfter = bytes;
            return reply;
        });
    }
    // Waits for the control thread to have handled everything posted so far.
    void Settle() {
        const size_t results = Of(WM_DOWNLOAD_RESULT).size();
        ASSERT_EQ(Add(1, Url(1), "1k", 1), 0);
        Control(1, 3);
        ASSERT_TRUE(m_window.WaitFor(WM_DOWNLOAD_RESULT, results + 1));
    }

    ScriptedHttpServer m_server{
        [](const HttpRequest& request) { return HttpReply::ForFile(request, kArchive); }};
};

TEST_F(DownControlThreadTest, LimitCountsQueuedTasksAndKnownGamesAlwaysPass) {
    m_tables.m_pSetInfo->maxnum = 2;
    EXPECT_EQ(Add(7, Url(7), "1k", 1), 0);
    EXPECT_EQ(Add(8, Url(8), "1k", 1), 0);
    ASSERT_EQ(Of(WM_DOWNLOAD_COUNT).size(), 2u);
    EXPECT_EQ(Of(WM_DOWNLOAD_COUNT)[1].wParam, MakeParam(2, 0));
    const size_t posted = m_window.Messages().size();

    EXPECT_EQ(Add(9, Url(9), "1k", 1), 1);
    EXPECT_EQ(Add(9, Url(9), "999999999g", 1), 1);  // the limit comes before the space
    EXPECT_EQ(Add(7, Url(7), "999999999g", 1), 0);  // known: resumed, neither test applies
    ASSERT_TRUE(WaitForEnd(7));
    EXPECT_EQ(m_window.MessagesOf(WM_DOWNLOAD_COUNT).size(), 2u);
    EXPECT_EQ(Statuses(9), std::vector<unsigned>{});
    EXPECT_GT(m_window.Messages().size(), posted);
}

TEST_F(DownControlThreadTest, FreeSpaceIsWeighedAgainstAllTasks) {
    std::optional<std::uint64_t> free = DiskSpace::FreeBytes(m_folder.Path());
    ASSERT_TRUE(free);
    const std::string sixtyPercent = std::to_string(*free / 1024 * 6 / 10) + "k";
    EXPECT_EQ(Add(7, Url(7), sixtyPercent, 1), 0);
    EXPECT_EQ(Add(8, Url(8), sixtyPercent, 1), 2);
    EXPECT_EQ(Add(8, Url(8), "1k", 1), 0);
    EXPECT_EQ(Add(9, Url(9), std::to_string(*free * 2 / 1024) + "k", 1), 2);
}

TEST_F(DownControlThreadTest, WithoutTasksOnlyTheTotalIsReported) {
    m_control->PostThreadMessage(WM_REPORT_PROGRESS, 0, 0);
    ASSERT_TRUE(m_window.WaitFor(WM_GAME_PROGRESS));
    Settle();
    ASSERT_EQ(Of(WM_GAME_PROGRESS).size(), 1u);
    EXPECT_EQ(Of(WM_GAME_PROGRESS)[0].wParam, 0u);
    EXPECT_EQ(Of(WM_GAME_PROGRESS)[0].lParam, 0);
}

TEST_F(DownControlThreadTest, ProgressPacksPercentAndKilobytes) {
    StallAfter(51200);
    ASSERT_EQ(Add(7, Url(7)), 0);
    // Half of 102400 bytes; the report that first sees them all counts what arrived since the last.
    ASSERT_TRUE(WaitForProgress(7, [](LPARAM l) { return HighWord(l) == 50; }));
    std::optional<LPARAM> still = WaitForProgress(7, [](LPARAM) { return true; });
    EXPECT_EQ(still, static_cast<LPARAM>(MakeParam(50, 0)));

    Control(7, OP_PAUSE);
    ASSERT_TRUE(m_window.WaitFor(WM_DOWNLOAD_RESULT));
    m_window.Clear();
    m_control->PostThreadMessage(WM_REPORT_PROGRESS, 0, 0);
    ASSERT_TRUE(m_window.WaitFor(WM_GAME_PROGRESS));
    // Paused: missing from the report and from the total, but counted.
    ASSERT_EQ(Of(WM_GAME_PROGRESS).size(), 1u);
    EXPECT_EQ(Of(WM_GAME_PROGRESS)[0].wParam, MakeParam(0, 1));
    EXPECT_EQ(Of(WM_GAME_PROGRESS)[0].lParam, 0);

    RecordingSink pane;
    m_control->PostThreadMessage(WM_REPORT_PROGRESS_TO, pane.Handle().ToParam(), 0);
    ASSERT_TRUE(pane.WaitFor(WM_GAME_PROGRESS));
    Settle();
    ASSERT_EQ(pane.Messages().size(), 1u);
    EXPECT_EQ(pane.Messages()[0].wParam, MakeParam(7, 0));
    EXPECT_EQ(pane.Messages()[0].lParam, static_cast<LPARAM>(MakeParam(50, 0)));
}

TEST_F(DownControlThreadTest, TotalEntrySumsTheRunningTasks) {
    StallAfter(25600);
    WritePartial(8, kArchive.substr(0, 51200), kFileLastModified, 102400);
    ASSERT_EQ(Add(7, Url(7)), 0);
    ASSERT_EQ(Add(8, Url(8)), 0);
    // Game 8 resumed from 51200 + 25600 bytes: 75 percent.
    ASSERT_TRUE(WaitForProgress(7, [](LPARAM l) { return HighWord(l) == 25; }));
    ASSERT_TRUE(WaitForProgress(8, [](LPARAM l) { return HighWord(l) == 75; }));
    m_window.Clear();
    m_control->PostThreadMessage(WM_REPORT_PROGRESS, 0, 0);
    ASSERT_TRUE(m_window.WaitFor(WM_GAME_PROGRESS, 3));
    auto reports = Of(WM_GAME_PROGRESS);
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[1].wParam, MakeParam(8, 0));
    EXPECT_EQ(reports[1].lParam, static_cast<LPARAM>(MakeParam(75, 0)));
    EXPECT_EQ(reports[2].wParam, MakeParam(0, 2));
    EXPECT_EQ(reports[2].lParam, static_cast<LPARAM>(MakeParam((25600 + 76800) * 100 / 204800, 0)));
}

TEST_F(DownControlThreadTest, SpeedAfterAHoldIsTheSpeedOfTheLink) {
    // A link of 32 KB a second. While the download is held the server goes on filling the
    // connection's buffers, and all of that arrives at once when it continues.
    constexpr size_t kRate = 32 * 1024;
    const std::string archive = GameArchive(1 << 20);
    m_server.SetScript([&archive](const HttpRequest& request) {
        HttpReply reply = HttpReply::ForFile(request, archive);
        reply.bytesPerSecond = kRate;
        return reply;
    });
    ASSERT_EQ(Add(7, Url(7), "1m"), 0);
    ASSERT_TRUE(WaitForProgress(7, [](LPARAM l) { return HighWord(l) >= 2; }));
    Control(7, OP_PAUSE);
    ASSERT_TRUE(m_window.WaitFor(WM_DOWNLOAD_RESULT));
    // Held for as long as the link takes to bring eight seconds of it; the reports meanwhile,
    // the main window's and a pane's, see the hold.
    const size_t burstEnd = m_server.BodyBytesSent() + 8 * kRate;
    ASSERT_TRUE(m_server.WaitForBodyBytes(burstEnd));
    RecordingSink pane;
    m_control->PostThreadMessage(WM_REPORT_PROGRESS_TO, pane.Handle().ToParam(), 0);
    ASSERT_TRUE(pane.WaitFor(WM_GAME_PROGRESS));
    EXPECT_EQ(LowWord(pane.Messages()[0].lParam), 0u);
    Control(7, OP_RESUME);
    ASSERT_TRUE(m_window.WaitFor(WM_DOWNLOAD_RESULT, 2));

    // The first figure that holds the burst: what arrived since the figure before the hold, over
    // the time since then. Kept back for eight seconds, the burst alone would read 256 KB/s.
    const auto burstPercent = static_cast<unsigned>(burstEnd * 100 / archive.size());
    std::optional<LPARAM> figure = WaitForProgress(7, [&](LPARAM l) { return HighWord(l) >= burstPercent; });
    ASSERT_TRUE(figure);
    EXPECT_GT(LowWord(*figure), 0u);
    EXPECT_LE(LowWord(*figure), 3 * kRate / 1024) << "KB/s";
    Control(7, OP_REMOVE);
}

TEST_F(DownControlThreadTest, ResumedDownloadReportsItsBytesOnDiskWithoutSpeed) {
    StallAfter(0);
    WritePartial(7, kArchive.substr(0, 51200), kFileLastModified, 102400);
    ASSERT_EQ(Add(7, Url(7)), 0);
    ASSERT_TRUE(WaitForStatus(7, DL_TRANSFERRING));
    EXPECT_EQ(WaitForProgress(7, [](LPARAM) { return true; }), static_cast<LPARAM>(MakeParam(50, 0)));
}

// An archive that an earlier run left at 41 percent shows so while its task waits paused, and the
// download goes on from there. Bytes that would be fetched again show nothing.
TEST_F(DownControlThreadTest, QueuedPausedShowsWhatIsOnDiskFromTheStart) {
    const size_t part = BytesForPercent(kArchive.size(), 41);
    WritePartial(7, kArchive.substr(0, part), kFileLastModified, 102400);
    m_folder.Write("download/8.zip", kArchive.substr(0, part));              // no marker
    WritePartial(9, kArchive.substr(0, part), kFileLastModified, part - 1);  // longer than named
    WritePartial(10, kArchive.substr(0, part), "", 102400);                  // a version without a name
    for (int id : {7, 8, 9, 10}) ASSERT_EQ(Add(id, Url(id), "1k", 1), 0);
    RecordingSink pane;
    m_control->PostThreadMessage(WM_REPORT_PROGRESS_TO, pane.Handle().ToParam(), 0);
    ASSERT_TRUE(pane.WaitFor(WM_GAME_PROGRESS, 4));
    std::vector<std::pair<WPARAM, LPARAM>> reports;
    for (const Message& m : pane.Messages()) reports.emplace_back(m.wParam, m.lParam);
    EXPECT_EQ(reports, (std::vector<std::pair<WPARAM, LPARAM>>{
                           {MakeParam(7, 0), static_cast<LPARAM>(MakeParam(41, 0))},
                           {MakeParam(8, 0), 0},
                           {MakeParam(9, 0), 0},
                           {MakeParam(10, 0), 0},
                       }));

    StallAfter(0);
    Control(7, OP_RESUME);
    ASSERT_TRUE(WaitForStatus(7, DL_TRANSFERRING));
    const std::optional<LPARAM> first = WaitForProgress(7, [](LPARAM) { return true; });
    ASSERT_TRUE(first);
    EXPECT_EQ(HighWord(*first), 41u);
    ASSERT_TRUE(m_server.WaitForRequests(2));
    EXPECT_EQ(m_server.Requests()[1].Header("Range"), "bytes=" + std::to_string(part) + "-102400");
}

TEST_F(DownControlThreadTest, FreshDownloadWithNothingReceivedReportsZero) {
    StallAfter(0);
    ASSERT_EQ(Add(7, Url(7)), 0);
    ASSERT_TRUE(WaitForStatus(7, DL_TRANSFERRING));
    EXPECT_EQ(WaitForProgress(7, [](LPARAM) { return true; }), 0);
}

TEST_F(DownControlThreadTest, RemovalCountsBeforeItAnswers) {
    StallAfter(10000);
    ASSERT_EQ(Add(7, Url(7)), 0);
    ASSERT_TRUE(WaitForStatus(7, DL_TRANSFERRING));
    Control(7, OP_REMOVE, OP_FAILED);
    ASSERT_TRUE(m_window.WaitFor(WM_DOWNLOAD_RESULT));
    auto messages = m_window.Messages();
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[messages.size() - 2].message, WM_DOWNLOAD_COUNT);
    EXPECT_EQ(messages[messages.size() - 2].wParam, MakeParam(0, 0));
    EXPECT_EQ(messages.back().wParam, MakeParam(7, OP_REMOVE));
    EXPECT_EQ(messages.back().lParam, OP_FAILED);
    EXPECT_EQ(Statuses(7), (std::vector<unsigned>{DL_STARTED, DL_TRANSFERRING}));
}

TEST_F(DownControlThreadTest, UnknownGamesAreIgnoredAndUnknownOperationsAnswered) {
    ASSERT_EQ(Add(7, Url(7), "1k", 1), 0);
    Control(99, OP_PAUSE);
    Control(7, 3);
    ASSERT_TRUE(m_window.WaitFor(WM_DOWNLOAD_RESULT));
    Settle();
    auto results = Of(WM_DOWNLOAD_RESULT);
    ASSERT_EQ(results.size(), 2u);  // game 7 and the settling request
    EXPECT_EQ(results[0].wParam, MakeParam(7, 3));
    EXPECT_EQ(Statuses(7), std::vector<unsigned>{DL_PAUSE});
}

TEST_F(DownControlThreadTest, StopAllEndsEveryWorkerSilentlyAndKeepsTheArchives) {
    // 10 percent: a report of it shows that every byte before the stall has arrived.
    StallAfter(10240);
    ASSERT_EQ(Add(7, Url(7)), 0);
    ASSERT_EQ(Add(8, Url(8), "1k", 1), 0);
    ASSERT_TRUE(WaitForProgress(7, [](LPARAM l) { return HighWord(l) == 10; }));
    const size_t posted = m_window.Messages().size();
    m_control->StopAll();
    EXPECT_EQ(m_window.Messages().size(), posted);
    EXPECT_EQ(Archive(7), kArchive.substr(0, 10240));
    m_tables.m_pSetInfo->maxnum = 1;
    EXPECT_EQ(Add(9, Url(9), "1k", 1), 0);  // the table is empty again
}

// At a quit, StopAll gives what every worker that ended by itself said, whether anyone read it
// or not: game 1 was unpacking when it was asked, and its unpacking is let finish; game 2 failed
// before; game 3 was still arriving and game 4 waited paused, so they have said nothing. Game 1's
// archive is small on the wire and large to unpack, so it arrives at once and is still being
// unpacked when the quit comes; the quit's grace here lasts as long as that unpacking takes.
TEST_F(DownControlThreadTest, StopAllGivesTheLastWordOfEveryWorkerThatEnded) {
    const std::string level(24 << 20, 'L');
    const std::string large = [&] {
        TempFolder made;
        ZipWriter()
            .Add("index.dat", "[config]\nfile=run.sh\n")
            .Add("data/level.bin", level)
            .Write(made.Path() / "1.zip");
        return made.Read("1.zip");
    }();
    m_server.SetScript([&](const HttpRequest& request) {
        if (request.target.ends_with("/1.zip")) return HttpReply::ForFile(request, large);
        if (request.target.ends_with("/2.zip")) return HttpReply::Status(404, "Not Found");
        HttpReply reply = HttpReply::ForFile(request, kArchive);
        reply.stallAfter = 10240;
        return reply;
    });
    ASSERT_EQ(Add(2, Url(2)), 0);
    ASSERT_TRUE(WaitForStatus(2, DL_BAD_LENGTH));
    ASSERT_EQ(Add(3, Url(3)), 0);
    ASSERT_TRUE(WaitForProgress(3, [](LPARAM l) { return HighWord(l) == 10; }));
    ASSERT_EQ(Add(4, Url(4), "1k", 1), 0);
    ASSERT_EQ(Add(1, Url(1), "24M"), 0);
    // The archive is whole on disk, and the worker has not yet said that it is unpacked.
    ASSERT_TRUE(Eventually::Holds([&] {
        std::error_code error;
        return std::filesystem::file_size(ArchivePath(1), error) == large.size();
    }));
    const std::map<int, DownloadStatus> lastWords =
        m_control->StopAll(std::chrono::steady_clock::now() + Eventually::kHangGuard);
    EXPECT_EQ(lastWords, (std::map<int, DownloadStatus>{{1, DL_COMPLETE}, {2, DL_BAD_LENGTH}}));
    EXPECT_TRUE(m_folder.Read("game/1/data/level.bin") == level);
    EXPECT_EQ(Archive(3), kArchive.substr(0, 10240));
}

TEST_F(DownControlThreadTest, ExitWithStalledTransfersStopsThemAll) {
    // Eight transfers whose server went quiet after their first bytes, and two waiting paused.
    const int kStalled = 8;
    m_tables.m_pSetInfo->maxnum = kStalled + 2;
    StallAfter(10240);
    for (int id = 1; id <= kStalled; ++id) ASSERT_EQ(Add(id, Url(id)), 0);
    for (int id = 1; id <= kStalled; ++id)
        ASSERT_TRUE(WaitForProgress(id, [](LPARAM l) { return HighWord(l) == 10; })) << id;
    ASSERT_EQ(Add(20, Url(20), "1k", 1), 0);
    ASSERT_EQ(Add(21, Url(21), "1k", 1), 0);
    Control(21, OP_PAUSE);
    ASSERT_TRUE(m_window.WaitFor(WM_DOWNLOAD_RESULT));
    const size_t posted = m_window.Messages().size();
    m_control->StopAll();
    EXPECT_EQ(m_window.Messages().size(), posted);
    for (int id = 1; id <= kStalled; ++id) EXPECT_EQ(Archive(id), kArchive.substr(0, 10240)) << id;
    m_tables.m_pSetInfo->maxnum = 1;
    EXPECT_EQ(Add(9, Url(9), "1k", 1), 0);  // the table is empty again
}

}  // namespace
