#pragma once

#include <atomic>
#include <string>

namespace Engine {

// Labels stretches of rendering work for an external graphics debugger. The renderer back-end
// installs its own in the process-wide slot; code that labels its work goes through the slot
// only when a profiler is installed and the slot is enabled.
class GraphicsDebugProfiler {
public:
    struct Slot {
        // Not owned: the renderer back-end that installed it keeps it alive.
        std::atomic<GraphicsDebugProfiler*> profiler{nullptr};
        std::atomic<bool> enabled{false};
    };

    virtual ~GraphicsDebugProfiler();
    virtual void BeginEvent(const std::wstring& name) = 0;
    virtual void EndEvent() = 0;
    virtual void SetLabel(const std::wstring& name) = 0;

    // The process-wide slot, empty and disabled when first used.
    static Slot& Global();
};

} // namespace Engine
