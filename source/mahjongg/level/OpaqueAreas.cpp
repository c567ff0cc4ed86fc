/*
 * Keeps a table of the opaque area of each tile picture, keyed by the texture's address. Find
 * answers from the table alone; Measure reads the pixels, lets MeasurePixels compute the area and
 * stores it. MeasureSet runs through a tile set's plain pictures ahead of drawing and measures
 * those that Find does not know yet. The mutex guards the table only and is not held while pixels
 * are read.
 */
#include "mahjongg/level/OpaqueAreas.h"

#include <algorithm>

#include "engine/engine/resources/FileBuffer.h"
#include "engine/engine/rendering/Texture2D.h"
#include "mahjongg/tiles/MahjonggTyp.h"
#include "mahjongg/tiles/SteinSet.h"
#include "mahjongg/tiles/SteinTyp.h"

namespace Mahjongg {

OpaqueAreas& OpaqueAreas::Shared()
{
    static OpaqueAreas shared;
    return shared;
}

bool OpaqueAreas::Find(const std::shared_ptr<Engine::Texture2D>& texture, Engine::RECTANGLE<float>& area) const
{
    const std::lock_guard lock(m_lock);
    const auto found = m_known.find(texture.get());
    // The address alone proves nothing, since a new texture may lie where a freed one was. The old
    // entry's weak pointer then locks to null, which differs from the texture asked for, and the
    // picture counts as unmeasured.
    if (found == m_known.end() || found->second.texture.lock() != texture)
        return false;
    area = found->second.area;
    return true;
}

Engine::RECTANGLE<float> OpaqueAreas::Measure(const std::shared_ptr<Engine::Texture2D>& texture)
{
    Engine::RECTANGLE<float> area(0.0f, 0.0f, 0.0f, 0.0f);
    if (!texture)
        return area;
    // Read without the table's lock: reading may resume the texture, which takes the device's.
    const Engine::Texture2D::Rect& used = texture->GetUsedRect();
    std::shared_ptr<Engine::FileBuffer> pixels;
    if ((!texture->GetParent() || texture->IsCut()) && used.R > used.L && used.B > used.T &&
        texture->GetPixelData(pixels, used) && pixels)
        area = MeasurePixels(pixels->GetData(), static_cast<std::uint32_t>(used.R - used.L),
                             static_cast<std::uint32_t>(used.B - used.T));
    const std::lock_guard lock(m_lock);
    const auto emplaced = m_known.try_emplace(texture.get());
    const auto entry = emplaced.first;
    // A new key: drop the entries of textures gone since, so the table follows the live sets.
    if (emplaced.second) {
        // The new entry's weak pointer is still empty and so counts as expired; without this
        // exception the sweep would erase it and leave entry dangling.
        const auto* const kept = &*entry;
        std::erase_if(m_known, [kept](const auto& known) { return &known != kept && known.second.texture.expired(); });
    }
    entry->second = Known{texture, area};
    return area;
}

void OpaqueAreas::MeasureIfNew(const std::weak_ptr<Engine::Texture2D>& weak)
{
    const std::shared_ptr<Engine::Texture2D> texture = weak.lock();
    Engine::RECTANGLE<float> known;
    if (texture && !Find(texture, known))
        Measure(texture);
}

void OpaqueAreas::MeasureSet(const SteinSet& set)
{
    // The plain role only: most tiles of every board; a bonus or goal face is measured when a
    // board first draws it, which spares the loading the set's many pictures no board shows.
    constexpr std::int32_t role = SteinTyp::NORMAL;
    for (const bool reverse : {false, true}) {
        for (const SteinSet::DepthTexture& slice : set.GetDepthTextures(role, reverse))
            MeasureIfNew(slice.texture);
    }
    for (const std::shared_ptr<MahjonggTyp>& kind : set.GetTyps()) {
        MeasureIfNew(kind->GetTexture(role));
        MeasureIfNew(kind->GetPrecapTexture(role));
    }
    MeasureIfNew(set.GetOverlay(SteinSet::Overlay::SHADOW));
}

Engine::RECTANGLE<float> OpaqueAreas::MeasurePixels(const std::uint8_t* rgba, std::uint32_t width,
                                                    std::uint32_t height)
{
    // The greatest distance from the edge at which a texel below full alpha lies; -1 means that
    // every texel is opaque.
    std::int64_t ring = -1;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            if (rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 3] == 255)
                continue;
            const std::uint32_t edge = std::min({x, y, width - 1 - x, height - 1 - y});
            ring = std::max<std::int64_t>(ring, edge);
        }
    }
    // One step leaves the last ring with a translucent texel, the second keeps bilinear filtering
    // from reaching it. With 10 by 10 texels and translucent ones only at the border, ring is 0,
    // inset 2 and the area runs from 0.2 to 0.8. At 4 by 4 nothing would be left, so the result is
    // empty.
    const float inset = static_cast<float>(ring + 2);
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    if (w <= 2.0f * inset || h <= 2.0f * inset)
        return {0.0f, 0.0f, 0.0f, 0.0f};
    return {inset / w, inset / h, (w - inset) / w, (h - inset) / h};
}

} // namespace Mahjongg
