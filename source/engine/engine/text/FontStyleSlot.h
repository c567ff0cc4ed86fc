#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/engine/rendering/SpriteDesc.h"
#include "engine/engine/text/FontStyle.h"
#include "engine/engine/text/TextLayoutSpriteInfo.h"

namespace Engine {

class IFont;

// A copy of a font style with the sprites a text layout built from it (TextLayout::
// BuildStyledSprites). The stamps tell a valid build from a stale one: the layout stamp is the
// layout's pass number at the build, the style stamp 0 while the sprites match the style; -1
// is invalid. A copy takes the font, the stamps and the style, not the sprites.
class FontStyleSlot {
public:
    FontStyleSlot() = default;
    FontStyleSlot(const FontStyleSlot& other);
    FontStyleSlot& operator=(const FontStyleSlot& other);

    // Another font than the one held makes the next build rebuild.
    void SetFont(const std::weak_ptr<IFont>& font);
    const std::weak_ptr<IFont>& GetFont() const { return m_font; }
    // Copies a style that differs (or drops the layers for an empty pointer) and invalidates
    // the sprites; an equal style changes nothing.
    void SetFontStyle(const std::shared_ptr<FontStyle>& style);
    // The same for a style held elsewhere: copied only when it differs.
    void SetFontStyle(const FontStyle& style);
    const FontStyle& GetStyle() const { return m_style; }

    const std::vector<SpriteDesc>& GetSprites() const { return m_sprites; }
    const std::vector<TextLayoutSpriteInfo>& GetSpriteInfos() const { return m_spriteInfos; }
    std::int32_t GetLayoutStamp() const { return m_layoutStamp; }
    std::int32_t GetStyleStamp() const { return m_styleStamp; }
    // A blend that replaced the style by hand marks it changed.
    void InvalidateStyle() { m_styleStamp = -1; }

private:
    friend class TextLayout;

    std::vector<SpriteDesc> m_sprites;
    std::vector<TextLayoutSpriteInfo> m_spriteInfos;
    std::weak_ptr<IFont> m_font;
    std::int32_t m_layoutStamp = -1;
    std::int32_t m_styleStamp = -1;
    FontStyle m_style;
};

} // namespace Engine
