/*
 * Passes debug groups and markers straight to the D3DPERF functions, which need no device; nothing
 * counts the nesting here, so callers must pair BeginEvent with EndEvent themselves.
 */
#include "engine/plugins/d3d9/D3D9GraphicsDebugProfiler.h"

#include "platform/gfx/GfxDevice.h"

namespace D3D9 {
namespace {

// Opaque red for every event and marker.
constexpr std::uint32_t kMarkerColor = 0xFFFF0000u;

} // namespace

void D3D9GraphicsDebugProfiler::BeginEvent(const std::wstring& name)
{
    Platform::D3DPERF_BeginEvent(kMarkerColor, name.c_str());
}

void D3D9GraphicsDebugProfiler::EndEvent()
{
    Platform::D3DPERF_EndEvent();
}

void D3D9GraphicsDebugProfiler::SetLabel(const std::wstring& name)
{
    Platform::D3DPERF_SetMarker(kMarkerColor, name.c_str());
}

} // namespace D3D9
