/*
 * Wraps raw bytes, or text with a closing zero byte, in a new GfxBuffer that the caller takes
 * over.
 */
#include "platform/gfx/GfxBuffer.h"

namespace Platform {

GfxBuffer* GfxBuffer::FromBytes(std::vector<std::uint8_t> bytes)
{
    return new GfxBuffer(std::move(bytes));
}

GfxBuffer* GfxBuffer::FromText(const std::string& text)
{
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return new GfxBuffer(std::move(bytes));
}

} // namespace Platform
