#pragma once

#include <memory>
#include <thread>

#include "platform/MessageThread.h"

class UpdateWorker;

// Waits for WM_START_UPDATE from the window and then runs the worker on a thread of its
// own. The worker and its pool exist from construction, idle until the update starts.
class UpdateThread : public MessageThread {
public:
    // folder: the program folder, without a trailing "/".
    explicit UpdateThread(std::wstring folder);
    ~UpdateThread() override;

    UpdateWorker& Worker() { return *m_pWorker; }

    WindowHandle m_hNotifyWnd;

private:
    void OnStartUpdate();

    std::unique_ptr<UpdateWorker> m_pWorker;
    std::thread m_workerThread;
};
