#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "UpdateFileItem.h"
#include "UpdateJournal.h"
#include "platform/WindowHandle.h"

class CThreadPool;

// Downloads every file of the filtered update list on a thread pool, then puts them all in
// place or none: a failed download or a failed step of the commit leaves every old file.
// Its journal lets the next run do the same for a run that was ended part-way.
class UpdateWorker {
  public:
    // folder: the program folder, without a trailing "/".
    explicit UpdateWorker(std::wstring folder);
    ~UpdateWorker();
    UpdateWorker(const UpdateWorker&) = delete;
    UpdateWorker& operator=(const UpdateWorker&) = delete;

    // Reads the filtered list; false (and the table unchanged) when it is missing, broken or
    // names a path that is refused.
    bool LoadUpdateList(const std::filesystem::path& listFile);

    // The worker thread's body: downloads, commits or undoes the update, removes its working
    // files, and posts WM_UPDATE_FINISHED to m_hNotifyWnd.
    void UpdateWorkerProc();

    // Stops the update unless the commit has begun; the check and the commit's start are
    // one step, so either the cancel wins and nothing is replaced, or the commit runs whole.
    bool Cancel();
    bool IsCommitting() const { return m_state.load() == State::Committing; }

    std::int64_t m_nTotalSize = 0;
    WindowHandle m_hNotifyWnd;
    const std::wstring m_strFolder;
    // Files of the program folder's top level that must be executable (compared without
    // regard to letter case); set before the list is read.
    std::vector<std::wstring> m_programFiles;

  private:
    enum class State { Downloading, Cancelled, Committing };

    bool IsProgramFile(const std::wstring& save) const;
    // Makes the targets' folders and reserves the downloads' names; false when one cannot be had.
    bool PrepareFiles();
    void QueueDownloads();
    void WaitForDownloads();
    bool CommitFiles();
    static void DownloadTaskProc(std::uintptr_t param1, std::uintptr_t param2, int slot);

    std::unique_ptr<CThreadPool> m_pPool;
    std::map<int, UpdateFileItem> m_items;
    bool m_bListLoaded = false;
    std::atomic<State> m_state{State::Downloading};
    std::atomic<bool> m_bCancelled{false};
    UpdateJournal m_journal;
};
