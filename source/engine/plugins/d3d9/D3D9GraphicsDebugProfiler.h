#pragma once

#include <string>

#include "engine/engine/rendering/GraphicsDebugProfiler.h"

namespace D3D9 {

// Labels for a graphics debugger: debug groups and markers of the most recent device, when the
// driver offers them.
class D3D9GraphicsDebugProfiler final : public Engine::GraphicsDebugProfiler {
public:
    void BeginEvent(const std::wstring& name) override;
    void EndEvent() override;
    void SetLabel(const std::wstring& name) override;
};

} // namespace D3D9
