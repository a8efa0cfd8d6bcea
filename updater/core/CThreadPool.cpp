/*
 * Runs queued tasks on a fixed set of worker threads. AddTask appends to a deque guarded by
 * m_csTasks. One dispatcher thread pops tasks in order and gives each to an idle slot under
 * m_csSlots. Each worker waits on its own slot's condition variable, runs the task with the lock
 * released, then marks the slot free and wakes the dispatcher through m_slotFree.
 */
#include "CThreadPool.h"

#include <algorithm>

// A count of zero or less still gives a pool of one worker.
CThreadPool::CThreadPool(int workers) : m_slots(static_cast<size_t>(std::max(1, workers))) {
    for (size_t i = 0; i < m_slots.size(); ++i) m_slots[i].index = static_cast<int>(i);
    // Each worker keeps a reference to its slot, so m_slots is sized once in the initializer and
    // must never grow or shrink afterwards; every index is set before any thread starts.
    for (ThreadPoolSlot& slot : m_slots) slot.thread = std::thread([this, &slot] { WorkerThreadProc(slot); });
    m_dispatcher = std::thread([this] { DispatcherThreadProc(); });
}

// The dispatcher is stopped before the workers, so no task can be handed to a worker that has
// already left; queued tasks it never took are dropped by ClearTasks.
CThreadPool::~CThreadPool() {
    {
        std::lock_guard guard(m_csTasks);
        m_bDispatcherRunning = false;
    }
    m_taskEvent.notify_all();
    // A dispatcher holding a task waits for a free worker and hands it over before it ends.
    m_dispatcher.join();
    {
        std::lock_guard guard(m_csSlots);
        for (ThreadPoolSlot& slot : m_slots) slot.stop = true;
    }
    for (ThreadPoolSlot& slot : m_slots) slot.workReady.notify_all();
    for (ThreadPoolSlot& slot : m_slots) slot.thread.join();
    ClearTasks();
}

bool CThreadPool::AddTask(TaskFunc func, std::uintptr_t param1, std::uintptr_t param2) {
    {
        std::lock_guard guard(m_csTasks);
        if (!m_bDispatcherRunning) return false;
        m_tasks.push_back({func, param1, param2});
    }
    m_taskEvent.notify_one();
    return true;
}

int CThreadPool::GetTaskCount() const {
    std::lock_guard guard(m_csTasks);
    return static_cast<int>(m_tasks.size());
}

void CThreadPool::ClearTasks() {
    std::lock_guard guard(m_csTasks);
    m_tasks.clear();
}

void CThreadPool::DispatcherThreadProc() {
    for (;;) {
        ThreadPoolTask task;
        {
            std::unique_lock guard(m_csTasks);
            m_taskEvent.wait(guard, [this] { return !m_bDispatcherRunning || !m_tasks.empty(); });
            // Stopping wins over a non-empty queue: tasks still queued are not dispatched.
            if (!m_bDispatcherRunning) return;
            task = m_tasks.front();
            m_tasks.pop_front();
        }
        // The two locks are never held together.
        DispatchTask(task);
    }
}

void CThreadPool::DispatchTask(const ThreadPoolTask& task) {
    std::unique_lock guard(m_csSlots);
    // m_nBusy counts the slots whose busy flag is set, so once it is below the slot count the
    // find_if below is sure to find an idle slot, the lowest-numbered one.
    m_slotFree.wait(guard, [this] { return m_nBusy < static_cast<int>(m_slots.size()); });
    auto idle = std::find_if(m_slots.begin(), m_slots.end(), [](const ThreadPoolSlot& slot) { return !slot.busy; });
    idle->busy = true;
    idle->task = task;
    ++m_nBusy;
    idle->workReady.notify_one();
}

void CThreadPool::WorkerThreadProc(ThreadPoolSlot& slot) {
    std::unique_lock guard(m_csSlots);
    for (;;) {
        slot.workReady.wait(guard, [&slot] { return slot.busy || slot.stop; });
        // A task handed over runs even when the pool began stopping meanwhile.
        if (!slot.busy) return;
        ThreadPoolTask task = slot.task;
        // The lock is released while the task runs so the dispatcher can hand work to other slots;
        // a slot given a null func is still freed and counted down.
        guard.unlock();
        if (task.func) task.func(task.param1, task.param2, slot.index);
        guard.lock();
        slot.busy = false;
        --m_nBusy;
        m_slotFree.notify_one();
    }
}
