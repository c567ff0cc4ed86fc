#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "engine/engine/gui/GUIDrawCache.h"
#include "engine/engine/gui/GUITextTooltipBase.h"
#include "engine/engine/text/FontStyle.h"
#include "engine/engine/text/FontStyleSlot.h"
#include "engine/engine/text/TextAlign.h"
#include "engine/engine/text/TextLayout.h"

namespace Engine {

class IFont;

// The text of a window: a text source (GUITextTooltipBase), the fonts and font styles of its
// normal, marked and disabled looks, the draw caches of the enabled and disabled look, a
// text-entry cursor and the characters a text entry on the window accepts. Every change of how
// the text looks sets the draw caches it touches dirty and marks the GUI changed.
class GUIText : public GUITextTooltipBase {
public:
    static constexpr std::uint32_t kDefaultLayoutFlags =
        TextAlign::HCENTER | TextAlign::VCENTER | TextAlign::WORDBREAK | TextAlign::CLIP;

    explicit GUIText(GUIWindow* owner);
    // Every field, the caches and the allowed characters included.
    GUIText(const GUIText& other);
    ~GUIText() override;

    // The text source, then "FLAGS", "FONT", "FONTSTYLE", "FONTSTYLE_NORMAL", "FONTSTYLE_MARK",
    // "FONTSTYLE_DISABLED", "FONTSTYLE_DISABLED_SEPERATE" and the first "ALLOWED_CHARS" child.
    void Load(const XML::Node& node);

    void SetCursorPos(const std::int32_t& position);
    void SetShowCursor(bool show);
    void SetCursorChar(wchar_t character);
    void SetFontStyleNormal(const FontStyle& style);
    void SetFontStyleMark(const FontStyle& style);
    // The disabled slot takes the style when it differs.
    void SetDisabledFontStyle(const FontStyle& style);
    void SetFont(const std::shared_ptr<IFont>& font);
    // The normal slot shows the blend of the normal and the mark style at t (and the disabled
    // one too while it follows the normal one).
    void SetMarkBlend(float t);

    // Emits the text-changed signal, then sets both draw caches dirty.
    void TextChanged() override;
    // Only where the owner lays the text out anew changes: the drawing finds out where.
    void MarkTextChanged() const override;

    // The slot of one look (the normal one while enabled, else the disabled one), painted by
    // the layout's styled build after the layout took the current text and the area. False when
    // nothing moved since the last build (the slot's sprites are still those).
    bool BuildSlot(bool enabled, const RECTANGLE<float>& area);

    std::int32_t GetCursorPos() const { return m_cursorPos; }
    bool IsShowCursor() const { return m_showCursor; }
    wchar_t GetCursorChar() const { return m_cursorChar; }
    const FontStyle& GetFontStyleNormal() const { return m_normalStyle; }
    const FontStyle& GetFontStyleMark() const { return m_markStyle; }
    bool IsDisabledUsingNormal() const { return m_disabledUsesNormal; }
    const std::set<wchar_t>& GetAllowedChars() const { return m_allowedChars; }
    const FontStyleSlot& GetNormalSlot() const { return m_normalSlot; }
    const FontStyleSlot& GetDisabledSlot() const { return m_disabledSlot; }
    const FontStyleSlot& GetSlot(bool enabled) const { return enabled ? m_normalSlot : m_disabledSlot; }
    TextLayout& GetLayout() { return m_layout; }
    const TextLayout& GetLayout() const { return m_layout; }
    GUIDrawCache& GetEnabledCache() { return m_enabledCache; }
    GUIDrawCache& GetDisabledCache() { return m_disabledCache; }
    const GUIDrawCache& GetEnabledCache() const { return m_enabledCache; }
    const GUIDrawCache& GetDisabledCache() const { return m_disabledCache; }

    // The font manager's answers for the names a window file gives: the font of that name, else
    // the default font (possibly none); the style of that name, else the default style (shared,
    // never none).
    static std::shared_ptr<IFont> FindFont(const std::wstring& name);
    static std::shared_ptr<FontStyle> FindFontStyle(const std::wstring& name);

private:
    void SetCachesDirty();

    TextLayout m_layout{std::wstring(), RECTANGLE<float>(0.0f, 0.0f, 0.0f, 0.0f), kDefaultLayoutFlags};
    FontStyleSlot m_normalSlot;
    FontStyleSlot m_disabledSlot;
    GUIDrawCache m_enabledCache;
    GUIDrawCache m_disabledCache;
    std::int32_t m_cursorPos = -1;
    bool m_showCursor = false;
    wchar_t m_cursorChar = L'|';
    FontStyle m_normalStyle;
    FontStyle m_markStyle;
    bool m_disabledUsesNormal = true;
    std::set<wchar_t> m_allowedChars;
};

} // namespace Engine
