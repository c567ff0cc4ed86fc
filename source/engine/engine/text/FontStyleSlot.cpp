#include "engine/engine/text/FontStyleSlot.h"

#include "engine/engine/text/IFont.h"

namespace Engine {

FontStyleSlot::FontStyleSlot(const FontStyleSlot& other)
    : m_font(other.m_font)
    , m_layoutStamp(other.m_layoutStamp)
    , m_styleStamp(other.m_styleStamp)
    , m_style(other.m_style)
{
}

FontStyleSlot& FontStyleSlot::operator=(const FontStyleSlot& other)
{
    if (this == &other)
        return *this;
    m_sprites.clear();
    m_spriteInfos.clear();
    m_font = other.m_font;
    m_layoutStamp = other.m_layoutStamp;
    m_styleStamp = other.m_styleStamp;
    m_style = other.m_style;
    return *this;
}

void FontStyleSlot::SetFont(const std::weak_ptr<IFont>& font)
{
    const bool same = !font.owner_before(m_font) && !m_font.owner_before(font);
    m_font = font;
    if (!same)
        m_layoutStamp = -1;
}

void FontStyleSlot::SetFontStyle(const FontStyle& style)
{
    if (style == m_style)
        return;
    m_style = style;
    m_styleStamp = -1;
}

void FontStyleSlot::SetFontStyle(const std::shared_ptr<FontStyle>& style)
{
    if (style) {
        SetFontStyle(*style);
    } else if (!m_style.GetLayers().empty()) {
        m_style = FontStyle();
        m_styleStamp = -1;
    }
}

} // namespace Engine
