#include "engine/engine/rendering/ISprite.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/GraphicsDebugProfiler.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/rendering/SpriteBatchFlags.h"
#include "engine/engine/rendering/SpriteDrawParams.h"
#include "engine/engine/rendering/SpritePlacement.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/rendering/TextureManager.h"

namespace Engine {
namespace {

struct Switch {
    std::uint32_t on;
    std::uint32_t off;
    bool byDefault;
};

constexpr Switch kSwitches[] = {
    {SpriteBatchFlags::FORCE_SORT_TEXTURE, SpriteBatchFlags::FORCE_NO_SORT_TEXTURE, false},
    {SpriteBatchFlags::FORCE_CULL_SPRITES, SpriteBatchFlags::FORCE_NO_CULL_SPRITES, false},
    {SpriteBatchFlags::FORCE_BATCHING, SpriteBatchFlags::FORCE_NO_BATCHING, true},
    {SpriteBatchFlags::FORCE_DRAW_COLOR_ONLY, SpriteBatchFlags::FORCE_NO_DRAW_COLOR_ONLY, false},
    {SpriteBatchFlags::FORCE_ALPHA_CHANNEL, SpriteBatchFlags::FORCE_NO_ALPHA_CHANNEL, true},
    {SpriteBatchFlags::FORCE_USE_EXTRA_COLOR, SpriteBatchFlags::FORCE_NO_USE_EXTRA_COLOR, false},
};

// Brackets a stretch of work for the graphics debugger while one is installed and enabled.
class ProfilerEvent {
public:
    explicit ProfilerEvent(const wchar_t* name)
    {
        GraphicsDebugProfiler::Slot& slot = GraphicsDebugProfiler::Global();
        if (slot.enabled.load(std::memory_order_acquire))
            m_profiler = slot.profiler.load(std::memory_order_acquire);
        if (m_profiler)
            m_profiler->BeginEvent(name);
    }
    ~ProfilerEvent()
    {
        if (m_profiler)
            m_profiler->EndEvent();
    }
    ProfilerEvent(const ProfilerEvent&) = delete;
    ProfilerEvent& operator=(const ProfilerEvent&) = delete;

private:
    GraphicsDebugProfiler* m_profiler = nullptr;
};

bool SameParams(const SpriteParam& a, const SpriteParam& b)
{
    return a.flags == b.flags && a.mode == b.mode && a.extraColor == b.extraColor;
}

SpriteVertex Midpoint(const SpriteVertex& a, const SpriteVertex& b)
{
    return SpriteVertex::Lerp(a, b, 0.5f);
}

// Writes every pixel of a new texture; a texture that was not made stays as it is.
template <class PixelColor>
void FillTexture(Texture2D& texture, std::uint32_t width, std::uint32_t height, PixelColor colorAt)
{
    const Texture2D::Rect whole(0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    if (!texture.Lock(whole, LockFlags::WRITE, 0))
        return;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x)
            texture.SetPixel(colorAt(x, y), x, y);
    }
    texture.Unlock(0);
}

} // namespace

ISprite::ISprite(const std::wstring& name, IRenderer* renderer)
    : Object(name)
    , m_renderer(renderer)
{
}

ISprite::~ISprite()
{
    if (!m_renderer)
        return;
    try {
        TextureManager* manager = m_renderer->GetTextureManager();
        manager->RemoveTexture(m_lineTexture);
        manager->RemoveTexture(m_pointTexture);
        manager->RemoveTexture(m_substituteTexture);
    } catch (const error&) {
        // The manager went first: it took its textures with it.
    }
}

SpriteParam ISprite::ResolveSpriteParam(const SpriteParam& request, const SpriteOptions& options)
{
    SpriteParam resolved;
    resolved.mode = request.mode;
    for (int i = 0; i < 4; ++i)
        resolved.extraColor[i] = request.extraColor[i] * options.extraColor[i];
    std::uint32_t flags = 0;
    for (const Switch& entry : kSwitches) {
        bool on = entry.byDefault;
        if (request.flags & entry.on)
            on = true;
        else if (request.flags & entry.off)
            on = false;
        else if (options.flags & entry.on)
            on = true;
        else if (options.flags & entry.off)
            on = false;
        flags |= on ? entry.on : entry.off;
    }
    resolved.flags = flags;
    return resolved;
}

SpriteParam ISprite::SetSpriteParam(const SpriteParam& request)
{
    const ProfilerEvent event(L"ISprite::SetSpriteParam()");
    const SpriteParam previous = m_requested;
    const SpriteParam resolved = ResolveSpriteParam(request, m_drawOptions);
    if (!SameParams(resolved, m_effective)) {
        // What is batched was meant for the old parameters.
        Flush();
        m_requested = request;
        m_effective = resolved;
        UpdateFFDParams();
    }
    return previous;
}

std::int32_t ISprite::SetParamMode(std::int32_t mode)
{
    const std::int32_t previous = m_effective.mode;
    if (SpriteModesDisabled())
        mode = 0;
    if (mode != m_effective.mode)
        SetSpriteParam(SpriteParam(m_requested.flags, mode, m_requested.extraColor));
    return previous;
}

cml::vector4f ISprite::SetExtraColor(const cml::vector4f& color)
{
    const cml::vector4f previous = m_effective.extraColor;
    if (!(color == m_effective.extraColor))
        SetSpriteParam(SpriteParam(m_requested.flags, m_requested.mode, color));
    return previous;
}

void ISprite::SetDrawOptions(const SpriteOptions& options)
{
    const SpriteOptions old = m_drawOptions;
    m_drawOptions = options;
    if (SpriteModesDisabled())
        m_drawOptions.mode = 0;
    if (m_drawOptions.flags != old.flags || m_drawOptions.mode != old.mode)
        SetSpriteParam(m_requested);
}

