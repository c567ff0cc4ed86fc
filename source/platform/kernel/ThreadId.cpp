#include "platform/kernel/ThreadId.h"

#include <unistd.h>

namespace Platform {
namespace {

thread_local const FakeThreadId* t_fakeThreadId = nullptr;

} // namespace

std::uint32_t GetCurrentThreadId()
{
    if (t_fakeThreadId != nullptr)
        return t_fakeThreadId->m_id;
    return static_cast<std::uint32_t>(gettid());
}

FakeThreadId::FakeThreadId(std::uint32_t id)
    : m_previous(t_fakeThreadId)
    , m_id(id)
{
    t_fakeThreadId = this;
}

FakeThreadId::~FakeThreadId()
{
    t_fakeThreadId = m_previous;
}

} // namespace Platform
