#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "client/core/DownloadMessages.h"
#include "net/TransferLimits.h"
#include "platform/MessageThread.h"
#include "platform/WindowHandle.h"

class DownloadTask;
struct ClientTables;

// The download controller: owns one DownloadTask for every download that is running, paused
// or queued, answers the main window's control and progress requests, and reports by posting.
// The UI thread calls AddDownload and StopAll directly; m_taskLock serialises every access to
// the task map from those calls and from the thread's handlers.
class DownControlThread : public MessageThread {
  public:
    enum AddResult { kAdded = 0, kLimitReached = 1, kNoSpace = 2 };

    // The tables give the download limit and the program folder at the moment they are needed;
    // the limits bound every transfer's connecting and stalling.
    DownControlThread(WindowHandle notifyWindow, const ClientTables& tables, TransferLimits limits = {});
    ~DownControlThread() override;

    // Queues, starts or resumes a game's download; see AddResult. The archive path is narrow
    // GBK, the size text the game's size with a unit letter.
    int AddDownload(int gameId, const std::string& archivePath, const std::string& url,
                    const std::string& sizeText, int startPaused);
    // How long a quit waits for unpackings under way before it cuts them short.
    static constexpr std::chrono::seconds kUnpackingGrace{3};

    // Stops every worker, waits for them, and drops every task. Archives stay on disk; the
    // unpackings under way may finish until the time given, and then all are cut at once.
    // Returns the last word of every worker that ended by itself (DL_COMPLETE or a failure),
    // whether or not it was read.
    std::map<int, DownloadStatus> StopAll(std::chrono::steady_clock::time_point finishUntil = {});

  private:
    // Whether the program folder's file system can take this many bytes more than all tasks
    // (m_taskLock held).
    bool HasFreeSpace(double bytes) const;
    void OnDownloadControl(WPARAM wParam, LPARAM lParam);
    void OnReportProgress(WPARAM wParam, LPARAM lParam);
    void OnReportProgressTo(WPARAM wParam, LPARAM lParam);
    void PostCount() const;

    WindowHandle m_hNotifyWnd;
    const ClientTables& m_tables;
    TransferLimits m_limits;
    std::map<int, std::unique_ptr<DownloadTask>> m_taskMap;
    mutable std::mutex m_taskLock;
};

// The byte count a size text names ("12.5M", "512k", "2g"); 0 without a unit letter or without a
// readable number in range. Never throws: the text comes from the day's list.
double ParseSizeText(const std::string& sizeText);
