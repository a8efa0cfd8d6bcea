#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

#include <curl/curl.h>

#include "platform/WindowHandle.h"

// One game's download: the archive's path and URL, the transfer handle, the byte counts the
// progress reports read, and the worker thread that fetches, checks and unpacks the archive.
// Owned by the download control thread, which calls everything here under its task lock; the
// worker touches only its own task and never takes that lock. Pausing, continuing and
// stopping are requests the worker applies on its own thread.
class DownloadTask {
  public:
    // The program folder ("/"-separated, ending in "/") holds the "game" folder it unpacks into.
    explicit DownloadTask(std::wstring programFolder);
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
    // Asks the worker to end without reporting and waits until it has.
    void Stop();

    bool IsPaused() const { return m_paused.load() != 0; }
    // A running worker holds or continues its transfer on its own thread.
    void SetPaused(bool paused) { m_paused = paused ? 1 : 0; }

    std::int64_t Total() const { return m_total.load(); }
    std::int64_t Done() const { return m_done.load(); }
    std::int64_t Last() const { return m_last.load(); }
    void SetLast(std::int64_t last) { m_last = last; }

  private:
    friend void DownloadThreadProc(DownloadTask* task);
    friend size_t WriteToTaskFile(char* data, size_t size, size_t count, void* task);
    friend int PollTaskRequests(void* task, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    // The paused flag is cleared first, so that the header request is not held.
    void StartWorker();
    void Post(unsigned status) const;
    bool StopRequested() const { return m_stopRequested.load(); }
    // The verdict on the ranged answer, taken before its first byte is kept.
    bool AcceptAnswer();

    WindowHandle m_hNotifyWnd;
    int m_nGameId = 0;
    CURL* m_pCurl = nullptr;
    std::FILE* m_pFile = nullptr;
    std::atomic<std::int64_t> m_total{0};
    std::atomic<std::int64_t> m_done{0};
    std::atomic<std::int64_t> m_last{0};
    std::string m_strArchivePath;
    std::string m_strUrl;
    std::wstring m_strProgramFolder;
    std::atomic<int> m_paused{0};
    std::atomic<bool> m_stopRequested{false};
    std::thread m_worker;

    // Worker-only state of the running transfer.
    std::int64_t m_rangeStart = 0;
    enum class Answer { Undecided, Kept, Refused } m_answer = Answer::Undecided;
    bool m_held = false;
};

// The worker: header request, ranged GET appended to the archive, size check, unpacking.
void DownloadThreadProc(DownloadTask* task);
// The header text of a HEAD request (status line and headers as received); empty when
// nothing arrived.
std::string HeadRequest(CURL* curl, const std::string& url);
// libcurl write callback of the transfer: keeps the bytes of an accepted answer.
size_t WriteToTaskFile(char* data, size_t size, size_t count, void* task);
// libcurl progress callback: applies the stop, pause and continue requests.
int PollTaskRequests(void* task, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
