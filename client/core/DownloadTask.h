#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <curl/curl.h>

#include "client/core/DownloadMessages.h"
#include "client/core/SpeedFigure.h"
#include "net/StallWatch.h"
#include "net/TransferLimits.h"
#include "platform/WindowHandle.h"

// One game's download: the archive's path and URL, the transfer handle, the byte counts the
// progress reports read, and the worker thread that fetches, checks and unpacks the archive.
// Owned by the download control thread, which calls everything here under its task lock; the
// worker touches only its own task and never takes that lock. Pausing, continuing and
// stopping are requests the worker applies on its own thread.
class DownloadTask {
  public:
    // The program folder ("/"-separated, ending in "/") holds the "game" folder it unpacks into.
    DownloadTask(std::wstring programFolder, TransferLimits limits);
    // Stops the worker and waits for it.
    ~DownloadTask();
    DownloadTask(const DownloadTask&) = delete;
    DownloadTask& operator=(const DownloadTask&) = delete;

    // A task started paused posts DL_PAUSE and waits without a worker. The archive path is
    // narrow GBK, the URL narrow. Returns 0.
    int Start(WindowHandle notifyWindow, int gameId, std::string archivePath, std::string url,
              int startPaused, std::int64_t expectedTotal, std::int64_t initialDone);
    // Starts the worker of a task queued paused, or lets a held transfer continue. A worker that
    // has ended is not started again.
    void Resume();
    // Asks the worker to end without reporting, and returns at once.
    void RequestStop();
    // Waits until the worker has ended, or until the time given; true when it has ended.
    bool WaitForWorker(std::chrono::steady_clock::time_point until);
    // Cuts an unpacking (or the test of an archive) under way short at once; the archive stays.
    void Cut();
    // Asks the worker to end without reporting, cuts an unpacking under way, and waits until the
    // worker has ended.
    void Stop();
    // The worker's last word when it ended by itself: DL_COMPLETE or a failure. Nothing while
    // it runs, or when it was stopped before it could tell.
    std::optional<DownloadStatus> FinalStatus() const;

    bool IsPaused() const { return m_paused.load() != 0; }
    // A running worker holds or continues its transfer on its own thread.
    void SetPaused(bool paused);

    std::int64_t Total() const { return m_total.load(); }
    std::int64_t Done() const { return m_done.load(); }
    // Kilobytes a second received since the last figure taken; see SpeedFigure.
    std::int64_t TakeSpeed();

  private:
    friend void DownloadThreadProc(DownloadTask* task);
    friend size_t WriteToTaskFile(char* data, size_t size, size_t count, void* task);
    friend size_t CollectAnswerHeader(char* data, size_t size, size_t count, void* task);
    friend int PollTaskRequests(void* task, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    // The paused flag is cleared first: the worker starts unheld.
    void StartWorker();
    void Post(unsigned status, LPARAM lParam = 0) const;
    // Keeps the worker's last word, which a quit reads, and posts it unless a stop was asked; a
    // DL_INCOMPLETE carries why.
    void End(DownloadStatus status, DownloadFailure failure = DF_FAILED);
    bool StopRequested() const { return m_stopRequested.load(); }
    // Wakes a worker waiting on its transfer or on a hold, so that it sees a new request at once.
    void Wake();

    // The worker's steps.
    void RunWorker();
    std::string HeadRequest();
    // Performs the request set on the handle until it ends or a stop is requested.
    void Perform();
    // Waits while the paused flag is set; false when a stop was requested meanwhile.
    bool WaitWhilePaused();
    // Opens the archive for appending and keeps `have` bytes of it, when they come from the
    // version the server still has, or none. The marker beside it names that version.
    std::int64_t OpenArchive(std::int64_t have);
    // One ranged GET from the end of the file on disk.
    void TransferFrom(std::int64_t have);
    // The verdict on the ranged answer, taken before its first byte is kept.
    bool AcceptAnswer();
    // Keeps the validator of the version being fetched beside the archive (none: forgotten).
    void WriteMarker() const;
    // Unpacks an archive of the remote size and reports it complete once its files are in the
    // game folder. One that cannot go in (no room, or a folder of the game in the way, which is
    // kept in FoldersInTheWay) is kept and reported failed with why; a broken one is deleted with
    // its marker and reported failed too.
    void Finish();

    WindowHandle m_hNotifyWnd;
    int m_nGameId = 0;
    CURL* m_pCurl = nullptr;
    CURLM* m_pMulti = nullptr;  // drives the transfer, so that a request can wake it at once
    std::FILE* m_pFile = nullptr;
    std::atomic<std::int64_t> m_total{0};
    std::atomic<std::int64_t> m_done{0};
    SpeedFigure m_speed;
    std::string m_strArchivePath;
    std::string m_strUrl;
    std::wstring m_strProgramFolder;
    TransferLimits m_limits;
    std::atomic<int> m_paused{0};
    std::atomic<bool> m_pauseAsked{false};  // a pause came since the worker last looked
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_cutRequested{false};  // an unpacking under way ends too
    std::atomic<int> m_finalStatus{-1};
    // With m_requestChanged: a worker waiting on a hold sees requests, and a stop sees the
    // worker end.
    std::mutex m_requestLock;
    std::condition_variable m_requestChanged;
    bool m_workerEnded = false;
    std::thread m_worker;

    // Worker-only state of the download.
    std::filesystem::path m_archive;
    std::string m_markerPath;
    std::string m_validator;    // of the version being fetched; empty when the server names none
    std::int64_t m_remote = 0;  // the archive's size, as the header request gave it
    std::int64_t m_rangeStart = 0;
    std::string m_answerHeaders;
    enum class Answer { Undecided, Kept, Refused } m_answer = Answer::Undecided;
    DownloadFailure m_writeFailure = DF_FAILED;  // why the archive could not be written: room or not
    bool m_holdAllowed = false;  // only the body transfer is ever held
    bool m_held = false;
    StallWatch m_stall;  // of the request under way
};

// What an earlier attempt left of a game's archive that a continued download goes on from: its
// bytes, and the size of the version they belong to as the marker beside them names it. Nothing
// ({0, 0}) when the worker would not keep them.
struct KeptArchive {
    std::int64_t bytes = 0;
    std::int64_t size = 0;
};
KeptArchive KeptArchiveOf(const std::string& archivePath);

// The worker: header request, ranged GET appended to the archive, size and integrity checks,
// unpacking.
void DownloadThreadProc(DownloadTask* task);
// libcurl write callback of the transfer: keeps the bytes of an accepted answer.
size_t WriteToTaskFile(char* data, size_t size, size_t count, void* task);
// libcurl header callback of the transfer: keeps the headers of the last answer.
size_t CollectAnswerHeader(char* data, size_t size, size_t count, void* task);
// libcurl progress callback: applies the stop, pause and continue requests, and ends a stalled
// transfer.
int PollTaskRequests(void* task, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
