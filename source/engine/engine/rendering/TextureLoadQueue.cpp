/*
 * Feeds queued tasks to a thread pool: Submit appends a task and then requests one callback, and
 * each callback runs Work, which takes at most one task from the front.
 */
#include "engine/engine/rendering/TextureLoadQueue.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "platform/kernel/ThreadPool.h"

namespace Engine {

TextureLoadQueue::TextureLoadQueue(std::uint32_t threads)
    : m_threads(threads)
{
    if (m_threads == 0) {
        const std::uint32_t cores = std::thread::hardware_concurrency();
        // A core count of 0 (unknown) or 1 gives one thread and so no pool; 16 cores give 15,
        // which is then cut to 8.
        m_threads = cores > 1 ? cores - 1 : 1;
    }
    m_threads = std::min(m_threads, kMaxThreads);
    if (m_threads < 2)
        return;
    m_pool = std::make_unique<Platform::ThreadPool>();
    m_pool->SetThreadMaximum(m_threads);
    m_work = m_pool->CreateWork(&TextureLoadQueue::Work, this);
}

TextureLoadQueue::~TextureLoadQueue()
{
    if (m_pool) {
        // Work reaches the lock and the deque through a plain pointer, so callbacks must have
        // ended before the members go.
        m_pool->WaitForWorkCallbacks(*m_work, true);
        m_pool->CloseWork(m_work);
    }
}

void TextureLoadQueue::Submit(std::function<void()> task)
{
    {
        std::lock_guard lock(m_lock);
        m_tasks.push_back(std::move(task));
    }
    // Requested after the push, so the callback finds the task in the deque.
    m_pool->SubmitWork(*m_work);
}

// One submission, one task: the oldest one waiting.
void TextureLoadQueue::Work(void* context)
{
    auto& queue = *static_cast<TextureLoadQueue*>(context);
    std::function<void()> task;
    {
        std::lock_guard lock(queue.m_lock);
        if (queue.m_tasks.empty())
            return;
        task = std::move(queue.m_tasks.front());
        queue.m_tasks.pop_front();
    }
    // Run outside the lock, so that other threads can add and take tasks meanwhile.
    task();
}

} // namespace Engine
