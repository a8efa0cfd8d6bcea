#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "MessageMap.h"
#include "MessageQueue.h"
#include "WindowHandle.h"

// A thread driven by posted thread messages, dispatched through a handler table.
// The queue and the handle exist from construction, so messages posted before Start()
// (or before the thread is scheduled) wait in order. A derived class registers its
// handlers in its constructor and calls Stop() in its destructor, before its members go.
class MessageThread {
public:
    MessageThread();
    virtual ~MessageThread();
    MessageThread(const MessageThread&) = delete;
    MessageThread& operator=(const MessageThread&) = delete;

    void Start();
    // Handles what was posted before the quit, then ends the thread and joins it.
    // Called by the owner, never from the thread itself.
    void Stop();
    // Asks the thread to end once it has handled what was posted before; returns at once.
    void PostQuit();
    // Waits until the thread has ended, or until the time given; true when it has ended (or
    // never started).
    bool WaitForEnd(std::chrono::steady_clock::time_point until);

    bool PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);
    WindowHandle Handle() const { return m_registration.Handle(); }
    bool IsRunning() const { return m_thread.joinable(); }

protected:
    void OnMessage(UINT message, MessageMap::Handler handler) { m_map.On(message, std::move(handler)); }
    // Runs on the thread before its first message and after its last one.
    virtual void OnThreadStart() {}
    virtual void OnThreadExit() {}

private:
    void Run();

    MessageMap m_map;
    MessageQueue m_queue;
    HandleRegistration m_registration{m_queue};
    std::atomic<bool> m_quitPosted{false};
    std::mutex m_endLock;
    std::condition_variable m_endChanged;
    bool m_ended = false;
    std::thread m_thread;
};
