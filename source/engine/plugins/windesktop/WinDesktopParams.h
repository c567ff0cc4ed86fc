#pragma once

#include <cstdint>

#include "engine/engine/rendering/IWindowParams.h"

namespace WinDesktop {

// The desktop window's settings, kept in the "DISPLAY" configuration as the child
// "WinDesktopParams" with "NAME" and "STYLE": the window style of windowed mode (WS_*),
// WS_OVERLAPPEDWINDOW unless configured. The handles are the window's, filled while it runs.
class WinDesktopParams final : public Engine::IWindowParams {
public:
    static constexpr std::uint32_t kDefaultStyle = 0x00CF0000;

    WinDesktopParams();
    ~WinDesktopParams() override;

    // "NAME", then "STYLE"; a missing "STYLE" keeps the style.
    bool Load(const Engine::XML::Node& node) override;
    void Save(Engine::XML::Node& node) const override;

    // The native window; null until the window is made.
    const void* window = nullptr;
    // The module and its icon; the platform has neither, so both stay null.
    const void* instance = nullptr;
    const void* icon = nullptr;
    std::uint32_t style = kDefaultStyle;
};

} // namespace WinDesktop
