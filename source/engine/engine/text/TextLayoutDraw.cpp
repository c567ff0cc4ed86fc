// Turning a laid-out text into sprites: the plain draw and the styled build.
#include "engine/engine/text/TextLayout.h"

#include <cmath>

#include "engine/engine/rendering/ISprite.h"
#include "engine/engine/rendering/SpriteDesc.h"
#include "engine/engine/text/FontStyleSlot.h"
#include "engine/engine/text/IFont.h"
#include "engine/engine/text/IFontGlyphEntry.h"
#include "engine/engine/text/TextAlign.h"

namespace Engine {
namespace {

// Gate for every glyph before a sprite is made from it. SpriteScale and GlyphSprites::Make read
// glyph.entry without a test of their own, so a new caller has to ask here first.
bool Paintable(const TextLayoutGlyph& glyph)
{
    return glyph.entry && glyph.entry->hasImage && glyph.entry->texture;
}

// Screen pixels per page pixel on each axis, the same product that ClipGlyph divides by. The two
// must agree, or a cut glyph would show the wrong piece of its page.
cml::vector2f SpriteScale(const TextLayoutGlyph& glyph)
{
    return {glyph.scale * glyph.entry->scaleX, glyph.scale * glyph.entry->scaleY};
}

// Makes the sprites of one glyph at given positions, clipped when the layout clips.
class GlyphSprites final : public IFontStylePainter {
public:
    GlyphSprites(const TextLayout& layout, const TextLayoutGlyph& glyph)
        : m_layout(layout)
        , m_glyph(glyph)
        , m_clip((layout.GetFlags() & TextAlign::CLIP) != 0)
    {
    }

    // False when the glyph lies outside the target rectangle.
    bool Make(const cml::vector2f& position, const cml::vector4f& color, SpriteDesc& sprite) const
    {
        // A copy, because ClipGlyph overwrites it; without clipping the glyph's own source
        // rectangle is used unchanged.
        RECTANGLE<float> source = m_glyph.sourceRect;
        cml::vector2f at = position;
        if (m_clip) {
            const RECTANGLE<float>& r = m_glyph.rect;
            // Corner from the requested position, size from the laid-out rectangle: a style layer
            // that paints the glyph shifted is cut where it really lands, not where the layout put
            // it.
            RECTANGLE<float> screen(position[0], position[1], position[0] + (r.R - r.L), position[1] + (r.B - r.T));
            if (!m_layout.ClipGlyph(m_glyph, screen, source))
                return false;
            // A cut on the left or top moves the corner; a cut on the right or bottom shows only
            // in the smaller source rectangle.
            at = cml::vector2f(screen.L, screen.T);
        }
        sprite = SpriteDesc(at, SpriteScale(m_glyph), &source, 0.0f, cml::vector2f(0.0f, 0.0f), color,
                            cml::vector4f(0.0f, 0.0f, 0.0f, 0.0f), cml::vector4f(0.0f, 0.0f, 0.0f, 0.0f),
                            cml::vector2f(0.0f, 0.0f), m_glyph.entry->texture);
        return true;
    }

    // Collects into a style slot.
    void Into(std::vector<SpriteDesc>& sprites, std::vector<TextLayoutSpriteInfo>& infos,
              const TextLayoutSpriteInfo& info)
    {
        // Only addresses are kept, so all three arguments must outlive the painting. Paint uses
        // them without a test, so this call has to come before it; Make alone does not need it.
        m_sprites = &sprites;
        m_infos = &infos;
        m_info = &info;
    }

