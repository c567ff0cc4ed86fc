// Points and lines of ISprite, built on DrawSprite, CreateQuads and DrawQuad so that every
// back-end draws them without code of its own.
#include "engine/engine/rendering/ISprite.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/engine/foundation/TransformFlags.h"
#include "engine/engine/rendering/SpriteDrawParams.h"
#include "engine/engine/rendering/SpriteDrawType.h"
#include "engine/engine/rendering/SpritePlacement.h"
#include "engine/engine/rendering/SpriteScaleOptions.h"
#include "engine/engine/rendering/Texture2D.h"

namespace Engine {
namespace {

constexpr std::int32_t kPlacementFlags = TransformFlags::RELATIV_TO_SIZE | TransformFlags::MOVE_ROTCENTER_TO_POSITION;

// One stretched copy of the texture in the given colour, nothing else.
SpriteDrawParams PlainParams(const cml::vector4f& color)
{
    const cml::vector4f zero(0.0f, 0.0f, 0.0f, 0.0f);
    return SpriteDrawParams(color, SpriteDrawType::DEFAULT, SpriteDrawType::DEFAULT, cml::vector2f(1.0f, 1.0f), zero,
                            zero, SpriteScaleOptions::NONE, cml::vector2f(1.0f, 1.0f), cml::vector2i(1, 1), zero);
}

// Radians from the x axis, y down; a zero vector points along +y.
float DirectionAngle(const cml::vector2f& direction)
{
    const float length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1]);
    const float x = length > 0.0f ? direction[0] / length : 0.0f;
    const float y = length > 0.0f ? direction[1] / length : 0.0f;
    if (x > 0.0f)
        return std::atan(y / x);
    if (x < 0.0f)
        return std::atan(y / x) + 3.14159265f;
    return y < 0.0f ? 4.712389f : 1.5707964f;
}

// Sprite mode 1 while it lives; the requested mode again afterwards, also when drawing throws.
class LineMode {
public:
    explicit LineMode(ISprite& sprite)
        : m_sprite(sprite)
        , m_previous(sprite.GetSpriteParam().mode)
    {
        m_sprite.SetParamMode(1);
    }
    ~LineMode() { m_sprite.SetParamMode(m_previous); }
    LineMode(const LineMode&) = delete;
    LineMode& operator=(const LineMode&) = delete;

private:
    ISprite& m_sprite;
    std::int32_t m_previous;
};

} // namespace

bool ISprite::DrawPoint(const SpriteVertex& point, const float& size, const std::weak_ptr<Texture2D>& texture)
{
    std::vector<SpriteVertex> points = std::move(m_linePoints);
    points.assign(1, point);
    const bool drawn = DrawPoints(points, size, texture);
    m_linePoints = std::move(points);
    return drawn;
}

bool ISprite::DrawPoints(const std::vector<SpriteVertex>& points, const float& size,
                         const std::weak_ptr<Texture2D>& texture)
{
    const LineMode mode(*this);
    const std::weak_ptr<Texture2D>& used = texture.expired() ? m_pointTexture : texture;
    for (const SpriteVertex& point : points) {
        const SpritePlacement placement(point.position, cml::vector2f(size, size), 0.0f, cml::vector2f(0.5f, 0.5f),
                                        kPlacementFlags);
        DrawSprite(used, placement, PlainParams(point.color));
    }
    return true;
}

bool ISprite::DrawLine(const SpriteVertex& a, const SpriteVertex& b, const float& width,
                       const std::weak_ptr<Texture2D>& texture, const float& endWidth)
{
    std::vector<SpriteVertex> points = std::move(m_linePoints);
    points.assign({a, b});
    const bool drawn = DrawLineStrip(points, width, texture, endWidth);
    m_linePoints = std::move(points);
    return drawn;
}

bool ISprite::DrawLineStrip(const std::vector<SpriteVertex>& points, const float& width,
                            const std::weak_ptr<Texture2D>& texture, const float& endWidth)
{
    const LineMode mode(*this);
    const bool widthVaries = endWidth >= 0.0f && endWidth != width;
    const std::weak_ptr<Texture2D>& used = texture.expired() ? m_lineTexture : texture;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const SpriteVertex& p0 = points[i - 1];
        const SpriteVertex& p1 = points[i];
        const cml::vector2f along = p1.position - p0.position;
        const float length = std::sqrt(along[0] * along[0] + along[1] * along[1]);
        const SpritePlacement placement(p0.position, cml::vector2f(length, width), DirectionAngle(along),
                                        cml::vector2f(0.0f, 0.5f), kPlacementFlags);
        const SpriteDrawParams params = PlainParams(p0.color);
        const bool colorsDiffer = !(p0.color == p1.color);
        if (!widthVaries && !colorsDiffer) {
            DrawSprite(used, placement, params);
            continue;
        }

        const auto alive = used.lock();
        if (!alive)
            continue;
        const Texture2D::Rect& usedRect = alive->GetUsedRect();
        const RECTANGLE<float> texRect(static_cast<float>(usedRect.L), static_cast<float>(usedRect.T),
                                       static_cast<float>(usedRect.R), static_cast<float>(usedRect.B));
        // Borrowed as DrawSprite does; DrawQuad below lays out nothing into it.
        std::vector<SpriteDesc> pieces = std::move(m_pieces);
        pieces.clear();
        CreateQuads(pieces, placement, params, texRect, used);
        const QUAD<float> strip = placement.GetQuad();
        for (const SpriteDesc& piece : pieces) {
            SpriteQuad quad = piece.ToSpriteQuad();
            for (SpriteVertex* vertex : {&quad.topLeft, &quad.topRight, &quad.bottomLeft, &quad.bottomRight}) {
                const cml::vector2f relative = strip.GetRelCoords(vertex->position);
                const float u = relative[0];
                if (colorsDiffer)
                    vertex->color = p0.color * (1.0f - u) + p1.color * u;
                if (widthVaries) {
                    const cml::vector2f middle = strip.GetRelPoint(cml::vector2f(u, 0.5f));
                    const cml::vector2f outward = vertex->position - middle;
                    const float distance = std::sqrt(outward[0] * outward[0] + outward[1] * outward[1]);
                    // A vertex on the middle line has no side to move to.
                    if (distance > 0.0f)
                        vertex->position = middle + outward * ((width * (1.0f - u) + endWidth * u) * 0.5f / distance);
                }
            }
            DrawQuad(quad, 0);
        }
        pieces.clear();
        m_pieces = std::move(pieces);
    }
    return false;
}

} // namespace Engine
