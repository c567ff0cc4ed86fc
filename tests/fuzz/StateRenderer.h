#pragma once
// A renderer without a device whose texture managers keep CPU textures and whose depth-stencil
// and blend states do nothing but exist, so that the GUI's stencil pass runs through.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/engine/rendering/RenderStates.h"
#include "support/CpuRenderer.h"
#include "support/CpuTextureManager.h"

namespace Fuzz {

class StateRenderer : public TestSupport::CpuRenderer {
public:
    StateRenderer()
    {
        m_initialised = true;
        m_textureManager = std::make_shared<TestSupport::CpuTextureManager>(this);
    }

    std::weak_ptr<Engine::DepthStencilState> CreateDepthStencilState() override
    {
        struct State final : Engine::DepthStencilState {
            void Apply(const std::int32_t& stencilRef) override { lastStencilRef = stencilRef; }
        };
        auto state = std::make_shared<State>();
        m_depthStencilStates.push_back(state);
        return state;
    }
    std::weak_ptr<Engine::BlendState> CreateBlendState() override
    {
        struct State final : Engine::BlendState {
            void Apply() override {}
        };
        auto state = std::make_shared<State>();
        m_blendStates.push_back(state);
        return state;
    }
    std::size_t StatesHeld() const { return m_depthStencilStates.size() + m_blendStates.size(); }
};

} // namespace Fuzz
