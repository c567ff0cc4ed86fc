#include "platform/kernel/ThreadPool.h"

#include <algorithm>
#include <atomic>

#include "platform/kernel/DebugOutput.h"

namespace Platform {
namespace {

std::atomic<bool> s_available{true};

} // namespace

class ThreadPoolWork {
public:
    ThreadPoolWork(ThreadPool::WorkCallback callback, void* context)
        : m_callback(callback)
        , m_context(context)
    {
    }

private:
    friend class ThreadPool;

    ThreadPool::WorkCallback m_callback;
    void* m_context;
    std::uint32_t m_outstanding = 0; // submissions waiting or running
    bool m_closed = false;
};

bool IsThreadPoolAvailable()
{
    return s_available.load();
}

void SetThreadPoolAvailable(bool available)
{
    s_available.store(available);
}

ThreadPool::ThreadPool() = default;

ThreadPool::~ThreadPool()
{
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_submitted.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void ThreadPool::SetThreadMaximum(std::uint32_t count)
{
    std::lock_guard lock(m_mutex);
    m_maximum = count;
}

void ThreadPool::SetThreadMinimum(std::uint32_t count)
{
    std::lock_guard lock(m_mutex);
    m_maximum = std::max(m_maximum, count);
    while (m_threads.size() < count)
        StartThread();
}

ThreadPoolWork* ThreadPool::CreateWork(WorkCallback callback, void* context)
{
    std::lock_guard lock(m_mutex);
    m_works.push_back(std::make_unique<ThreadPoolWork>(callback, context));
    return m_works.back().get();
}

void ThreadPool::SubmitWork(ThreadPoolWork& work)
{
    {
        std::lock_guard lock(m_mutex);
        ++work.m_outstanding;
        m_queue.push_back(&work);
        if (m_idleThreads < m_queue.size() && m_threads.size() < m_maximum)
            StartThread();
    }
    m_submitted.notify_one();
}

void ThreadPool::WaitForWorkCallbacks(ThreadPoolWork& work, bool cancelPending)
{
    std::unique_lock lock(m_mutex);
    if (cancelPending) {
        const auto dropped = std::erase(m_queue, &work);
        work.m_outstanding -= static_cast<std::uint32_t>(dropped);
    }
    m_finished.wait(lock, [&work] { return work.m_outstanding == 0; });
}

void ThreadPool::CloseWork(ThreadPoolWork* work)
{
    if (work == nullptr)
        return;
    std::lock_guard lock(m_mutex);
    work->m_closed = true;
    if (work->m_outstanding == 0)
        std::erase_if(m_works, [work](const auto& owned) { return owned.get() == work; });
}

void ThreadPool::StartThread()
{
    m_threads.emplace_back([this] { ThreadMain(); });
}

void ThreadPool::ThreadMain()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        while (m_queue.empty() && !m_closing) {
            ++m_idleThreads;
            m_submitted.wait(lock);
            --m_idleThreads;
        }
        if (m_queue.empty())
            return;
        ThreadPoolWork* work = m_queue.front();
        m_queue.pop_front();
        lock.unlock();
        // An exception must not leave a pool thread: it would end the process.
        try {
            work->m_callback(work->m_context);
        } catch (...) {
            OutputDebugString(L"Platform::ThreadPool: a work callback ended with an exception\n");
        }
        lock.lock();
        Release(*work);
    }
}

void ThreadPool::Release(ThreadPoolWork& work)
{
    if (--work.m_outstanding == 0) {
        if (work.m_closed)
            std::erase_if(m_works, [&work](const auto& owned) { return owned.get() == &work; });
        m_finished.notify_all();
    }
}

} // namespace Platform
