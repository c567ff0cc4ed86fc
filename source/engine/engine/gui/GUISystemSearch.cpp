// Windows found by name, by a path of names and by search conditions.
#include "engine/engine/gui/GUISystem.h"

#include <string>
#include <unordered_set>
#include <vector>

#include "engine/engine/gui/GUIWindow.h"

namespace Engine {

namespace {

// The parts between the separators, empty ones dropped ("A||B" is A, B).
std::vector<std::wstring> SplitPath(const std::wstring& path)
{
    std::vector<std::wstring> parts;
    std::size_t begin = 0;
    while (begin <= path.size()) {
        std::size_t end = path.find(L'|', begin);
        if (end == std::wstring::npos)
            end = path.size();
        if (end > begin)
            parts.emplace_back(path, begin, end - begin);
        begin = end + 1;
    }
    return parts;
}

// Releases a shared hold of the list lock however the search ends.
class SharedHold {
public:
    explicit SharedHold(RWLock& lock)
        : m_lock(lock)
        , m_held(lock.LockShared())
    {
    }
    ~SharedHold() { m_lock.Unlock(m_held); }
    SharedHold(const SharedHold&) = delete;
    SharedHold& operator=(const SharedHold&) = delete;

private:
    RWLock& m_lock;
    RWLock::Hold m_held;
};

} // namespace

GUISystem::WindowPtr GUISystem::FindTopLevelOrBelow(const std::wstring& name) const
{
    for (const WindowPtr& window : m_windows) {
        if (window->GetName() == name)
            return window;
        if (WindowPtr found = window->FindSubWindow(name))
            return found;
    }
    return nullptr;
}

GUISystem::WindowPtr GUISystem::FindWindow(const std::wstring& path) const
{
    const std::vector<std::wstring> parts = SplitPath(path);
    const SharedHold hold(m_windowsLock);
    if (parts.size() < 2)
        return FindTopLevelOrBelow(path);
    WindowPtr found = FindTopLevelOrBelow(parts.front());
    for (std::size_t i = 1; found && i < parts.size(); ++i)
        found = found->FindSubWindow(parts[i]);
    return found;
}

std::size_t GUISystem::FindWindows(std::vector<WindowPtr>& found, const GUIWindowSearchParam& condition) const
{
    const SharedHold hold(m_windowsLock);
    return FindWindowsHeld(found, condition);
}

std::size_t GUISystem::FindWindowsHeld(std::vector<WindowPtr>& found, const GUIWindowSearchParam& condition) const
{
    const std::vector<std::wstring> parts =
        condition.nameMode == 1 ? SplitPath(condition.name) : std::vector<std::wstring>();
    if (parts.size() < 2) {
        std::size_t count = 0;
        for (const WindowPtr& window : m_windows) {
            if (window->MatchesSearchParam(condition)) {
                found.push_back(window);
                ++count;
            }
            count += window->FindSubWindows(found, condition);
        }
        return count;
    }

    GUIWindowSearchParam step = condition;
    step.name = parts.front();
    std::vector<WindowPtr> current;
    FindWindowsHeld(current, step);
    std::vector<WindowPtr> next;
    std::unordered_set<const GUIWindow*> seen;
    for (std::size_t i = 1; !current.empty() && i < parts.size(); ++i) {
        step.name = parts[i];
        next.clear();
        for (const WindowPtr& window : current)
            window->FindSubWindows(next, step);
        // A window below two windows of the set is found once: nested windows of one name
        // would otherwise multiply the set with every part.
        current.clear();
        seen.clear();
        for (WindowPtr& window : next) {
            if (window && seen.insert(window.get()).second)
                current.push_back(std::move(window));
        }
    }
    std::size_t count = 0;
    for (WindowPtr& window : current) {
        if (window) {
            found.push_back(std::move(window));
            ++count;
        }
    }
    return count;
}

} // namespace Engine
