/*
 * Keeps one download task per game id, all under one lock, and answers the window's messages.
 * Control messages resume, pause or remove a task and echo the result. Progress messages post each
 * task's percent and speed plus a summary. Adding a task checks the count limit and the disk room
 * against the catalogue's size text, which ParseSizeText reads. StopAll winds every task down and
 * returns the last status of those that had one.
 */
#include "DownControlThread.h"

#include <charconv>
#include <cwctype>

#include "client/core/ClientTables.h"
#include "client/core/DownloadMessages.h"
#include "client/core/DownloadTask.h"
#include "platform/DiskSpace.h"
#include "platform/Files.h"
#include "platform/TextCodec.h"

namespace {

// The first of "k", "m", "g" found anywhere decides the unit; the number before it is read
// at single precision.
struct SizeUnit {
    wchar_t letter;
    double factor;
};
constexpr SizeUnit kUnits[] = {{L'k', 1024.0}, {L'm', 1024.0 * 1024}, {L'g', 1024.0 * 1024 * 1024}};

// Nothing readable, or a number beyond what a float holds (a 45-digit text, "0.000...01"), is 0.
float LeadingDecimal(std::wstring_view text) {
    // Only digits and the first point are kept: "12.5.3 mb" reads as 12.5. Text that starts with a
    // letter leaves an empty number, which reads as 0.
    size_t at = 0;
    while (at < text.size() && std::iswspace(text[at])) ++at;
    std::string number;
    bool point = false;
    for (; at < text.size(); ++at) {
        wchar_t c = text[at];
        if (c >= L'0' && c <= L'9') {
            number += static_cast<char>(c);
        } else if (c == L'.' && !point) {
            number += '.';
            point = true;
        } else {
            break;
        }
    }
    float value = 0.0f;
    // from_chars fails on an empty or bare "." number and on out-of-range values, and each of
    // these gives 0.
    return std::from_chars(number.data(), number.data() + number.size(), value).ec == std::errc() ? value
                                                                                                  : 0.0f;
}

std::int64_t Percent(std::int64_t done, std::int64_t total) {
    // Callers pass only 0 < done <= total, so the division never sees zero; 50 of 200 gives 25.
    return done * 100 / total;
}

}  // namespace

double ParseSizeText(const std::string& sizeText) {
    std::wstring text = TextCodec::GbkToWide(sizeText);
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    const size_t first = text.find_first_not_of(L" \t\r\n");
    text =
        first == std::wstring::npos ? L"" : text.substr(first, text.find_last_not_of(L" \t\r\n") - first + 1);
    // Units are tried in list order, not by position. "1.5 mb" finds no k, finds m at 4, and gives
    // 1.5 * 1048576 = 1572864 bytes. Text with no unit gives 0.
    for (const SizeUnit& unit : kUnits) {
        size_t at = text.find(unit.letter);
        if (at != std::wstring::npos)
            return static_cast<double>(LeadingDecimal(text.substr(0, at))) * unit.factor;
    }
    return 0.0;
}

DownControlThread::DownControlThread(WindowHandle notifyWindow, const ClientTables& tables,
                                     TransferLimits limits)
    : m_hNotifyWnd(notifyWindow), m_tables(tables), m_limits(limits) {
    OnMessage(WM_DOWNLOAD_CONTROL, [this](WPARAM w, LPARAM l) { OnDownloadControl(w, l); });
    OnMessage(WM_REPORT_PROGRESS, [this](WPARAM w, LPARAM l) { OnReportProgress(w, l); });
    OnMessage(WM_REPORT_PROGRESS_TO, [this](WPARAM w, LPARAM l) { OnReportProgressTo(w, l); });
}

DownControlThread::~DownControlThread() {
    Stop();
    StopAll();
}

int DownControlThread::AddDownload(int gameId, const std::string& archivePath, const std::string& url,
                                   const std::string& sizeText, int startPaused) {
    std::lock_guard lock(m_taskLock);
    // A game already queued is resumed rather than added again, and neither the limit nor the room
    // is checked for it.
    if (auto found = m_taskMap.find(gameId); found != m_taskMap.end()) {
        found->second->Resume();
        return kAdded;
    }
    if (static_cast<int>(m_taskMap.size()) >= m_tables.m_pSetInfo->maxnum) return kLimitReached;
    const double bytes = ParseSizeText(sizeText);
    if (!HasFreeSpace(bytes)) return kNoSpace;
    // An archive left part way shows its progress from the start, also while its task waits paused.
    const KeptArchive kept = KeptArchiveOf(archivePath);
    // The size of a kept part-way archive wins over the catalogue's size text.
    const std::int64_t total = kept.size > 0 ? kept.size : static_cast<std::int64_t>(bytes);
    auto task = std::make_unique<DownloadTask>(m_tables.m_strProgramFolder, m_limits);
    task->Start(m_hNotifyWnd, gameId, archivePath, url, startPaused, total, kept.bytes);
    m_taskMap.emplace(gameId, std::move(task));
    PostCount();
    return kAdded;
}