bool ISprite::DrawSprite(const std::weak_ptr<Texture2D>& texture, const SpritePlacement& placement,
                         const SpriteDrawParams& params, const RECTANGLE<float>* texRect)
{
    RECTANGLE<float> rectangle;
    if (texRect) {
        rectangle = *texRect;
    } else {
        const auto alive = texture.lock();
        if (!alive)
            return false;
        const Texture2D::Rect& used = alive->GetUsedRect();
        rectangle = RECTANGLE<float>(static_cast<float>(used.L), static_cast<float>(used.T),
                                     static_cast<float>(used.R), static_cast<float>(used.B));
    }
    // A back-end that draws sprites from within AddSprite finds the kept list empty and lays
    // its own out in a list of its own.
    std::vector<SpriteDesc> pieces = std::move(m_pieces);
    pieces.clear();
    CreateQuads(pieces, placement, params, rectangle, texture);
    bool added = false;
    for (const SpriteDesc& piece : pieces)
        added = AddSprite(piece) || added;
    pieces.clear();
    m_pieces = std::move(pieces);
    return added;
}

bool ISprite::DrawTriangles(const std::vector<SpriteTriangle>& triangles, const unsigned& levels)
{
    bool drawn = false;
    for (const SpriteTriangle& triangle : triangles)
        drawn = DrawTriangle(triangle, levels) || drawn;
    return drawn;
}

bool ISprite::DrawQuads(const std::vector<SpriteQuad>& quads, const unsigned& levels)
{
    bool drawn = false;
    for (const SpriteQuad& quad : quads)
        drawn = DrawQuad(quad, levels) || drawn;
    return drawn;
}

bool ISprite::DrawQuad(const SpriteQuad& quad, const unsigned& levels)
{
    if (levels > 0) {
        const bool first = DrawTriangleSubdivided(quad.topLeft, quad.topRight, quad.bottomRight, quad.texture, levels);
        const bool second =
            DrawTriangleSubdivided(quad.topLeft, quad.bottomRight, quad.bottomLeft, quad.texture, levels);
        return first || second;
    }
    const bool first = AddTriangle(quad.topLeft, quad.topRight, quad.bottomRight, quad.texture);
    const bool second = AddTriangle(quad.topLeft, quad.bottomRight, quad.bottomLeft, quad.texture);
    return first || second;
}

bool ISprite::DrawTriangle(const SpriteTriangle& triangle, const unsigned& levels)
{
    if (levels > 0)
        return DrawTriangleSubdivided(triangle.a, triangle.b, triangle.c, triangle.texture, levels);
    return AddTriangle(triangle.a, triangle.b, triangle.c, triangle.texture);
}

bool ISprite::DrawTriangleSubdivided(const SpriteVertex& a, const SpriteVertex& b, const SpriteVertex& c,
                                     const std::weak_ptr<Texture2D>& texture, const unsigned& levels)
{
    return SubdivideTriangle(a, b, c, texture, 0, levels);
}

bool ISprite::SubdivideTriangle(const SpriteVertex& a, const SpriteVertex& b, const SpriteVertex& c,
                                const std::weak_ptr<Texture2D>& texture, unsigned depth, unsigned levels)
{
    if (depth == levels)
        return AddTriangle(a, b, c, texture);
    const SpriteVertex ab = Midpoint(a, b);
    const SpriteVertex bc = Midpoint(b, c);
    const SpriteVertex ca = Midpoint(c, a);
    // Every quarter is drawn, whatever the others report.
    const bool first = SubdivideTriangle(a, ab, ca, texture, depth + 1, levels);
    const bool second = SubdivideTriangle(b, bc, ab, texture, depth + 1, levels);
    const bool third = SubdivideTriangle(c, ca, bc, texture, depth + 1, levels);
    const bool fourth = SubdivideTriangle(ab, bc, ca, texture, depth + 1, levels);
    return first && second && third && fourth;
}

bool ISprite::InitDefaultTextures()
{
    if (!Init())
        return false;
    if (!m_renderer)
        return true;
    TextureManager* manager = m_renderer->GetTextureManager();

    // The texture is kept (and given back by the destructor) also when it cannot be made.
    const auto create = [manager](std::weak_ptr<Texture2D>& slot, std::int32_t size) -> std::shared_ptr<Texture2D> {
        slot = manager->CreateTexture2D();
        std::shared_ptr<Texture2D> texture = slot.lock();
        if (!texture)
            return nullptr;
        Texture2DInfo info;
        info.width = size;
        info.height = size;
        info.mipLevels = 1;
        return texture->CreateFromUserEingabe(info).ok ? texture : nullptr;
    };

    const Texture2D::Color white(1.0f, 1.0f, 1.0f, 1.0f);
    const Texture2D::Color black(0.0f, 0.0f, 0.0f, 1.0f);
    const Texture2D::Color clear(0.0f, 0.0f, 0.0f, 0.0f);

    if (const auto line = create(m_lineTexture, 16))
        FillTexture(*line, 16, 16, [&](std::uint32_t, std::uint32_t) { return white; });
    if (const auto point = create(m_pointTexture, 32)) {
        FillTexture(*point, 32, 32, [&](std::uint32_t x, std::uint32_t y) {
            const float dx = static_cast<float>(x) - 15.5f;
            const float dy = static_cast<float>(y) - 15.5f;
            return std::sqrt(dx * dx + dy * dy) <= 15.5f ? white : clear;
        });
    }
    if (const auto substitute = create(m_substituteTexture, 32)) {
        FillTexture(*substitute, 32, 32,
                    [&](std::uint32_t x, std::uint32_t y) { return (x / 8 + y / 8) % 2 == 1 ? black : white; });
    }
    return true;
}

} // namespace Engine
