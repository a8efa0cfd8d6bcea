#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// A fixed pool of worker threads fed first in, first out. A dispatcher thread takes each
// task from the queue and hands it to the lowest-numbered idle worker, waiting for one to
// become free when all are busy. Destroying the pool runs every task already taken from the
// queue, drops the tasks still queued, and joins every thread.
class CThreadPool {
public:
    // A task: called on a worker with its two arguments and the worker's slot number.
    using TaskFunc = void (*)(std::uintptr_t param1, std::uintptr_t param2, int slot);

    static constexpr int kDefaultWorkers = 10;

    explicit CThreadPool(int workers = kDefaultWorkers);
    virtual ~CThreadPool();
    CThreadPool(const CThreadPool&) = delete;
    CThreadPool& operator=(const CThreadPool&) = delete;

    // False when the pool is being destroyed; nothing is queued then.
    bool AddTask(TaskFunc func, std::uintptr_t param1, std::uintptr_t param2);
    // Tasks still waiting in the queue; one the dispatcher holds no longer counts.
    int GetTaskCount() const;
    void ClearTasks();

private:
    struct ThreadPoolTask {
        TaskFunc func = nullptr;
        std::uintptr_t param1 = 0;
        std::uintptr_t param2 = 0;
    };
    struct ThreadPoolSlot {
        int index = 0;
        bool busy = false;  // holds a task that has not returned yet
        bool stop = false;
        ThreadPoolTask task;
        std::condition_variable workReady;
        std::thread thread;
    };

    void DispatcherThreadProc();
    void WorkerThreadProc(ThreadPoolSlot& slot);
    void DispatchTask(const ThreadPoolTask& task);

    mutable std::mutex m_csTasks;  // guards m_tasks and m_bDispatcherRunning
    std::condition_variable m_taskEvent;
    std::deque<ThreadPoolTask> m_tasks;
    bool m_bDispatcherRunning = true;

    std::mutex m_csSlots;  // guards every slot's busy, stop and task, and m_nBusy
    std::condition_variable m_slotFree;
    std::vector<ThreadPoolSlot> m_slots;
    int m_nBusy = 0;

    std::thread m_dispatcher;
};
