#pragma once

#include <cstdint>

#include "platform/gfx/GfxEffectInclude.h"

namespace D3D9 {

// Hands the effect compiler the files an effect includes, found by their names or under the
// effect root folder. One handler serves one compile.
class D3DEffectInclude final : public Platform::GfxEffectInclude {
public:
    Platform::GfxResult Open(std::uint32_t includeType, const char* fileName, const void* parentData, const void** data,
                             std::uint32_t* bytes) override;
    Platform::GfxResult Close(const void* data) override;
};

} // namespace D3D9
