#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/GfxResource.h"
#include "platform/gfx/GfxTypes.h"

namespace Platform {

class GfxDevice;

// The adapter side: display modes, capabilities, format support and device creation. There is
// one adapter, the SDL display the window is on.
class Direct3D final : public GfxResource {
public:
    std::uint32_t GetAdapterCount() const { return 1; }
    // Modes are offered for D3DFMT_X8R8G8B8 only (none for A8R8G8B8, as D3D9 does): the list of
    // ListAdapterModes for the desktop and what SDL reports of the display.
    std::uint32_t GetAdapterModeCount(std::uint32_t adapter, GfxFormat format) const;
    GfxResult EnumAdapterModes(std::uint32_t adapter, GfxFormat format, std::uint32_t mode, GfxDisplayMode* result) const;
    GfxResult GetAdapterDisplayMode(std::uint32_t adapter, GfxDisplayMode* result) const;
    GfxResult GetDeviceCaps(std::uint32_t adapter, std::uint32_t deviceType, GfxCaps* caps) const;
    // D3D_OK when a resource of the type and usage can have the format; D3DERR_NOTAVAILABLE
    // otherwise. D3DUSAGE_QUERY_VERTEXTEXTURE asks whether a vertex stage may sample it.
    GfxResult CheckDeviceFormat(std::uint32_t adapter, std::uint32_t deviceType, GfxFormat adapterFormat,
                                std::uint32_t usage, std::uint32_t resourceType, GfxFormat checkFormat) const;
    // focusWindow and the parameters' hDeviceWindow are Platform::Window handles; a window
    // without an SDL window (the headless one) draws into a hidden window of the device's own.
    // The parameters get the chosen back-buffer size and format back.
    GfxResult CreateDevice(std::uint32_t adapter, std::uint32_t deviceType, const void* focusWindow,
                           std::uint32_t behaviorFlags, GfxPresentParameters* parameters, GfxDevice** device);

private:
    friend Direct3D* Direct3DCreate(std::uint32_t sdkVersion);
    Direct3D();
    ~Direct3D() override;

    std::vector<GfxDisplayMode> m_modes;
    GfxDisplayMode m_desktop;
};

// The adapter's modes, ascending by width, height and refresh rate, without duplicates: every
// usual size from 640 x 480 up to the desktop (as a Windows adapter lists them; a window may take
// any of them, though SDL on X11 often reports the desktop's mode alone) at the desktop's
// refresh rate, the desktop mode itself, and the modes SDL reports.
std::vector<GfxDisplayMode> ListAdapterModes(const GfxDisplayMode& desktop, const std::vector<GfxDisplayMode>& reported);

// Null when there is no video at all.
Direct3D* Direct3DCreate(std::uint32_t sdkVersion);

} // namespace Platform
