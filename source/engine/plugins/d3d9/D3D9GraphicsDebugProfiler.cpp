#include "engine/plugins/d3d9/D3D9GraphicsDebugProfiler.h"

namespace D3D9 {

void D3D9GraphicsDebugProfiler::BeginEvent(const std::wstring&) {}

void D3D9GraphicsDebugProfiler::EndEvent() {}

void D3D9GraphicsDebugProfiler::SetLabel(const std::wstring&) {}

} // namespace D3D9
