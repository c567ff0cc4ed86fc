#pragma once

#include <cstdint>

#include "platform/gfx/GfxTypes.h"

namespace Platform {

inline constexpr std::uint32_t D3DXINC_LOCAL = 0;
inline constexpr std::uint32_t D3DXINC_SYSTEM = 1;

// A macro handed to the effect compiler; an array of them ends with both fields null.
struct GfxMacro {
    const char* Name = nullptr;
    const char* Definition = nullptr;
};

// Gives the effect compiler the files an effect includes. Open returns the file's bytes,
// which stay valid until Close gets them back.
class GfxEffectInclude {
public:
    virtual GfxResult Open(std::uint32_t includeType, const char* fileName, const void* parentData, const void** data,
                           std::uint32_t* bytes) = 0;
    virtual GfxResult Close(const void* data) = 0;

protected:
    ~GfxEffectInclude() = default;
};

} // namespace Platform
