#pragma once

#include <cstdint>
#include <memory>

#include "platform/gfx/GfxResource.h"
#include "platform/gfx/GfxTypes.h"

namespace Platform {

class GfxDevice;
namespace GfxInternal {
struct VertexBufferData;
}

// Vertex data. Lock hands out the buffer's CPU copy of the range; Unlock uploads it, in the
// frame's order with the draws (the upload is recorded with them). D3DLOCK_NOOVERWRITE promises
// not to touch data that pending draws use, so the upload does not wait for them;
// D3DLOCK_DISCARD gives the buffer fresh storage, leaving earlier draws their data.
class GfxVertexBuffer final : public GfxResource {
public:
    // size 0 locks from offset to the end.
    GfxResult Lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags);
    GfxResult Unlock();
    std::uint32_t GetSize() const;

    GfxInternal::VertexBufferData& Data() { return *m_data; }

private:
    friend class GfxDevice;
    // The range is about to change in the CPU copy. Under the device lock.
    void Written(std::uint32_t offset, std::uint32_t size);
    explicit GfxVertexBuffer(std::unique_ptr<GfxInternal::VertexBufferData> data);
    ~GfxVertexBuffer() override;

    std::unique_ptr<GfxInternal::VertexBufferData> m_data;
};

// The layout of a vertex: which stream bytes feed which attribute.
class GfxVertexDeclaration final : public GfxResource {
public:
    const GfxVertexElement* GetElements(std::uint32_t* count) const;

private:
    friend class GfxDevice;
    GfxVertexDeclaration(const GfxVertexElement* elements, std::uint32_t count);
    ~GfxVertexDeclaration() override;

    std::unique_ptr<GfxVertexElement[]> m_elements;
    std::uint32_t m_count;
};

} // namespace Platform
