#pragma once

#include "engine/engine/rendering/GraphicsDebugProfiler.h"

namespace Engine {

// Labels one stretch of rendering work for a graphics debugger, from construction to the end of
// the scope, however the scope is left. With no enabled profiler in the process-wide slot it
// sends nothing.
class GraphicsDebugEvent {
public:
    explicit GraphicsDebugEvent(const wchar_t* name)
    {
        GraphicsDebugProfiler::Slot& slot = GraphicsDebugProfiler::Global();
        m_profiler = slot.enabled.load(std::memory_order_acquire) ? slot.profiler.load(std::memory_order_acquire)
                                                                  : nullptr;
        if (m_profiler)
            m_profiler->BeginEvent(name);
    }
    ~GraphicsDebugEvent()
    {
        if (m_profiler)
            m_profiler->EndEvent();
    }
    GraphicsDebugEvent(const GraphicsDebugEvent&) = delete;
    GraphicsDebugEvent& operator=(const GraphicsDebugEvent&) = delete;

private:
    // The profiler that got the begin gets the end, even if the slot changed meanwhile.
    GraphicsDebugProfiler* m_profiler;
};

} // namespace Engine
