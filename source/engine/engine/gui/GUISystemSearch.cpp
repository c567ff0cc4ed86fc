// Windows found by name, by a path of names and by search conditions.
#include "engine/engine/gui/GUISystem.h"

#include <string>
#include <unordered_set>
#include <vector>

#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/gui/internal/GUIWindowPath.h"

namespace Engine {

namespace {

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

std::vector<std::wstring> GUIWindowPath::Split(const std::wstring& path)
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

GUIWindow::WindowList GUIWindowPath::Follow(GUIWindow::WindowList found, const std::vector<std::wstring>& parts,
                                            GUIWindowSearchParam step)
{
    GUIWindow::WindowList next;
    std::unordered_set<const GUIWindow*> seen;
    for (std::size_t i = 1; !found.empty() && i < parts.size(); ++i) {
        step.name = parts[i];
        next.clear();
        for (const GUIWindow::Ptr& window : found)
            window->FindSubWindows(next, step);
        // Nested windows of one name would otherwise multiply the set with every part.
        found.clear();
        seen.clear();
        for (GUIWindow::Ptr& window : next) {
            if (window && seen.insert(window.get()).second)
                found.push_back(std::move(window));
        }
    }
    return found;
}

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
    const std::vector<std::wstring> parts = GUIWindowPath::Split(path);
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
        condition.nameMode == 1 ? GUIWindowPath::Split(condition.name) : std::vector<std::wstring>();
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
    current = GUIWindowPath::Follow(std::move(current), parts, step);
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
