#pragma once
// What the window's drawing files share: the nesting of Draw and of the stencil pass on this
// thread, and the graphics debugger's events.

#include <cstdint>
#include <string>

#include "engine/engine/foundation/Object.h"
#include "engine/engine/rendering/GraphicsDebugProfiler.h"

namespace Engine::GUIWindowDrawing {

// The level of the window being drawn (Tag DrawWalk) or visited by the stencil pass (Tag
// StencilWalk) on this thread: 1 for the window a walk starts with. A pass that starts inside a
// drawing counts its own levels.
struct DrawWalk;
struct StencilWalk;

template <class Tag>
class Depth {
public:
    Depth() { ++t_depth; }
    ~Depth() { --t_depth; }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;

    static std::uint32_t Current() { return t_depth; }

private:
    static inline thread_local std::uint32_t t_depth = 0;
};

// Brackets a stretch of drawing for the graphics debugger while one is installed and enabled.
class ProfilerEvent {
public:
    // The name is put together only while a profiler listens: a string made here for nothing
    // would cost an allocation for every top-level window each frame.
    explicit ProfilerEvent(const wchar_t* name, const wchar_t* suffix = nullptr)
    {
        if (Listening())
            m_profiler->BeginEvent(suffix != nullptr ? std::wstring(name) + suffix : std::wstring(name));
    }
    // Named after the object: its name is looked up only while a profiler listens (every
    // window's draw makes one of these).
    explicit ProfilerEvent(const Object& named, const wchar_t* suffix = nullptr)
    {
        if (Listening())
            m_profiler->BeginEvent(suffix != nullptr ? named.GetName() + suffix : named.GetName());
    }
    ~ProfilerEvent()
    {
        if (m_profiler != nullptr)
            m_profiler->EndEvent();
    }
    ProfilerEvent(const ProfilerEvent&) = delete;
    ProfilerEvent& operator=(const ProfilerEvent&) = delete;

private:
    bool Listening()
    {
        GraphicsDebugProfiler::Slot& slot = GraphicsDebugProfiler::Global();
        if (!slot.enabled.load(std::memory_order_acquire))
            return false;
        m_profiler = slot.profiler.load(std::memory_order_acquire);
        return m_profiler != nullptr;
    }

    GraphicsDebugProfiler* m_profiler = nullptr;
};

} // namespace Engine::GUIWindowDrawing
