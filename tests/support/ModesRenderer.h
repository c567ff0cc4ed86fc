#pragma once
// A renderer without a device that offers the display modes it is given (by default two,
// 800 x 600 and 1024 x 768, to switch between).

#include <utility>
#include <vector>

#include "engine/engine/rendering/DisplayMode.h"
#include "support/NullRenderer.h"

namespace TestSupport {

class ModesRenderer final : public NullRenderer {
public:
    explicit ModesRenderer(std::vector<Engine::DisplayMode> modes = {
                               Engine::DisplayMode(800, 600, Engine::TextureFormat::XRGB8_U, 60),
                               Engine::DisplayMode(1024, 768, Engine::TextureFormat::XRGB8_U, 60)})
        : NullRenderer(L"ModesRenderer")
        , m_modes(std::move(modes))
    {
    }
    std::vector<Engine::DisplayMode> GetAvailableDisplayModes(std::vector<Engine::TextureFormat::Enumeration>,
                                                              std::vector<Engine::TextureFormat::Enumeration>) override
    {
        return m_modes;
    }

private:
    std::vector<Engine::DisplayMode> m_modes;
};

} // namespace TestSupport
