#pragma once
// What the window's source files share: its locks, its log and the snapshot walk over its
// sub-windows.

#include <cstddef>
#include <vector>

#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/RWLock.h"
#include "engine/engine/gui/GUIWindow.h"

namespace Engine {

// "Logs\GUIWindow.log", category "GUI".
const LogSource& GUIWindowLogSource();

// Holds a window's child lock for a scope.
class GUIWindow::ChildLock {
public:
    ChildLock(RWLock& lock, bool exclusive)
        : m_lock(lock)
        , m_held(exclusive ? lock.LockExclusive() : lock.LockShared())
    {
    }
    ChildLock(const ChildLock&) = delete;
    ChildLock& operator=(const ChildLock&) = delete;
    ~ChildLock() { Release(); }

    void Release()
    {
        m_lock.Unlock(m_held);
        m_held = RWLock::Hold::None;
    }

private:
    RWLock& m_lock;
    RWLock::Hold m_held;
};

// Holds a window's look lock for a scope. The lock is not recursive, so each thread counts the
// windows whose look lock it holds: a nested shared hold takes nothing, and an exclusive hold
// asked for while the thread holds the lock already is refused (Held() false) rather than
// waiting for itself.
class GUIWindow::LookLock {
public:
    LookLock(const GUIWindow& window, bool exclusive);
    LookLock(const LookLock&) = delete;
    LookLock& operator=(const LookLock&) = delete;
    ~LookLock();

    bool Held() const { return m_counted; }
    static bool HeldByThisThread(const GUIWindow& window);

private:
    const GUIWindow& m_window;
    RWLock::Hold m_held = RWLock::Hold::None;
    bool m_counted = false;
};

// The walks of all windows on a thread share one stack of sub-window pointers: each walk
// appends its snapshot, visits it by index and cuts it off again, so a steady frame allocates
// nothing and f may change the lists it walks.
std::vector<GUIWindow::Ptr>& SubWindowWalkStack();

template <class F>
bool GUIWindow::WalkSubWindowSnapshot(const bool inputOrder, F&& f) const
{
    if (m_subWindowCount.load(std::memory_order_acquire) == 0)
        return false;
    std::vector<Ptr>& stack = SubWindowWalkStack();
    const std::size_t begin = stack.size();
    {
        const ChildLock lock(m_childLock, false);
        if (inputOrder)
            stack.insert(stack.end(), m_inputList.rbegin(), m_inputList.rend());
        else
            stack.insert(stack.end(), m_drawList.begin(), m_drawList.end());
    }
    const std::size_t end = stack.size();
    struct Cut {
        std::vector<Ptr>& stack;
        std::size_t begin;
        ~Cut() { stack.resize(begin); }
    } cut{stack, begin};
    for (std::size_t i = begin; i < end; ++i) {
        // The entry keeps the child alive: a nested walk may move the entries, never drop them.
        GUIWindow* child = stack[i].get();
        if (f(*child))
            return true;
    }
    return false;
}

template <class F>
void GUIWindow::ForEachSubWindow(F&& f) const
{
    WalkSubWindowSnapshot(false, [&f](GUIWindow& child) {
        f(child);
        return false;
    });
}

template <class F>
bool GUIWindow::ForEachSubWindowFrontFirst(F&& f) const
{
    return WalkSubWindowSnapshot(true, f);
}

} // namespace Engine
