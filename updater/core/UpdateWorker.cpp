/*
 * Drives one update from the list to the commit. LoadUpdateList builds the item table, ordered by
 * list position, and the size total. UpdateWorkerProc then begins the journal, makes the folders,
 * reserves the temp names, queues one pool task per item, waits until the pool is gone, and
 * commits only when every item is done. Cancel and CommitFiles both move one atomic state away
 * from Downloading, so only one of them can win. The journal's Finish runs at the end of every run
 * and keeps or undoes whatever was done.
 */
#include "UpdateWorker.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <set>
#include <thread>

#include <curl/curl.h>

#include "AsciiCase.h"
#include "CThreadPool.h"
#include "UpdateListEntry.h"
#include "UpdateMessages.h"
#include "platform/Files.h"
#include "platform/XmlDocument.h"

namespace {
// How often WaitForDownloads looks at the pool's queue.
constexpr auto kQueuePollInterval = std::chrono::milliseconds(500);
}  // namespace

// m_strFolder is declared before m_journal, so it is already set when the journal's path is made
// from it.
UpdateWorker::UpdateWorker(std::wstring folder)
    : m_strFolder(std::move(folder)), m_journal(Files::FromWide(m_strFolder)) {
    // Once, before any pool thread makes an easy handle.
    curl_global_init(CURL_GLOBAL_ALL);
    m_pPool = std::make_unique<CThreadPool>();
}

UpdateWorker::~UpdateWorker() = default;

bool UpdateWorker::LoadUpdateList(const std::filesystem::path& listFile) {
    XmlDocument document;
    if (!document.Load(listFile) || !document.FindElem(L"root")) return false;
    // Built apart from m_items so that a refused entry leaves the earlier table and total as they
    // were.
    std::map<int, UpdateFileItem> items;
    std::int64_t total = 0;
    std::set<std::wstring> targets;
    for (int position = 0; document.FindChildElem(L"File"); ++position) {
        UpdateListEntry entry = UpdateListEntry::Read(document);
        // One bad entry refuses the whole list.
        if (entry.save.empty() || entry.md5.empty() || !entry.NormalisePaths(targets)) return false;
        UpdateFileItem item(entry.url, entry.save, WindowHandle(), m_strFolder, entry.name, entry.md5);
        // Compared with the program file names without regard to ASCII letter case.
        item.m_bProgramFile = IsProgramFile(entry.save);
        items.insert_or_assign(position, std::move(item));
        // Sizes are clamped, and the sum stops at the largest figure rather than wrapping.
        total = entry.size > std::numeric_limits<std::int64_t>::max() - total
                    ? std::numeric_limits<std::int64_t>::max()
                    : total + entry.size;
    }
    m_items = std::move(items);
    m_nTotalSize = total;
    m_bListLoaded = true;
    return true;
}

bool UpdateWorker::IsProgramFile(const std::wstring& save) const {
    return std::any_of(m_programFiles.begin(), m_programFiles.end(),
                       [&](const std::wstring& name) { return LowerAscii(name) == LowerAscii(save); });
}

void UpdateWorker::UpdateWorkerProc() {
    // A list that could not be read or names nothing is no complete update.
    const bool started = m_bListLoaded && !m_items.empty() && m_journal.Begin();
    // When PrepareFiles fails nothing is queued, no item becomes done, and CommitFiles returns
    // false.
    if (started && PrepareFiles()) QueueDownloads();
    // Runs even when nothing was queued, because it is also what ends the pool.
    WaitForDownloads();
    bool complete = started && CommitFiles();
    // What cannot be undone now stays in the journal for the next run.
    m_journal.Finish();
    if (!m_hNotifyWnd.IsNull()) PostMessage(m_hNotifyWnd, WM_UPDATE_FINISHED, complete ? 1 : 0, 0);
}

bool UpdateWorker::Cancel() {
    // Only Downloading can become Cancelled. A second cancel reports success, and a cancel during
    // the commit reports false.
    State expected = State::Downloading;
    if (!m_state.compare_exchange_strong(expected, State::Cancelled)) return expected == State::Cancelled;
    // Each item reads this flag through m_pCancelled to end its transfer early.
    m_bCancelled = true;
    return true;
}

bool UpdateWorker::PrepareFiles() {
    for (auto& [position, item] : m_items) {
        if (!item.CreateTargetFolder(m_journal)) return false;
        std::optional<std::wstring> temp = m_journal.ReserveTempName(item.m_strSave);
        if (!temp) return false;
        item.m_strTempName = *temp;
    }
    return true;
}

void UpdateWorker::QueueDownloads() {
    for (auto& [position, item] : m_items) {
        item.m_hNotifyWnd = m_hNotifyWnd;
        item.m_pCancelled = &m_bCancelled;
        // The item's address goes through as an integer; std::map nodes do not move, so it stays
        // valid while the task runs.
        m_pPool->AddTask(&UpdateWorker::DownloadTaskProc, 0, reinterpret_cast<std::uintptr_t>(&item));
    }
}

void UpdateWorker::WaitForDownloads() {
    while (m_pPool->GetTaskCount() > 0) std::this_thread::sleep_for(kQueuePollInterval);
    // Returns once every task taken from the queue has returned; no pool thread is left.
    m_pPool.reset();
}

bool UpdateWorker::CommitFiles() {
    // Checked before the state changes, so a failed download leaves the state at Downloading.
    for (const auto& [position, item] : m_items)
        if (!item.m_bDone) return false;
    State expected = State::Downloading;
    // Fails when a cancel has already won.
    if (!m_state.compare_exchange_strong(expected, State::Committing)) return false;
    for (auto& [position, item] : m_items) {
        // A target with no old file gets no backup name, and its record keeps an empty backup.
        if (!item.HasOldFile()) continue;
        std::optional<std::wstring> backup = m_journal.ReserveBackupName(item.m_strSave);
        if (!backup) return false;
        item.m_strBackupName = *backup;
    }
    if (!m_journal.BeginCommit()) return false;
    // A failed step leaves the rest: the journal puts every file touched so far back.
    for (auto& [position, item] : m_items)
        if (!item.ReplaceFile()) return false;
    return m_journal.MarkDone();
}

void UpdateWorker::DownloadTaskProc(std::uintptr_t, std::uintptr_t param2, int) {
    auto* item = reinterpret_cast<UpdateFileItem*>(param2);
    // Without a window to report to, nothing is downloaded and the item stays not done.
    if (item->m_hNotifyWnd.IsNull()) return;
    CURL* curl = curl_easy_init();
    if (!curl) return;
    item->Download(curl);
    curl_easy_cleanup(curl);
}