std::map<int, DownloadStatus> DownControlThread::StopAll(std::chrono::steady_clock::time_point finishUntil) {
    std::lock_guard lock(m_taskLock);
    // Every step is taken for all workers before the next, so that they wind down together
    // rather than one after another: the unpackings share one grace and are cut in one go.
    for (auto& [id, task] : m_taskMap) task->RequestStop();
    for (auto& [id, task] : m_taskMap) task->WaitForWorker(finishUntil);
    for (auto& [id, task] : m_taskMap) task->Cut();
    std::map<int, DownloadStatus> lastWords;
    for (auto& [id, task] : m_taskMap) {
        task->Stop();
        // Only tasks that report a final status appear in the returned map.
        if (const std::optional<DownloadStatus> status = task->FinalStatus()) lastWords.emplace(id, *status);
    }
    m_taskMap.clear();
    return lastWords;
}

bool DownControlThread::HasFreeSpace(double bytes) const {
    // Counts the totals of all tasks held, paused or not, against the program folder's free space.
    // Free space that cannot be read counts as too little.
    double need = bytes;
    for (const auto& [id, task] : m_taskMap) need += static_cast<double>(task->Total());
    std::optional<std::uint64_t> free = DiskSpace::FreeBytes(Files::FromWide(m_tables.m_strProgramFolder));
    return free && static_cast<double>(*free) >= need;
}

void DownControlThread::OnDownloadControl(WPARAM wParam, LPARAM lParam) {
    std::lock_guard lock(m_taskLock);
    // The game id rides in the high word of wParam and the operation in the low word.
    const int id = static_cast<int>(HighWord(wParam));
    const unsigned operation = LowWord(wParam);
    auto found = m_taskMap.find(id);
    // An unknown id gets no result message at all.
    if (found == m_taskMap.end()) return;
    DownloadTask& task = *found->second;
    switch (operation) {
        case OP_RESUME:
            task.Resume();
            break;
        case OP_PAUSE:
            task.SetPaused(true);
            break;
        case OP_REMOVE:
            task.Stop();
            m_taskMap.erase(found);
            PostCount();
            break;
        default:
            break;
    }
    // Every known id gets the result, unknown operations included, with lParam passed through.
    PostMessage(m_hNotifyWnd, WM_DOWNLOAD_RESULT, MakeParam(id, operation), lParam);
}

void DownControlThread::OnReportProgress(WPARAM, LPARAM) {
    std::lock_guard lock(m_taskLock);
    std::int64_t allTotal = 0, allDone = 0, allSpeed = 0;
    for (const auto& [id, task] : m_taskMap) {
        const std::int64_t total = task->Total(), done = task->Done();
        // A held task keeps its last figure, so that the burst it gets when it continues is
        // spread over the hold.
        if (task->IsPaused()) continue;
        // Tasks not yet started, or past their total, post 0 and stay out of the summary.
        if (0 < done && done <= total) {
            const std::int64_t speed = task->TakeSpeed();
            PostMessage(m_hNotifyWnd, WM_GAME_PROGRESS, MakeParam(id, 0),
                        ProgressParam(Percent(done, total), speed));
            allTotal += total;
            allDone += done;
            allSpeed += speed;
        } else {
            PostMessage(m_hNotifyWnd, WM_GAME_PROGRESS, MakeParam(id, 0), 0);
        }
    }
    const LPARAM all = allTotal > 0 ? ProgressParam(Percent(allDone, allTotal), allSpeed) : 0;
    // The summary goes under id 0 with the task count, paused tasks included. Its value is 0 when
    // nothing was counted.
    PostMessage(m_hNotifyWnd, WM_GAME_PROGRESS, MakeParam(0, static_cast<unsigned>(m_taskMap.size())), all);
}

void DownControlThread::OnReportProgressTo(WPARAM wParam, LPARAM) {
    std::lock_guard lock(m_taskLock);
    const WindowHandle window = WindowHandle::FromParam(wParam);
    for (const auto& [id, task] : m_taskMap) {
        const std::int64_t total = task->Total(), done = task->Done();
        // A whole archive shows as whole, also while its task waits paused to be unpacked.
        if (0 < done && done <= total) {
            // Unlike the summary report, a paused task posts here too, with speed 0. TakeSpeed is
            // not called for it, so its held figure stays.
            const std::int64_t speed = task->IsPaused() ? 0 : task->TakeSpeed();
            PostMessage(window, WM_GAME_PROGRESS, MakeParam(id, 0),
                        ProgressParam(Percent(done, total), speed));
        } else {
            PostMessage(window, WM_GAME_PROGRESS, MakeParam(id, 0), 0);
        }
    }
}

void DownControlThread::PostCount() const {
    // Sent after each add and each removal, so the window's count follows the map.
    PostMessage(m_hNotifyWnd, WM_DOWNLOAD_COUNT, MakeParam(static_cast<unsigned>(m_taskMap.size()), 0), 0);
}
