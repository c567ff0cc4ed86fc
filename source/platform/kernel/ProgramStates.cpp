#include "platform/kernel/ProgramStates.h"

#include <atomic>
#include <map>
#include <mutex>

namespace Platform::ProgramStates {
namespace {

struct Registry {
    std::mutex lock;
    std::map<std::string, std::uint64_t, std::less<>> counts;
    std::string question;
    bool answeredYes = false;
    // Lets the layers that answer look for a question without the lock.
    std::atomic<bool> asking{false};
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

} // namespace

void Raise(std::string_view state)
{
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    const auto found = registry.counts.find(state);
    if (found != registry.counts.end())
        ++found->second;
    else
        registry.counts.emplace(std::string(state), 1);
}

std::uint64_t Count(std::string_view state)
{
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    const auto found = registry.counts.find(state);
    return found != registry.counts.end() ? found->second : 0;
}

void Ask(std::string_view question)
{
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    if (registry.question == question)
        return;
    registry.question = question;
    registry.answeredYes = false;
    registry.asking.store(!question.empty(), std::memory_order_release);
}

bool Asked(std::string& question)
{
    Registry& registry = TheRegistry();
    if (!registry.asking.load(std::memory_order_acquire))
        return false;
    std::lock_guard guard(registry.lock);
    question = registry.question;
    return !question.empty();
}

void Answer(std::string_view question, bool yes)
{
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    if (registry.question == question && yes)
        registry.answeredYes = true;
}

bool IsAnsweredYes(std::string_view question)
{
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    return registry.question == question && registry.answeredYes;
}

void Reset()
{
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    registry.counts.clear();
    registry.question.clear();
    registry.answeredYes = false;
    registry.asking.store(false, std::memory_order_release);
}

} // namespace Platform::ProgramStates
