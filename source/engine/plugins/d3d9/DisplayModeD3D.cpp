#include "engine/plugins/d3d9/DisplayModeD3D.h"

#include <algorithm>
#include <limits>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/plugins/d3d9/D3D9Formats.h"

namespace D3D9 {
namespace {

using Engine::Log;
using Engine::LogLevel;
using Engine::LogSeverity;

constinit Engine::LogSource s_log(L"D3D9Renderer", L"RENDERER");

} // namespace

DisplayModeD3D::DisplayModeD3D(const Platform::GfxDisplayMode& mode)
    : DisplayMode(static_cast<std::int32_t>(mode.Width), static_cast<std::int32_t>(mode.Height),
                  ToEngineFormat(mode.Format), static_cast<double>(mode.RefreshRate))
    , m_mode(mode)
{
}

std::unique_ptr<DisplayModeD3D> DisplayModeD3D::CloneD3D() const
{
    return std::make_unique<DisplayModeD3D>(*this);
}

Platform::GfxDisplayMode ToD3DDisplayMode(const Engine::DisplayMode& mode)
{
    if (const auto* d3dMode = dynamic_cast<const DisplayModeD3D*>(&mode))
        return d3dMode->GetD3DMode();
    Platform::GfxDisplayMode result;
    result.Width = static_cast<std::uint32_t>(mode.width);
    result.Height = static_cast<std::uint32_t>(mode.height);
    // A rate the device cannot take means any rate.
    result.RefreshRate = mode.refreshRate > 0.0 && mode.refreshRate <= static_cast<double>(std::numeric_limits<std::uint32_t>::max())
                             ? static_cast<std::uint32_t>(mode.refreshRate)
                             : 0u;
    result.Format = ToD3DFormat(mode.format);
    return result;
}

std::vector<Engine::DisplayMode> EnumerateDisplayModes(const AdapterModes& adapter,
                                                       const std::vector<Engine::TextureFormat::Enumeration>& candidateList,
                                                       const std::vector<Engine::TextureFormat::Enumeration>& breakList,
                                                       const std::function<bool(std::int32_t, std::int32_t)>& accept)
{
    std::vector<D3DFormat> candidates = ToD3DFormats(candidateList);
    if (candidates.empty())
        candidates = {Platform::D3DFMT_X8R8G8B8, Platform::D3DFMT_A8R8G8B8, Platform::D3DFMT_X1R5G5B5,
                      Platform::D3DFMT_R5G6B5, Platform::D3DFMT_A1R5G5B5};
    std::vector<D3DFormat> breakAfter = ToD3DFormats(breakList);
    if (breakAfter.empty())
        breakAfter = {Platform::D3DFMT_X8R8G8B8, Platform::D3DFMT_A8R8G8B8, Platform::D3DFMT_X1R5G5B5,
                      Platform::D3DFMT_R5G6B5};

    std::vector<Engine::DisplayMode> modes;
    bool unnamedLogged = false;
    for (const D3DFormat candidate : candidates) {
        const std::size_t before = modes.size();
        const std::uint32_t count = adapter.GetAdapterModeCount(candidate);
        for (std::uint32_t index = 0; index < count; ++index) {
            Platform::GfxDisplayMode record;
            if (Platform::Failed(adapter.EnumAdapterModes(candidate, index, record)))
                continue;
            if (!accept(static_cast<std::int32_t>(record.Width), static_cast<std::int32_t>(record.Height)))
                continue;
            // A format the engine has no name for (A1R5G5B5 is a default candidate) would end
            // start-up; such modes are left out instead.
            Engine::TextureFormat::Enumeration format = Engine::TextureFormat::UNKNOWN;
            if (!TryToEngineFormat(record.Format, format)) {
                if (!unnamedLogged && s_log.IsEnabled(LogSeverity::WARN, LogLevel::L0))
                    Log(s_log, LogSeverity::WARN, LogLevel::L0).Get()
                        << "D3D9::D3D9Renderer::GetAvailableDisplayModes" << " skipping modes of D3DFORMAT "
                        << record.Format;
                unnamedLogged = true;
                continue;
            }
            modes.push_back(static_cast<const Engine::DisplayMode&>(DisplayModeD3D(record)));
        }
        if (modes.size() > before && std::find(breakAfter.begin(), breakAfter.end(), candidate) != breakAfter.end())
            break;
    }
    return modes;
}

} // namespace D3D9
