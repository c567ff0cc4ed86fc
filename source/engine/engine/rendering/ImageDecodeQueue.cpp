#include "engine/engine/rendering/ImageDecodeQueue.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "platform/kernel/ThreadPool.h"

namespace Engine {

ImageDecodeQueue::ImageDecodeQueue(std::uint32_t threads)
    : m_threads(threads)
{
    if (m_threads == 0) {
        const std::uint32_t cores = std::thread::hardware_concurrency();
        m_threads = cores > 1 ? cores - 1 : 1;
    }
    m_threads = std::min(m_threads, kMaxThreads);
    if (m_threads < 2)
        return;
    m_pool = std::make_unique<Platform::ThreadPool>();
    m_pool->SetThreadMaximum(m_threads);
    m_work = m_pool->CreateWork(&ImageDecodeQueue::Work, this);
}

ImageDecodeQueue::~ImageDecodeQueue()
{
    if (m_pool) {
        m_pool->WaitForWorkCallbacks(*m_work, true);
        m_pool->CloseWork(m_work);
    }
}

std::future<DecodedImage> ImageDecodeQueue::Decode(Texture2D::PictureToDecode picture)
{
    if (!m_pool) {
        // Decoded when the answer is asked for, on the asking thread.
        return std::async(std::launch::deferred,
                          [picture = std::move(picture)]() mutable { return Texture2D::Decode(std::move(picture)); });
    }
    Job job;
    job.picture = std::move(picture);
    std::future<DecodedImage> answer = job.answer.get_future();
    {
        std::lock_guard lock(m_lock);
        m_jobs.push_back(std::move(job));
    }
    m_pool->SubmitWork(*m_work);
    return answer;
}

// One submission, one picture: the oldest one waiting.
void ImageDecodeQueue::Work(void* context)
{
    auto& queue = *static_cast<ImageDecodeQueue*>(context);
    Job job;
    {
        std::lock_guard lock(queue.m_lock);
        if (queue.m_jobs.empty())
            return;
        job = std::move(queue.m_jobs.front());
        queue.m_jobs.pop_front();
    }
    try {
        job.answer.set_value(Texture2D::Decode(std::move(job.picture)));
    } catch (...) {
        // Out of memory while decoding: the picture counts as undecodable.
        job.answer.set_value(DecodedImage());
    }
}

} // namespace Engine
