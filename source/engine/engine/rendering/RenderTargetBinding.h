#pragma once

#include <cstdint>
#include <memory>

namespace Engine {

class RenderTarget;

// One entry of a bind request. The slot is the colour slot; a depth/stencil target always goes
// to the depth/stencil slot, whatever the entry says.
struct RenderTargetBinding {
    std::shared_ptr<RenderTarget> target;
    std::uint32_t slot = 0;
};

} // namespace Engine
