#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine/foundation/Object.h"

namespace Engine {

class FileBuffer;

// A font file held in memory under its name; a font whose face name equals that name takes its
// face from these bytes. Nothing here registers the bytes with a platform font system: the
// handle stays null and the count 0.
class IFontResourceHandle : public Object {
public:
    // Font files above this size are not read (logged); the resource stays empty.
    static constexpr std::uint32_t kMaxFileBytes = 64u << 20;

    // A "FONT_RESOURCE" node: "NAME", and its "FILE" child read whole (inflated when stored
    // compressed). Without "FILE", or when it cannot be read, the resource is empty.
    explicit IFontResourceHandle(const XML::Node& node);
    // Bytes given by code under a name.
    IFontResourceHandle(const std::wstring& name, std::shared_ptr<FileBuffer> bytes);
    ~IFontResourceHandle() override;

    void* GetHandle() const { return m_handle; }
    std::uint32_t GetFontCount() const { return m_fontCount; }
    // Empty when nothing was read.
    const std::shared_ptr<FileBuffer>& GetBuffer() const { return m_buffer; }

private:
    void* m_handle = nullptr;
    std::uint32_t m_fontCount = 0;
    std::shared_ptr<FileBuffer> m_buffer;
};

} // namespace Engine
