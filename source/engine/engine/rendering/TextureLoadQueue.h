#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>

namespace Platform {
class ThreadPool;
class ThreadPoolWork;
} // namespace Platform

namespace Engine {

// Runs the work of loading textures (reading files, decoding pictures) on pool threads while
// the thread that asked goes on; each answer is picked up through its future. With fewer than
// two threads nothing runs ahead: a task runs when its answer is asked for, on the asking
// thread.
//
// Destruction drops the tasks not started yet (their futures then hold no value) and waits for
// those under way.
class TextureLoadQueue {
public:
    // At most this many threads; 0 asks for one less than the machine's cores.
    static constexpr std::uint32_t kMaxThreads = 8;
    explicit TextureLoadQueue(std::uint32_t threads);
    ~TextureLoadQueue();
    TextureLoadQueue(const TextureLoadQueue&) = delete;
    TextureLoadQueue& operator=(const TextureLoadQueue&) = delete;

    // What the task throws reaches the one who asks for the answer.
    template <class Result>
    std::future<Result> Run(std::function<Result()> task)
    {
        if (!m_pool)
            return std::async(std::launch::deferred, std::move(task));
        auto packaged = std::make_shared<std::packaged_task<Result()>>(std::move(task));
        std::future<Result> answer = packaged->get_future();
        Submit([packaged] { (*packaged)(); });
        return answer;
    }

    std::uint32_t GetThreadCount() const { return m_threads; }

private:
    void Submit(std::function<void()> task);
    static void Work(void* context);

    std::uint32_t m_threads;
    std::mutex m_lock;
    std::deque<std::function<void()>> m_tasks;
    std::unique_ptr<Platform::ThreadPool> m_pool;
    Platform::ThreadPoolWork* m_work = nullptr;
};

} // namespace Engine
