#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {

class RenderTarget;

// Which render targets are bound to the colour slots and to the depth/stencil slot. A state
// keeps every target it binds alive; a copy shares the targets with its original.
class RenderTargetManagerState {
public:
    // Bit of the depth/stencil slot in the masks; colour slot i is bit i.
    static constexpr std::uint32_t kDepthStencilBit = 0x40000000;

    // Colour slots take the mask bits below the depth/stencil bit.
    static constexpr std::uint32_t kMaxCount = 30;

    // count empty colour slots (at most kMaxCount), no depth/stencil target, nothing bound or
    // applied.
    explicit RenderTargetManagerState(std::uint32_t count);
    RenderTargetManagerState(const RenderTargetManagerState& other);
    RenderTargetManagerState& operator=(const RenderTargetManagerState&) = delete;
    virtual ~RenderTargetManagerState();

    std::uint32_t GetCount() const { return m_count; }
    // Empty for an unbound slot and for a slot at or beyond the count.
    const std::shared_ptr<RenderTarget>& GetSlot(std::uint32_t slot) const;
    const std::shared_ptr<RenderTarget>& GetDepthStencil() const { return m_depthStencil; }

    std::uint32_t boundMask = 0;
    // boundMask as it was last pushed to the device; 0 while the device shows its own surfaces.
    std::uint32_t appliedMask = 0;

private:
    friend class RenderTargetManager; // the binding rules change the slots

    const std::uint32_t m_count;
    std::vector<std::shared_ptr<RenderTarget>> m_slots;
    std::shared_ptr<RenderTarget> m_depthStencil;
};

} // namespace Engine
