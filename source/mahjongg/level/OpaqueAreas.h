#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "engine/engine/foundation/RECTANGLE.h"

namespace Engine {
class Texture2D;
}

namespace Mahjongg {

class SteinSet;

// What each tile picture covers opaquely, measured once from its pixels and shared by every
// tile drawer (a level's, a preview's), so a new level reads no pixels for the pictures an
// earlier drawer or the loading measured. Areas are in fractions of the texture's used
// rectangle; an empty one means nothing there is opaque.
//
// Threads: any thread may ask; measuring reads pixels, which may make the texture's device
// data, so it runs where textures may be made (the loading, the render path). The table's lock
// is an inner lock: nothing else is taken while it is held.
class OpaqueAreas {
public:
    static OpaqueAreas& Shared();

    // False while the texture is not measured; a texture made where a freed one was is new.
    bool Find(const std::shared_ptr<Engine::Texture2D>& texture, Engine::RECTANGLE<float>& area) const;
    // Reads the texture's pixels and keeps what they cover opaquely. Only a texture that holds
    // its own pixels is read: a part's rectangle lies in its parent's and counts as not opaque.
    Engine::RECTANGLE<float> Measure(const std::shared_ptr<Engine::Texture2D>& texture);
    // The set's plain faces, their precaps, its plain body slices and its shadow that are not
    // measured yet: the set's first board frame then neither makes these textures nor reads
    // their pixels.
    void MeasureSet(const SteinSet& set);

    // The texels of a picture (R, G, B, A rows) that are opaque together with every texel
    // bilinear filtering reads beside them: the largest rectangle inset equally from the edges
    // that holds no texel below full alpha, shrunk by one texel, in fractions of the picture.
    static Engine::RECTANGLE<float> MeasurePixels(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height);

private:
    struct Known {
        std::weak_ptr<Engine::Texture2D> texture;
        Engine::RECTANGLE<float> area{0.0f, 0.0f, 0.0f, 0.0f};
    };

    void MeasureIfNew(const std::weak_ptr<Engine::Texture2D>& texture);

    mutable std::mutex m_lock;
    std::unordered_map<const Engine::Texture2D*, Known> m_known;
};

} // namespace Mahjongg
