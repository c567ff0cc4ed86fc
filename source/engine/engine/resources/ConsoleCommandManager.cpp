#include "engine/engine/resources/ConsoleCommandManager.h"

#include <algorithm>
#include <mutex>

namespace Engine {
namespace {

// Living managers, oldest first. A list rather than one pointer, so that managers may end in any
// order without leaving a dangling current one behind.
std::mutex s_managersMutex;
std::vector<ConsoleCommandManager*> s_managers;

} // namespace

ConsoleCommandManager::ConsoleCommandManager()
{
    std::lock_guard guard(s_managersMutex);
    s_managers.push_back(this);
}

ConsoleCommandManager::~ConsoleCommandManager()
{
    std::lock_guard guard(s_managersMutex);
    std::erase(s_managers, this);
}

ConsoleCommandManager* ConsoleCommandManager::Current()
{
    std::lock_guard guard(s_managersMutex);
    return s_managers.empty() ? nullptr : s_managers.back();
}

} // namespace Engine
