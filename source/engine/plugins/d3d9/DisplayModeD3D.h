#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/engine/rendering/DisplayMode.h"
#include "platform/gfx/GfxTypes.h"

namespace D3D9 {

// A display mode that keeps the adapter's own record it was made from, so a mode chosen from
// the adapter's list goes back to the device exactly as the adapter gave it.
class DisplayModeD3D : public Engine::DisplayMode {
public:
    // Throws Engine::error "Incompatible D3DFORMAT!" when the record's format has no engine name.
    explicit DisplayModeD3D(const Platform::GfxDisplayMode& mode);

    std::unique_ptr<DisplayModeD3D> CloneD3D() const;
    const Platform::GfxDisplayMode& GetD3DMode() const { return m_mode; }

private:
    Platform::GfxDisplayMode m_mode;
};

// The stored record of a DisplayModeD3D; for any other mode its values, the refresh rate
// truncated.
Platform::GfxDisplayMode ToD3DDisplayMode(const Engine::DisplayMode& mode);

// The adapter calls the mode enumeration needs; a seam so it can run on a made-up adapter.
class AdapterModes {
public:
    virtual ~AdapterModes() = default;
    virtual std::uint32_t GetAdapterModeCount(Platform::GfxFormat format) const = 0;
    virtual Platform::GfxResult EnumAdapterModes(Platform::GfxFormat format, std::uint32_t index,
                                                 Platform::GfxDisplayMode& mode) const = 0;
};

// The adapter's modes of each candidate format (an empty list gives the default candidates), in
// adapter order, kept when accept takes the size; stops after a candidate that gave a mode and
// is in breakAfter (empty: the default list). Modes whose format the engine cannot name are
// skipped and logged once per call.
std::vector<Engine::DisplayMode> EnumerateDisplayModes(const AdapterModes& adapter,
                                                       const std::vector<Engine::TextureFormat::Enumeration>& candidates,
                                                       const std::vector<Engine::TextureFormat::Enumeration>& breakAfter,
                                                       const std::function<bool(std::int32_t, std::int32_t)>& accept);

} // namespace D3D9
