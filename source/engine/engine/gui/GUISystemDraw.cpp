// The GUI system's drawing of its top-level windows, and the frame lock that keeps its update,
// drawing and cursor routing apart.
#include "engine/engine/gui/GUISystem.h"

#include <cstddef>
#include <utility>
#include <vector>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/gui/internal/GUIWindowDrawing.h"
#include "engine/engine/rendering/ISprite.h"
#include "engine/engine/rendering/SpriteParam.h"

namespace Engine {

namespace {

constinit LogSource s_drawLog(L"GUISystem", L"GUI");

// Frame locks this thread holds, over all GUI systems, and what waits for the last to go.
thread_local int t_frameLocks = 0;
thread_local std::vector<std::function<void()>> t_afterFrameLock;

// The top-level windows being drawn on this thread: each Draw appends its snapshot and cuts it
// off again, so a steady frame allocates nothing and a draw-step slot may change the list.
std::vector<GUISystem::WindowPtr>& DrawWalkStack()
{
    thread_local std::vector<GUISystem::WindowPtr> stack;
    return stack;
}

void RunWaitingActions()
{
    while (!t_afterFrameLock.empty()) {
        std::vector<std::function<void()>> actions;
        actions.swap(t_afterFrameLock);
        for (auto& action : actions) {
            try {
                action();
            } catch (...) {
                // It runs from a lock's release, where nothing can take the failure over.
                if (s_drawLog.IsEnabled(LogSeverity::ERR, LogLevel::L0))
                    Log(s_drawLog, LogSeverity::ERR, LogLevel::L0).Get()
                        << L"Engine::GUISystem::RunAfterFrameLock: an action failed and was dropped";
            }
        }
    }
}

} // namespace

GUISystem::FrameLock::FrameLock(const GUISystem& system)
    : m_system(system)
{
    m_system.m_frameLock.lock();
    ++t_frameLocks;
}

GUISystem::FrameLock::~FrameLock()
{
    --t_frameLocks;
    m_system.m_frameLock.unlock();
    if (t_frameLocks == 0)
        RunWaitingActions();
}

void GUISystem::RunAfterFrameLock(std::function<void()> action)
{
    if (!action)
        return;
    if (t_frameLocks == 0) {
        action();
        return;
    }
    t_afterFrameLock.push_back(std::move(action));
}

bool GUISystem::HoldsFrameLock() { return t_frameLocks > 0; }

void GUISystem::Draw()
{
    ISprite* sprite = GetSprite();
    if (sprite == nullptr)
        return;
    const FrameLock lock(*this);
    const GUIWindowDrawing::ProfilerEvent event(L"GUISystem::Draw()");
    SpriteParam params(0, 0, cml::vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    params.SetMode(GetSpriteModeWord());
    const SpriteParam previous = sprite->SetSpriteParam(params);

    std::vector<WindowPtr>& stack = DrawWalkStack();
    const std::size_t begin = stack.size();
    {
        const RWLock::Hold held = m_windowsLock.LockShared();
        stack.insert(stack.end(), m_windows.begin(), m_windows.end());
        m_windowsLock.Unlock(held);
    }
    const std::size_t end = stack.size();
    struct Cut {
        std::vector<WindowPtr>& stack;
        std::size_t begin;
        ~Cut() { stack.resize(begin); }
    } cut{stack, begin};
    for (std::size_t i = begin; i < end; ++i) {
        // The entry keeps the window alive while nested walks grow the stack.
        GUIWindow* window = stack[i].get();
        window->DrawToScreen();
    }
    sprite->Flush();
    sprite->SetSpriteParam(previous);
}

} // namespace Engine
