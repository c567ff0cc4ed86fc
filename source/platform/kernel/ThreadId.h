#pragma once
// Stand-in for GetCurrentThreadId: the kernel's id of the calling thread (gettid).

#include <cstdint>

namespace Platform {

std::uint32_t GetCurrentThreadId();

// While it lives, GetCurrentThreadId answers the given id on the thread that made this object
// (tests that compare texts holding a thread id); other threads keep their own ids.
class FakeThreadId {
public:
    explicit FakeThreadId(std::uint32_t id);
    ~FakeThreadId();
    FakeThreadId(const FakeThreadId&) = delete;
    FakeThreadId& operator=(const FakeThreadId&) = delete;

private:
    friend std::uint32_t GetCurrentThreadId();

    const FakeThreadId* m_previous;
    std::uint32_t m_id;
};

} // namespace Platform
