/*
 * Gives each download test a temporary program folder with download and game subfolders, tables
 * pointing at it, a recording main window and a started control thread. Helpers address a game's
 * archive as download/<id>.zip and post add and control requests to the thread. They read recorded
 * WM_DOWNLOAD_STATUS and WM_GAME_PROGRESS messages back, picking out a game by the id in the high
 * word of wParam. The waiting helpers poll the recorded messages against a deadline that only
 * guards against a hang.
 */
#include "DownloadFixture.h"

#include <algorithm>
#include <thread>

#include "ZipWriter.h"
#include "client/core/DownloadMessages.h"
#include "net/DownloadMarker.h"

namespace {

// WaitForEnd stops at these four statuses; any other, such as DL_STARTED or DL_TRANSFERRING, keeps
// it waiting.
bool IsEnd(unsigned status) {
    return status == DL_NO_HEADERS || status == DL_BAD_LENGTH || status == DL_INCOMPLETE ||
           status == DL_COMPLETE;
}

}  // namespace

// The folders and tables are set up before the thread is built, because it is given the tables and
// started at once.
DownloadFixture::DownloadFixture() {
    std::filesystem::create_directories(m_folder.Path() / "download");
    std::filesystem::create_directories(m_folder.Path() / "game");
    m_tables.m_pSetInfo = std::make_unique<SetInfo>();
    m_tables.m_strProgramFolder = m_folder.WideFolder();
    m_control = std::make_unique<DownControlThread>(m_window.Handle(), m_tables);
    m_control->Start();
}

// The control thread is reset in the body, so it ends before the window, tables and folder it uses
// are destroyed.
DownloadFixture::~DownloadFixture() {
    m_control.reset();
}

std::string DownloadFixture::GameArchive(size_t dataBytes, std::uint32_t seed) {
    return GameArchiveBytes(dataBytes, seed);
}

// Rounds up: a total of 250 at 33 percent gives (8250 + 99) / 100 = 83, where 82.5 bytes would not
// yet show 33.
size_t DownloadFixture::BytesForPercent(size_t total, int percent) {
    return (total * static_cast<size_t>(percent) + 99) / 100;
}

// Assigning the new thread destroys the one made by the constructor, after the new one has been
// built.
void DownloadFixture::UseLimits(const TransferLimits& limits) {
    m_control = std::make_unique<DownControlThread>(m_window.Handle(), m_tables, limits);
    m_control->Start();
}

std::filesystem::path DownloadFixture::ArchivePath(int id) const {
    return m_folder.Path() / "download" / (std::to_string(id) + ".zip");
}

std::filesystem::path DownloadFixture::MarkerPath(int id) const {
    // The global MarkerPath is named explicitly, because an unqualified call here would find this
    // member.
    return ::MarkerPath(ArchivePath(id).string());
}

void DownloadFixture::WritePartial(int id, const std::string& bytes, const std::string& validator,
                                   std::int64_t size) {
    m_folder.Write("download/" + std::to_string(id) + ".zip", bytes);
    // A failed assert returns only from this helper; the calling test goes on running.
    ASSERT_TRUE(WriteVersionMarker(MarkerPath(id).string(), validator, size));
}

std::filesystem::path DownloadFixture::GameFolder(int id) const {
    return m_folder.Path() / "game" / std::to_string(id);
}

int DownloadFixture::Add(int id, const std::string& url, const std::string& sizeText, int startPaused) {
    return m_control->AddDownload(id, ArchivePath(id).string(), url, sizeText, startPaused);
}

// The game id goes in the high word and the operation in the low word, as the status and progress
// readers expect.
void DownloadFixture::Control(int id, unsigned operation, LPARAM lParam) {
    m_control->PostThreadMessage(WM_DOWNLOAD_CONTROL, MakeParam(id, operation), lParam);
}

std::vector<unsigned> DownloadFixture::Statuses(int id) const {
    std::vector<unsigned> statuses;
    for (const Message& m : m_window.MessagesOf(WM_DOWNLOAD_STATUS))
        if (HighWord(m.wParam) == static_cast<unsigned>(id)) statuses.push_back(LowWord(m.wParam));
    return statuses;
}

LPARAM DownloadFixture::LastStatusParam(int id) const {
    // -1 stands for no status message for this game.
    LPARAM lParam = -1;
    for (const Message& m : m_window.MessagesOf(WM_DOWNLOAD_STATUS))
        if (HighWord(m.wParam) == static_cast<unsigned>(id)) lParam = m.lParam;
    return lParam;
}

bool DownloadFixture::WaitForStatus(int id, unsigned status) {
    return m_window.WaitUntil(
        [&](const std::vector<Message>& messages) {
            return std::any_of(messages.begin(), messages.end(), [&](const Message& m) {
                return m.message == WM_DOWNLOAD_STATUS && m.wParam == MakeParam(id, status);
            });
        },
        std::chrono::seconds(30));
}

bool DownloadFixture::WaitForEnd(int id) {
    return m_window.WaitUntil(
        [&](const std::vector<Message>& messages) {
            return std::any_of(messages.begin(), messages.end(), [&](const Message& m) {
                return m.message == WM_DOWNLOAD_STATUS && HighWord(m.wParam) == static_cast<unsigned>(id) &&
                       IsEnd(LowWord(m.wParam));
            });
        },
        std::chrono::seconds(30));
}

// A progress entry whose high word is 0 is the total that closes a report, so counting totals
// shows when a new report has fully arrived.
std::optional<LPARAM> DownloadFixture::WaitForProgress(int id, const std::function<bool(LPARAM)>& predicate) {
    auto totals = [](const std::vector<Message>& messages) {
        return std::count_if(messages.begin(), messages.end(), [](const Message& m) {
            return m.message == WM_GAME_PROGRESS && HighWord(m.wParam) == 0;
        });
    };
    // Reports are asked for until one shows the entry; the deadline only guards against a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        // The message count is taken before asking, so only entries of the new report are tested
        // against the predicate.
        const size_t seen = m_window.Messages().size();
        const auto reports = totals(m_window.Messages());
        m_control->PostThreadMessage(WM_REPORT_PROGRESS, 0, 0);
        // The total entry closes every report.
        if (!m_window.WaitUntil(
                [&](const std::vector<Message>& messages) { return totals(messages) > reports; }))
            return std::nullopt;
        std::vector<Message> messages = m_window.Messages();
        for (size_t i = seen; i < messages.size(); ++i)
            if (messages[i].message == WM_GAME_PROGRESS &&
                HighWord(messages[i].wParam) == static_cast<unsigned>(id) && predicate(messages[i].lParam))
                return messages[i].lParam;
        // A short pause between rounds keeps the polling from flooding the control thread with
        // report requests.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
}

std::string DownloadFixture::Archive(int id) const {
    return m_folder.Read("download/" + std::to_string(id) + ".zip");
}
