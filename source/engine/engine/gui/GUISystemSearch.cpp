// Windows found by name, by a path of names and by search conditions.
#include "engine/engine/gui/GUISystem.h"

#include <algorithm>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/gui/GUIWindowCounters.h"
#include "engine/engine/gui/internal/GUIWindowNameIndex.h"
#include "engine/engine/gui/internal/GUIWindowPath.h"

namespace Engine {

namespace {

// Releases a shared hold of the list lock however the search ends.
class SharedHold {
public:
    // Keeps what LockShared returned, because Unlock takes it back in the destructor.
    explicit SharedHold(RWLock& lock)
        : m_lock(lock)
        , m_held(lock.LockShared())
    {
    }
    ~SharedHold() { m_lock.Unlock(m_held); }
    // A copy would unlock the same hold a second time.
    SharedHold(const SharedHold&) = delete;
    SharedHold& operator=(const SharedHold&) = delete;

private:
    RWLock& m_lock;
    RWLock::Hold m_held;
};

} // namespace

// Empty parts are dropped: "menu||ok" gives "menu" and "ok", and an empty path gives no parts at
// all.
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

// The set passed in must already hold the matches of parts[0], so the walk starts at the second
// part. The search condition is a copy because its name changes with each part, while its other
// conditions keep applying.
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
        // Say an outer "panel" holds an inner "panel" that holds "ok": both panels are in the set,
        // both report the same "ok", and it is kept once, at its first position.
        for (GUIWindow::Ptr& window : next) {
            if (window && seen.insert(window.get()).second)
                found.push_back(std::move(window));
        }
    }
    return found;
}

GUIWindowNameIndex::GUIWindowNameIndex(const GUIWindow::WindowList& topLevel)
{
    for (const GUIWindow::Ptr& window : topLevel)
        AddTopLevel(window);
}

void GUIWindowNameIndex::AddTopLevel(const GUIWindow::Ptr& window)
{
    // The first window gets rank 0, the next rank 1. The rank must be there before the tree is
    // added, since Precedes compares ranks when names clash.
    m_rank.emplace(window.get(), m_rank.size());
    AddTree(window);
}

// Gives no rank: windows are ranked by the top of their parent chain, which is looked up when two
// names clash.
void GUIWindowNameIndex::AddAttached(const GUIWindow::Ptr& window) { AddTree(window); }

void GUIWindowNameIndex::AddTree(const GUIWindow::Ptr& root)
{
    // Any order will do: each window is weighed against the first of its name.
    GUIWindow::WindowList pending{root};
    // An explicit stack replaces recursion, so the depth of the window tree does not use up the
    // call stack.
    while (!pending.empty()) {
        const GUIWindow::Ptr window = std::move(pending.back());
        pending.pop_back();
        Offer(window);
        for (GUIWindow::Ptr& child : window->GetSubWindows())
            pending.push_back(std::move(child));
    }
}

// The entry goes in under the name the window has now. Precedes builds two parent chains, so it
// runs only when a different window already holds that name.
void GUIWindowNameIndex::Offer(const GUIWindow::Ptr& window)
{
    const auto [entry, added] = m_first.try_emplace(window->GetName(), window);
    if (!added && entry->second != window && Precedes(*window, *entry->second))
        entry->second = window;
}

std::size_t GUIWindowNameIndex::RankOf(const GUIWindow* topLevel) const
{
    const auto found = m_rank.find(topLevel);
    // An unranked top-level window sorts after the ranked ones; of two unranked ones neither
    // precedes, so the entry already there stays.
    return found != m_rank.end() ? found->second : std::numeric_limits<std::size_t>::max();
}

