#pragma once

#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <mutex>

#include "engine/engine/rendering/ImageLibrary.h"
#include "engine/engine/rendering/Texture2D.h"

namespace Platform {
class ThreadPool;
class ThreadPoolWork;
} // namespace Platform

namespace Engine {

// Decodes textures' pictures on pool threads while the thread that asked goes on; each answer
// is picked up through its future. With fewer than two threads nothing runs ahead: a picture
// is decoded when its answer is asked for, on the asking thread.
//
// Destruction drops the pictures not started yet (their futures then hold no value) and waits
// for those under way.
class ImageDecodeQueue {
public:
    // Threads that decode: the given number, or for 0 one less than the machine's cores, at
    // most kMaxThreads.
    static constexpr std::uint32_t kMaxThreads = 8;
    explicit ImageDecodeQueue(std::uint32_t threads);
    ~ImageDecodeQueue();
    ImageDecodeQueue(const ImageDecodeQueue&) = delete;
    ImageDecodeQueue& operator=(const ImageDecodeQueue&) = delete;

    std::future<DecodedImage> Decode(Texture2D::PictureToDecode picture);
    std::uint32_t GetThreadCount() const { return m_threads; }

private:
    struct Job {
        Texture2D::PictureToDecode picture;
        std::promise<DecodedImage> answer;
    };
    static void Work(void* context);

    std::uint32_t m_threads;
    std::mutex m_lock;
    std::deque<Job> m_jobs;
    std::unique_ptr<Platform::ThreadPool> m_pool;
    Platform::ThreadPoolWork* m_work = nullptr;
};

} // namespace Engine
