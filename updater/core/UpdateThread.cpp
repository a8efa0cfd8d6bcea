#include "UpdateThread.h"

#include "UpdateMessages.h"
#include "UpdateWorker.h"

UpdateThread::UpdateThread(std::wstring folder) : m_pWorker(std::make_unique<UpdateWorker>(std::move(folder))) {
    OnMessage(WM_START_UPDATE, [this](WPARAM, LPARAM) { OnStartUpdate(); });
}

UpdateThread::~UpdateThread() {
    Stop();
    // The worker ends on its own: its transfers are bounded, and a cancel ends them early.
    if (m_workerThread.joinable()) m_workerThread.join();
}

void UpdateThread::OnStartUpdate() {
    // Once per run: the worker's pool is gone after its first update.
    if (m_hNotifyWnd.IsNull() || m_workerThread.joinable()) return;
    m_pWorker->m_hNotifyWnd = m_hNotifyWnd;
    m_workerThread = std::thread([worker = m_pWorker.get()] { worker->UpdateWorkerProc(); });
}
