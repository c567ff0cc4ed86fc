#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/GfxResource.h"

namespace Platform {

// Bytes handed out by the effect compiler: compiled effects and message texts (zero-terminated).
class GfxBuffer final : public GfxResource {
public:
    static GfxBuffer* FromBytes(std::vector<std::uint8_t> bytes);
    static GfxBuffer* FromText(const std::string& text);

    void* GetBufferPointer() { return m_bytes.data(); }
    std::uint32_t GetBufferSize() const { return static_cast<std::uint32_t>(m_bytes.size()); }

private:
    explicit GfxBuffer(std::vector<std::uint8_t> bytes)
        : m_bytes(std::move(bytes))
    {
    }
    ~GfxBuffer() override = default;

    std::vector<std::uint8_t> m_bytes;
};

} // namespace Platform
