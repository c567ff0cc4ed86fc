#pragma once
// A 2D texture whose "device" data is an array of colours in memory: the back-end half of
// Engine::Texture2D without a graphics device, for tests. It keeps the colours it was created
// from, as a file would hold them: suspending drops the device copy, resuming makes it again
// (through RecreateFromSource once a creation path made the texture). Level 0 only.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/engine/rendering/ImageLibrary.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/resources/FileBuffer.h"

namespace TestSupport {

class CpuTexture2D : public Engine::Texture2D {
public:
    explicit CpuTexture2D(Engine::IRenderer* renderer = nullptr)
        : Texture2D(renderer)
    {
    }

    // As a creation path would: width x height colours, row by row; the used and the full
    // rectangle cover them all. A suspended texture makes its device copy at its first resume.
    void Create(std::uint32_t width, std::uint32_t height, std::vector<Color> colors)
    {
        m_width = width;
        m_height = height;
        m_source = std::move(colors);
        m_source.resize(static_cast<std::size_t>(width) * height, Color(0.0f, 0.0f, 0.0f, 0.0f));
        m_usedRect = m_fullRect = Rect(0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
        m_usedSize = m_fullSize = cml::vector2i(static_cast<int>(width), static_cast<int>(height));
        m_usedSizeReciprocal = m_fullSizeReciprocal = Reciprocal(m_usedSize);
        m_info.width = m_info.imageWidth = static_cast<std::int32_t>(width);
        m_info.height = m_info.imageHeight = static_cast<std::int32_t>(height);
        if (!IsSuspended())
            m_device = m_source;
        SetCreated(true);
    }

    // A part of the parent's rectangle: a view onto the parent's data, or with cut a copy of
    // it in a device texture of its own (read through the parent's lock).
    void CreatePart(std::shared_ptr<Engine::Texture2D> parent, const Rect& rect, bool cut)
    {
        std::vector<Color> copied;
        if (cut && parent->Lock(rect, Engine::LockFlags::READ, 0)) {
            copied = LockedPixels(*parent, rect);
            parent->Unlock(0);
        }
        m_parent = std::move(parent);
        m_cut = cut;
        if (cut) {
            Create(static_cast<std::uint32_t>(rect.GetWidth()), static_cast<std::uint32_t>(rect.GetHeight()),
                   std::move(copied));
            return;
        }
        m_usedRect = m_fullRect = rect;
        m_usedSize = m_fullSize = cml::vector2i(rect.GetWidth(), rect.GetHeight());
        m_usedSizeReciprocal = m_fullSizeReciprocal = Reciprocal(m_usedSize);
        m_info.width = rect.GetWidth();
        m_info.height = rect.GetHeight();
        SetCreated(true);
    }

    void SetPow2(bool pow2, const Rect& fullRect)
    {
        m_pow2 = pow2;
        m_fullRect = fullRect;
        m_fullSize = cml::vector2i(fullRect.GetWidth(), fullRect.GetHeight());
        m_fullSizeReciprocal = Reciprocal(m_fullSize);
    }

    bool HasDeviceData() const { return !m_device.empty(); }
    // The device copy's colour; black and transparent without one.
    Color Pixel(std::uint32_t x, std::uint32_t y) const
    {
        return m_device.empty() ? Color(0.0f, 0.0f, 0.0f, 0.0f) : m_device[y * m_width + x];
    }

    std::shared_ptr<Engine::BaseTexture> CloneTexture() const override
    {
        return std::make_shared<CpuTexture2D>(*this);
    }

    int suspendCalls = 0;
    int resumeCalls = 0;
    int lockCalls = 0;
    int unlockCalls = 0;
    // Device textures made by the creation paths.
    int createCalls = 0;

protected:
    bool createFromNodeImpl(const Engine::XML::Node&, const Engine::DecodedImage& image) override
    {
        return CreateFromImage(image);
    }

    bool createFromFileImpl(const Engine::DecodedImage& image) override { return CreateFromImage(image); }

    bool createFromUserEingabeImpl() override
    {
        const Engine::Texture2DInfo& info = GetTextureInfo();
        if (info.width <= 0 || info.height <= 0 ||
            std::int64_t(info.width) * info.height > Engine::ImageLibrary::kMaxPixels)
            return false;
        MakeDevice(static_cast<std::uint32_t>(info.width), static_cast<std::uint32_t>(info.height), {});
        return true;
    }

    // A copy of the parent's pixels of the used rectangle, read through the parent's lock.
    bool createPartFromTextureImpl(const Engine::XML::Node&) override
    {
        const std::shared_ptr<Engine::Texture2D>& parent = GetParent();
        const Rect rect = GetUsedRect();
        if (!parent || !parent->Lock(rect, Engine::LockFlags::READ, 0))
            return false;
        std::vector<Color> copied = LockedPixels(*parent, rect);
        parent->Unlock(0);
        MakeDevice(static_cast<std::uint32_t>(rect.GetWidth()), static_cast<std::uint32_t>(rect.GetHeight()),
                   std::move(copied));
        return true;
    }

    void suspendImpl() override
    {
        ++suspendCalls;
        std::vector<Color>().swap(m_device);
    }

    bool resumeImpl() override
    {
        ++resumeCalls;
        if (GetCreationSource() != Engine::TextureCreationSource::NONE)
            return RecreateFromSource();
        m_device = m_source;
        return true;
    }

    bool lockImpl(const Rect& rect, Engine::LockFlags::Enumeration, std::int16_t level) override
    {
        ++lockCalls;
        if (level != 0 || m_device.empty() || rect.L < 0 || rect.T < 0 || rect.L > rect.R || rect.T > rect.B ||
            rect.R > static_cast<std::int32_t>(m_width) || rect.B > static_cast<std::int32_t>(m_height))
            return false;
        m_mapped = rect;
        return true;
    }

    bool unlockImpl(std::int16_t) override
    {
        ++unlockCalls;
        return true;
    }

    bool readPixelImpl(Color& color, std::uint32_t x, std::uint32_t y) override
    {
        if (m_device.empty() || x >= m_width || y >= m_height)
            return false;
        color = m_device[y * m_width + x];
        return true;
    }

    bool writePixelImpl(const Color& color, std::uint32_t x, std::uint32_t y) override
    {
        if (m_device.empty() || x >= m_width || y >= m_height)
            return false;
        SetCanSuspend(false);
        m_device[y * m_width + x] = color;
        return true;
    }

    bool getPixelImpl(Color& color, std::uint32_t x, std::uint32_t y) const override
    {
        if (m_device.empty() || x >= static_cast<std::uint32_t>(m_mapped.GetWidth()) ||
            y >= static_cast<std::uint32_t>(m_mapped.GetHeight()))
            return false;
        color = m_device[(m_mapped.T + y) * m_width + m_mapped.L + x];
        return true;
    }

    bool setPixelImpl(const Color& color, std::uint32_t x, std::uint32_t y) override
    {
        if (m_device.empty() || x >= static_cast<std::uint32_t>(m_mapped.GetWidth()) ||
            y >= static_cast<std::uint32_t>(m_mapped.GetHeight()))
            return false;
        m_device[(m_mapped.T + y) * m_width + m_mapped.L + x] = color;
        return true;
    }

private:
    // The texture's pixels of the rectangle, row by row, read while it is locked on it.
    static std::vector<Color> LockedPixels(Engine::Texture2D& texture, const Rect& rect)
    {
        std::vector<Color> pixels;
        for (std::int32_t y = 0; y < rect.GetHeight(); ++y) {
            for (std::int32_t x = 0; x < rect.GetWidth(); ++x) {
                Color color(0.0f, 0.0f, 0.0f, 0.0f);
                texture.GetPixel(color, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
                pixels.push_back(color);
            }
        }
        return pixels;
    }

    bool CreateFromImage(const Engine::DecodedImage& image)
    {
        if (!image.ok || !image.pixels || image.width <= 0 || image.height <= 0)
            return false;
        const std::uint8_t* bytes = image.pixels->GetData();
        std::vector<Color> colors(static_cast<std::size_t>(image.width) * image.height);
        for (Color& color : colors) {
            color = Color(bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f);
            bytes += 4;
        }
        MakeDevice(static_cast<std::uint32_t>(image.width), static_cast<std::uint32_t>(image.height), std::move(colors));
        return true;
    }

    void MakeDevice(std::uint32_t width, std::uint32_t height, std::vector<Color> colors)
    {
        ++createCalls;
        m_width = width;
        m_height = height;
        m_source = std::move(colors);
        m_source.resize(static_cast<std::size_t>(width) * height, Color(0.0f, 0.0f, 0.0f, 0.0f));
        m_device = m_source;
        SetCreated(true);
    }

    static cml::vector2f Reciprocal(const cml::vector2i& size)
    {
        return {size[0] > 0 ? 1.0f / static_cast<float>(size[0]) : 0.0f,
                size[1] > 0 ? 1.0f / static_cast<float>(size[1]) : 0.0f};
    }

    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    std::vector<Color> m_source;
    std::vector<Color> m_device;
    Rect m_mapped{0, 0, 0, 0};
};

} // namespace TestSupport
