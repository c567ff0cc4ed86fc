#pragma once

#include <cstdint>

#include "engine/engine/rendering/BindFlags.h"
#include "engine/engine/rendering/CpuAccess.h"
#include "engine/engine/rendering/ResourceFlags.h"
#include "engine/engine/rendering/ResourceUsage.h"
#include "engine/engine/rendering/TextureFilter.h"
#include "engine/engine/rendering/TextureFormat.h"

namespace Engine {
namespace XML {
class Node;
}

// What a texture is created with, common to every kind of texture. The requested format is what
// a description asks for; the actual format what the texture was made with.
class BaseTextureInfo {
public:
    static constexpr std::int32_t kDefaultUsage = ResourceUsage::GPU_READ | ResourceUsage::CPU_WRITE;
    static constexpr std::int32_t kDefaultBindFlags = BindFlags::SHADER_RESOURCE;
    static constexpr std::int32_t kDefaultResourceFlags = ResourceFlags::NONE;
    static constexpr std::int32_t kDefaultCpuAccess = CpuAccess::CPU_WRITE;

    BaseTextureInfo() = default;
    // The defaults, then the node.
    explicit BaseTextureInfo(const XML::Node& node);
    BaseTextureInfo(const BaseTextureInfo&) = default;
    BaseTextureInfo& operator=(const BaseTextureInfo&) = default;
    virtual ~BaseTextureInfo();

    // Only what differs from the defaults: "MIPLEVELS", "MIPFILTER" and "FILTER" as numbers,
    // "COLORKEY" in hexadecimal, "FORMAT" (the actual format's name, when a format was
    // requested), then the flag sets "USAGE", "CPU_ACCESS", "RESOURCE_FLAGS", "BIND_FLAGS".
    virtual void Save(XML::Node& node) const;
    // Each key only when present; "FORMAT" goes into the requested format.
    virtual void Load(const XML::Node& node);

    std::int32_t mipLevels = 1;
    std::int32_t usage = kDefaultUsage;
    std::int32_t bindFlags = kDefaultBindFlags;
    std::int32_t resourceFlags = kDefaultResourceFlags;
    std::int32_t cpuAccess = kDefaultCpuAccess;
    TextureFormat::Enumeration actualFormat = TextureFormat::UNKNOWN;
    TextureFilter::Enumeration filter = TextureFilter::NONE;
    TextureFilter::Enumeration mipFilter = TextureFilter::NONE;
    // 0xAARRGGBB; 0 means none.
    std::uint32_t colorKey = 0;
    TextureFormat::Enumeration requestedFormat = TextureFormat::UNKNOWN;
};

} // namespace Engine
