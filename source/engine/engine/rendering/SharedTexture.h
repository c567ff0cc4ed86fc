#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/Object.h"
#include "engine/engine/foundation/RECTANGLE.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/rendering/TextureFormat.h"

namespace Engine {

class Texture2D;
namespace XML {
class Node;
}

// A region of an atlas. Its rectangle and texture change whenever the atlas rebuilds.
struct SharedTexturePart {
    // Empty while the region is not placed.
    std::weak_ptr<Texture2D> texture;
    // In texels, without the atlas's spacing.
    RECTANGLE<std::uint32_t> rect{0, 0, 0, 0};
};

// A texture atlas: hands out regions of one texture, packed by the BinPacker hanging on it.
// When a region does not fit, the atlas builds a texture of the next listed size that can hold
// every region, packs them all again (largest first), copies their pixels over and replaces the
// old texture; freeing a region rebuilds too, so the atlas can shrink.
//
// The engine's texture manager owns the atlas texture (an unnamed one); the atlas holds it
// weakly and gives it back when it is destroyed. One thread at a time.
class SharedTexture : public Object {
public:
    struct Size {
        std::int32_t width = 0;
        std::int32_t height = 0;
    };

    // The one size, then a first texture.
    SharedTexture(std::int32_t width, std::int32_t height, TextureFormat::Enumeration textureFormat,
                  std::int32_t spacing, bool clear, const cml::vector4f& clearColor);
    // The defaults, then Load.
    explicit SharedTexture(const XML::Node& node);
    SharedTexture(const SharedTexture&) = delete;
    SharedTexture& operator=(const SharedTexture&) = delete;
    ~SharedTexture() override;

    // "SPACING", "CLEAR", "CLEAR_COLOR", "FORMAT" where present, and each text of the child
    // "SIZES" as a size ("width height"; a single number is a square), then Rebuild (0), whose
    // result it returns.
    bool Load(const XML::Node& node) override;
    using Object::Load;

    // Keeps the list free of doubles and ordered by area, equal areas in the order added. The
    // atlas is not rebuilt.
    void AddSize(std::int32_t width, std::int32_t height);
    // A new region, placed when the atlas has a texture; empty when no listed size can hold it
    // together with the others.
    std::shared_ptr<SharedTexturePart> Allocate(std::uint32_t width, std::uint32_t height);
    // Drops a region of this atlas and rebuilds; anything else changes nothing.
    void Release(const std::shared_ptr<SharedTexturePart>& part);
    // A new texture of the (attempt + 1)-th listed size whose area exceeds the regions' total,
    // or of a later one when the regions do not fit it by shape. False when none serves or the
    // texture cannot be made: then nothing has changed. A size with a side of 0 or less is never
    // chosen.
    bool Rebuild(int attempt);

    std::weak_ptr<Texture2D> GetTexture() const { return m_texture; }
    const std::vector<Size>& GetSizes() const { return m_sizes; }
    std::int32_t GetSpacing() const { return m_spacing; }
    bool GetClear() const { return m_clear; }
    const cml::vector4f& GetClearColor() const { return m_clearColor; }
    std::size_t GetPartCount() const { return m_parts.size(); }

    // Emitted after every successful rebuild.
    SigSlot::signal0 Changed;
    // Written directly; whoever changes it calls Rebuild (0).
    TextureFormat::Enumeration format = TextureFormat::ARGB8_U;

private:
    using Part = std::shared_ptr<SharedTexturePart>;

    // The spacing a region takes on the texture; a negative one would let regions overlap.
    std::uint32_t PackingSpacing() const;
    // One attempt of Rebuild: false with nothing changed, true with the new texture in place.
    // A failure by shape sets tryNext.
    bool BuildAttempt(int attempt, bool& tryNext);

    std::weak_ptr<Texture2D> m_texture;
    std::set<Part> m_parts;
    std::vector<Size> m_sizes;
    std::int32_t m_spacing = 0;
    bool m_clear = false;
    cml::vector4f m_clearColor{0.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace Engine
