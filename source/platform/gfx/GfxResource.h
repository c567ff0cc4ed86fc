#pragma once

#include <atomic>
#include <cstdint>

namespace Platform {

// Reference counting as COM objects count: a new object holds one reference, AddRef adds one,
// Release drops one and destroys the object at zero. Both return the count after the call.
class GfxResource {
public:
    GfxResource(const GfxResource&) = delete;
    GfxResource& operator=(const GfxResource&) = delete;

    virtual std::uint32_t AddRef();
    virtual std::uint32_t Release();

protected:
    GfxResource() = default;
    virtual ~GfxResource() = default;

private:
    std::atomic<std::uint32_t> m_references{1};
};

} // namespace Platform
