#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "engine/engine/gui/GUIDrawCache.h"
#include "engine/engine/gui/GUITextTooltipBase.h"
#include "engine/engine/text/FontStyle.h"
#include "engine/engine/text/TextAlign.h"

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

    // What the text is drawn with in one look (enabled or disabled): its style and font, and
    // whether what was built for the style still holds (-1: no).
    //
    // Stands in for the font-style slot of the text drawing until it joins the window text:
    // then the slot builds and keeps the text's sprites itself.
    struct StyleSlot {
        FontStyle style;
        std::shared_ptr<IFont> font;
        std::int32_t styleStamp = -1;
    };

    // What the window text hands to its text layout.
    //
    // Stands in for the text layout until it joins the window text: the layout then takes the
    // flags and font and lays the text out when a pass is due.
    struct LayoutParams {
        std::int32_t flags = kDefaultLayoutFlags;
        std::shared_ptr<IFont> font;
        bool passDue = true;
    };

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

    std::int32_t GetCursorPos() const { return m_cursorPos; }
    bool IsShowCursor() const { return m_showCursor; }
    wchar_t GetCursorChar() const { return m_cursorChar; }
    const FontStyle& GetFontStyleNormal() const { return m_normalStyle; }
    const FontStyle& GetFontStyleMark() const { return m_markStyle; }
    bool IsDisabledUsingNormal() const { return m_disabledUsesNormal; }
    const std::set<wchar_t>& GetAllowedChars() const { return m_allowedChars; }
    const StyleSlot& GetNormalSlot() const { return m_normalSlot; }
    const StyleSlot& GetDisabledSlot() const { return m_disabledSlot; }
    const LayoutParams& GetLayoutParams() const { return m_layout; }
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

    LayoutParams m_layout;
    StyleSlot m_normalSlot;
    StyleSlot m_disabledSlot;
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
