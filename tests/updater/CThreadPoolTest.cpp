#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "Eventually.h"
#include "updater/core/CThreadPool.h"

namespace {

// Only a guard against a hang: every wait below ends as soon as its condition holds.
constexpr auto kHangGuard = std::chrono::seconds(60);

// Tasks that hold their worker until the test opens the gate.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    int started = 0;
    int finished = 0;
    std::set<int> slots;

    static void Task(std::uintptr_t gatePointer, std::uintptr_t, int slot) {
        auto* gate = reinterpret_cast<Gate*>(gatePointer);
        std::unique_lock guard(gate->lock);
        ++gate->started;
        gate->slots.insert(slot);
        gate->changed.notify_all();
        gate->changed.wait(guard, [gate] { return gate->open; });
        ++gate->finished;
        gate->changed.notify_all();
    }
    bool WaitStarted(int count) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, kHangGuard, [&] { return started >= count; });
    }
    void Open() {
        std::lock_guard guard(lock);
        open = true;
        changed.notify_all();
    }
    int Started() {
        std::lock_guard guard(lock);
        return started;
    }
};

// The queue is not announced, so it is looked at until it holds count tasks.
bool WaitForTaskCount(const CThreadPool& pool, int count) {
    return Eventually::Holds([&] { return pool.GetTaskCount() == count; }, kHangGuard);
}

TEST(CThreadPool, TenRunAtOnceAndTheEleventhWaitsOutsideTheQueue) {
    Gate gate;
    {
        CThreadPool pool;
        for (int i = 0; i < 12; ++i)
            ASSERT_TRUE(pool.AddTask(&Gate::Task, reinterpret_cast<std::uintptr_t>(&gate), 0));
        ASSERT_TRUE(gate.WaitStarted(10));
        // The dispatcher holds the eleventh while it waits for a free worker.
        ASSERT_TRUE(WaitForTaskCount(pool, 1));
        EXPECT_EQ(gate.Started(), 10);
        EXPECT_EQ(gate.slots, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        gate.Open();
        ASSERT_TRUE(gate.WaitStarted(12));
    }
    EXPECT_EQ(gate.finished, 12);
}

TEST(CThreadPool, DestroyingRunsTheHeldTaskAndDropsTheQueuedOnes) {
    Gate gate;
    auto pool = std::make_unique<CThreadPool>(2);
    for (int i = 0; i < 5; ++i) pool->AddTask(&Gate::Task, reinterpret_cast<std::uintptr_t>(&gate), 0);
    ASSERT_TRUE(gate.WaitStarted(2));
    // Two run, the dispatcher holds the third, two wait in the queue.
    ASSERT_TRUE(WaitForTaskCount(*pool, 2));
    // The gate opens only once the destructor has begun (the pool refuses new tasks).
    CThreadPool* stopping = pool.get();
    std::thread opener([&] {
        while (stopping->AddTask([](std::uintptr_t, std::uintptr_t, int) {}, 0, 0))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        gate.Open();
    });
    pool.reset();
    opener.join();
    // Joined: nothing runs after the pool is gone.
    EXPECT_EQ(gate.started, 3);
    EXPECT_EQ(gate.finished, 3);
}

TEST(CThreadPool, TasksRunInOrderAndMayQueueMore) {
    static std::mutex lock;
    static std::vector<int> order;
    static CThreadPool* pool = nullptr;
    order.clear();
    auto record = [](std::uintptr_t value, std::uintptr_t requeue, int) {
        {
            std::lock_guard guard(lock);
            order.push_back(static_cast<int>(value));
        }
        if (requeue) pool->AddTask([](std::uintptr_t, std::uintptr_t, int) {}, 0, 0);
    };
    {
        CThreadPool one(1);
        pool = &one;
        for (int i = 0; i < 20; ++i) one.AddTask(record, static_cast<std::uintptr_t>(i), i == 3);
        while (one.GetTaskCount() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::vector<int> expected;
    for (int i = 0; i < 20; ++i) expected.push_back(i);
    EXPECT_EQ(order, expected);
}

TEST(CThreadPool, AddTaskIsRefusedOnceDestructionBegan) {
    static std::atomic<bool> refused{false};
    static std::atomic<bool> running{false};
    refused = false;
    running = false;
    auto pool = std::make_unique<CThreadPool>(2);
    // Keeps queueing until the pool says no; the destructor waits for it to return.
    pool->AddTask(
        [](std::uintptr_t poolPointer, std::uintptr_t, int) {
            running = true;
            auto* self = reinterpret_cast<CThreadPool*>(poolPointer);
            while (self->AddTask([](std::uintptr_t, std::uintptr_t, int) {}, 0, 0))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            refused = true;
        },
        reinterpret_cast<std::uintptr_t>(pool.get()), 0);
    while (!running) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    pool.reset();
    EXPECT_TRUE(refused);
}

}  // namespace