// Tells whether a search from the top would meet a before b. Both are expected to have the same
// name, as Offer guarantees. The two paths run from the top-level window down, and the first place
// where they part decides.
bool GUIWindowNameIndex::Precedes(const GUIWindow& a, const GUIWindow& b) const
{
    const auto path = [](const GUIWindow& window) {
        std::vector<const GUIWindow*> chain;
        for (const GUIWindow* at = &window; at != nullptr; at = at->GetParent())
            chain.push_back(at);
        return std::vector<const GUIWindow*>(chain.rbegin(), chain.rend());
    };
    const std::vector<const GUIWindow*> pathA = path(a);
    const std::vector<const GUIWindow*> pathB = path(b);
    // Top-level windows in list order, each with its whole tree.
    if (pathA.front() != pathB.front())
        return RankOf(pathA.front()) < RankOf(pathB.front());
    std::size_t split = 1;
    while (split < pathA.size() && split < pathB.size() && pathA[split] == pathB[split])
        ++split;
    // A window before the windows below it.
    if (split == pathA.size())
        return true;
    if (split == pathB.size())
        return false;
    // Below a common window its sub-windows' names come first (its name map decides between
    // two of them), then the branches depth first in draw order.
    const GUIWindow& common = *pathA[split - 1];
    // Direct means a sub-window of the common window itself. With paths root, ok and root, panel,
    // ok, the split is at 1: 1 + 1 equals the first length, 2, but not the second, 3, so the first
    // window wins.
    const bool aDirect = split + 1 == pathA.size();
    const bool bDirect = split + 1 == pathB.size();
    if (aDirect && bDirect)
        return common.FindSubWindow(a.GetName()).get() == &a;
    if (aDirect != bDirect)
        return aDirect;
    for (const GUIWindow::Ptr& child : common.GetSubWindows()) {
        if (child.get() == pathA[split])
            return true;
        if (child.get() == pathB[split])
            return false;
    }
    return false;
}

GUIWindow::Ptr GUIWindowNameIndex::Find(const std::wstring& path) const
{
    const auto first = [this](const std::wstring& name) -> GUIWindow::Ptr {
        const auto found = m_first.find(name);
        return found != m_first.end() ? found->second : nullptr;
    };
    const std::vector<std::wstring> parts = GUIWindowPath::Split(path);
    // With fewer than two parts the whole text is looked up as a single name.
    if (parts.size() < 2)
        return first(path);
    GUIWindow::Ptr found = first(parts.front());
    for (std::size_t i = 1; found && i < parts.size(); ++i) {
        GUIWindow::Ptr named = first(parts[i]);
        if (!named)
            return nullptr;
        // The first of the name anywhere is the first below any window it lies under.
        bool below = false;
        // The climb starts at the parent, so a window never counts as lying below itself: "a|a"
        // needs a second "a" inside the first. If the climb misses, the indexed window lies
        // elsewhere and the tree below the current one is searched instead.
        for (const GUIWindow* at = named->GetParent(); at != nullptr && !below; at = at->GetParent())
            below = at == found.get();
        found = below ? std::move(named) : found->FindSubWindow(parts[i]);
    }
    return found;
}

// Takes no lock, so the caller must hold the list lock. A top-level window is tested before its
// own tree, and that whole tree before the next top-level window.
GUISystem::WindowPtr GUISystem::FindTopLevelOrBelow(const std::wstring& name) const
{
    for (const WindowPtr& window : m_windows) {
        ++GUIWindowCounters::searchedWindows;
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
    // Only one window is carried from part to part. If the first "menu" has no "ok" below it,
    // "menu|ok" gives null without trying another "menu"; FindWindows follows all matches.
    for (std::size_t i = 1; found && i < parts.size(); ++i)
        found = found->FindSubWindow(parts[i]);
    return found;
}

bool GUISystem::Contains(const GUIWindow& window) const
{
    // Only top-level windows are in the list, so the window is traced to its root first; a
    // top-level window is its own root.
    const GUIWindow* root = &window;
    while (root->GetParent() != nullptr)
        root = root->GetParent();
    const SharedHold hold(m_windowsLock);
    return std::any_of(m_windows.begin(), m_windows.end(),
                       [root](const WindowPtr& topLevel) { return topLevel.get() == root; });
}

std::size_t GUISystem::FindWindows(std::vector<WindowPtr>& found, const GUIWindowSearchParam& condition) const
{
    const SharedHold hold(m_windowsLock);
    return FindWindowsHeld(found, condition);
}

// Expects the list lock to be held, which lets it call itself without locking again. Matches are
// appended to what the caller's list already has, and the result counts only the new ones.
std::size_t GUISystem::FindWindowsHeld(std::vector<WindowPtr>& found, const GUIWindowSearchParam& condition) const
{
    // Only name mode 1 reads the name as a path; in the other modes it is used unsplit.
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
    // A single part contains no separator, so this call takes the plain branch above and goes no
    // deeper. It fills a separate list, which keeps windows matched on the way out of the caller's
    // result.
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
