#pragma once
// Stand-in for a Windows thread pool (CreateThreadpool and its work objects), on std::thread.
//
// A work object is a callback with its context; every submission of it runs the callback once
// on a pool thread. The pool starts a thread whenever a submission finds no idle one, up to its
// maximum, so with the maximum set to n, n submissions run at the same time on n threads.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Platform {

// Whether the system offers the thread pool. It does; tests switch the answer off to run the
// engine as it runs on a system without one.
bool IsThreadPoolAvailable();
void SetThreadPoolAvailable(bool available);

class ThreadPoolWork;

class ThreadPool {
public:
    using WorkCallback = void (*)(void* context);

    ThreadPool();
    // Lets every submitted callback finish, then ends the threads and frees the work objects.
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    void SetThreadMaximum(std::uint32_t count);
    // Starts threads until the pool has at least count (the maximum grows to match).
    void SetThreadMinimum(std::uint32_t count);

    // The work object lives until CloseWork or the pool's end.
    ThreadPoolWork* CreateWork(WorkCallback callback, void* context);
    void SubmitWork(ThreadPoolWork& work);
    // Returns when no callback of the work is running or waiting; with cancelPending, the
    // submissions that have not started yet are dropped first.
    void WaitForWorkCallbacks(ThreadPoolWork& work, bool cancelPending);
    // Frees the work once its outstanding callbacks have returned; does not wait for them.
    void CloseWork(ThreadPoolWork* work);

private:
    void ThreadMain();
    void StartThread();
    void Release(ThreadPoolWork& work); // under m_mutex, after a callback returned

    std::mutex m_mutex;
    std::condition_variable m_submitted;
    std::condition_variable m_finished;
    std::deque<ThreadPoolWork*> m_queue;
    std::vector<std::unique_ptr<ThreadPoolWork>> m_works;
    std::vector<std::thread> m_threads;
    std::uint32_t m_maximum = 500; // Windows' default
    std::uint32_t m_idleThreads = 0;
    bool m_closing = false;
};

} // namespace Platform