    void Paint(const cml::vector2f& position, const cml::vector4f& color) override
    {
        SpriteDesc sprite(std::weak_ptr<Texture2D>(), color);
        if (!Make(position, color, sprite))
            return;
        // Both lists grow together, and only for a glyph that survived clipping, so entry n of the
        // infos describes sprite n.
        m_sprites->push_back(sprite);
        m_infos->push_back(*m_info);
    }

private:
    const TextLayout& m_layout;
    const TextLayoutGlyph& m_glyph;
    bool m_clip;
    std::vector<SpriteDesc>* m_sprites = nullptr;
    std::vector<TextLayoutSpriteInfo>* m_infos = nullptr;
    const TextLayoutSpriteInfo* m_info = nullptr;
};

cml::vector2f BasePosition(const TextLayoutGlyph& glyph)
{
    return {glyph.rect.L + glyph.offset[0], glyph.rect.T + glyph.offset[1]};
}

// The values follow the field order of TextLayoutSpriteInfo. The part's text is copied, so the
// info stays readable after the parts are parsed anew.
TextLayoutSpriteInfo InfoOf(const TextLayoutPart& part, const TextLayoutGlyph& glyph)
{
    return {part.partNumber, glyph.indexInPart, glyph.runningNumber, glyph.index, glyph.character, part.text};
}

} // namespace

bool TextLayout::ClipGlyph(const TextLayoutGlyph& glyph, RECTANGLE<float>& screen, RECTANGLE<float>& source) const
{
    const RECTANGLE<float>& target = m_rect;
    // Touching edges count as outside: a glyph that starts exactly at target.R is dropped.
    if (screen.L >= target.R || screen.R <= target.L || screen.T >= target.B || screen.B <= target.T)
        return false;
    // Screen pixels per page pixel; a glyph shrunk to nothing (or mirrored) is not cut.
    const float scaleX = glyph.entry ? glyph.scale * glyph.entry->scaleX : glyph.scale;
    const float scaleY = glyph.entry ? glyph.scale * glyph.entry->scaleY : glyph.scale;
    // Written as negated comparisons so that NaN fails too. The cuts below divide by these scales.
    if (!(scaleX > 0.0f) || !(scaleY > 0.0f) || !std::isfinite(scaleX) || !std::isfinite(scaleY))
        return false;
    source = glyph.entry ? glyph.entry->texRect : glyph.sourceRect;
    // Screen distances become page distances through the scale: with target.L 10, screen.L 4 and
    // scale 2, source.L moves right by 3 and screen.L becomes 10.
    if (screen.L < target.L) {
        source.L += (target.L - screen.L) / scaleX;
        screen.L = target.L;
    }
    // The difference is negative here, so the addition shrinks the source: target.R 100, screen.R
    // 106 and scale 2 give -3.
    if (screen.R > target.R) {
        source.R += (target.R - screen.R) / scaleX;
        screen.R = target.R;
    }
    if (screen.T < target.T) {
        source.T += (target.T - screen.T) / scaleY;
        screen.T = target.T;
    }
    if (screen.B > target.B) {
        source.B += (target.B - screen.B) / scaleY;
        screen.B = target.B;
    }
    return true;
}

void TextLayout::Draw(ISprite& sprite)
{
    // Has to finish before the shared lock is taken, because a parse takes the same lock
    // exclusively.
    Update();
    const RWLock::Hold hold = m_lock.LockShared();
    const auto drawGlyph = [&](const TextLayoutGlyph& glyph) {
        if (!Paintable(glyph))
            return;
        SpriteDesc desc(std::weak_ptr<Texture2D>(), glyph.color);
        if (GlyphSprites(*this, glyph).Make(BasePosition(glyph), glyph.color, desc))
            sprite.AddSprite(desc);
    };
    for (const TextLayoutPart& part : m_parts) {
        if (!part.IsVisible())
            continue;
        for (const TextLayoutGlyph& glyph : part.glyphs) {
            if (glyph.IsVisible())
                drawGlyph(glyph);
        }
    }
    // The cursor belongs to no part, so it needs its own call; coming last, it is added after the
    // text.
    if (m_cursor.IsVisible())
        drawGlyph(m_cursor);
    m_lock.Unlock(hold);
}

bool TextLayout::BuildStyledSprites(FontStyleSlot& slot)
{
    // Comes before the validity test, because a changed font or font generation flags a pass that
    // the test must see.
    SetFont(slot.m_font.lock());
    if (slot.m_styleStamp == 0 && slot.m_layoutStamp == m_passNumber && !m_layoutFlagged)
        return false;
    slot.m_sprites.clear();
    slot.m_spriteInfos.clear();
    Update();
    const RWLock::Hold hold = m_lock.LockShared();
    // When the slot's own font had expired, SetFont changed nothing and the slot takes over the
    // layout's font here.
    slot.m_font = m_font;

    const TextLayoutSpriteInfo cursorInfo{-1, -1, -1, -1, m_cursor.character, std::wstring()};
    const bool cursorShown = m_cursor.IsVisible() && Paintable(m_cursor);
    const std::vector<FontStyleLayer>& layers = slot.m_style.GetLayers();
    const auto eachGlyph = [&](auto&& paint) {
        for (const TextLayoutPart& part : m_parts) {
            if (!part.IsVisible())
                continue;
            for (const TextLayoutGlyph& glyph : part.glyphs) {
                if (glyph.IsVisible() && Paintable(glyph))
                    paint(glyph, InfoOf(part, glyph));
            }
        }
        if (cursorShown)
            paint(m_cursor, cursorInfo);
    };
    if (layers.empty()) {
        eachGlyph([&](const TextLayoutGlyph& glyph, const TextLayoutSpriteInfo& info) {
            GlyphSprites sprites(*this, glyph);
            sprites.Into(slot.m_sprites, slot.m_spriteInfos, info);
            sprites.Paint(BasePosition(glyph), glyph.color);
        });
    } else {
        // Layers are the outer loop, so one layer covers the whole text before the next begins.
        // With glyphs A and B, two layers and one sprite each, the order is A1 B1 A2 B2, which
        // keeps B1 from landing on top of A2.
        for (const FontStyleLayer& layer : layers) {
            if (!layer.draw)
                continue;
            eachGlyph([&](const TextLayoutGlyph& glyph, const TextLayoutSpriteInfo& info) {
                GlyphSprites sprites(*this, glyph);
                sprites.Into(slot.m_sprites, slot.m_spriteInfos, info);
                layer.PaintGlyph(glyph.color, BasePosition(glyph), sprites);
            });
        }
    }
    // Read after Update, which may have advanced the pass number; the number from before would
    // make the slot look stale at the next call.
    slot.m_layoutStamp = m_passNumber;
    slot.m_styleStamp = 0;
    m_lock.Unlock(hold);
    return true;
}

} // namespace Engine
