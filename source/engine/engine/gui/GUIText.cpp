/*
 * Keeps the fonts, styles, cursor and draw caches of a window's text in step with each other. Load
 * reads them from XML, and the setters store a change, mark the affected caches dirty and report
 * the GUI as changed. The normal and mark styles are only sources: SetMarkBlend mixes them into
 * the normal slot, and into the disabled slot while that follows the normal one. BuildSlot then
 * has the shared layout paint one of the two slots.
 */
#include "engine/engine/gui/GUIText.h"

#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/text/FontManager.h"
#include "engine/engine/text/IFont.h"

namespace Engine {

GUIText::GUIText(GUIWindow* owner)
    : GUITextTooltipBase(owner)
{
}

GUIText::GUIText(const GUIText& other) = default;
GUIText::~GUIText() = default;

std::shared_ptr<IFont> GUIText::FindFont(const std::wstring& name)
{
    return MyEngine::Instance().GetFontManager()->GetFont(name).lock();
}

std::shared_ptr<FontStyle> GUIText::FindFontStyle(const std::wstring& name)
{
    return MyEngine::Instance().GetFontManager()->GetFontStyle(name);
}

// Keys run from general to specific: FONTSTYLE sets the normal, mark and disabled looks, and the
// later keys override one look each.
void GUIText::Load(const XML::Node& node)
{
    LoadTextSource(node);
    std::wstring value;
    if (node.GetAttribute(value, L"FLAGS"))
        m_layout.SetFlags(static_cast<std::uint32_t>(TextAlign::FlagsFromString(value)));
    // A name the font manager lacks gives its default font; without one the layout keeps its own.
    if (node.GetAttribute(value, L"FONT"))
        m_layout.SetFont(FindFont(value));
    if (node.GetAttribute(value, L"FONTSTYLE")) {
        const std::shared_ptr<FontStyle> style = FindFontStyle(value);
        m_normalStyle = *style;
        m_markStyle = *style;
        m_normalSlot.SetFontStyle(style);
        m_disabledSlot.SetFontStyle(style);
    }
    if (node.GetAttribute(value, L"FONTSTYLE_NORMAL")) {
        const std::shared_ptr<FontStyle> style = FindFontStyle(value);
        m_normalStyle = *style;
        m_normalSlot.SetFontStyle(style);
    }
    if (node.GetAttribute(value, L"FONTSTYLE_MARK"))
        m_markStyle = *FindFontStyle(value);
    if (node.GetAttribute(value, L"FONTSTYLE_DISABLED")) {
        m_disabledSlot.SetFontStyle(FindFontStyle(value));
        m_disabledUsesNormal = false;
    }
    bool separate = false;
    // Read last, so it has the final say on whether the disabled look follows the normal one, even
    // after FONTSTYLE_DISABLED.
    if (node.GetAttribute(separate, L"FONTSTYLE_DISABLED_SEPERATE"))
        m_disabledUsesNormal = !separate;
    if (const XML::Node* allowed = node.GetChild(L"ALLOWED_CHARS")) {
        // Characters are added to the set, so several properties combine and repeated ones count
        // once.
        for (const XML::Property& text : allowed->GetProperties())
            m_allowedChars.insert(text.GetText().begin(), text.GetText().end());
    }
}

void GUIText::SetCursorPos(const std::int32_t& position)
{
    // Leaving early on an equal value spares both caches a rebuild.
    if (position == m_cursorPos)
        return;
    m_cursorPos = position;
    SetCachesDirty();
    MarkGUIChanged();
}

void GUIText::SetShowCursor(bool show)
{
    if (show == m_showCursor)
        return;
    m_showCursor = show;
    SetCachesDirty();
    MarkGUIChanged();
}

void GUIText::SetCursorChar(wchar_t character)
{
    if (character == m_cursorChar)
        return;
    m_cursorChar = character;
    SetCachesDirty();
    MarkGUIChanged();
}

void GUIText::SetFontStyleNormal(const FontStyle& style)
{
    // Stores the source style only; the normal slot takes it up at the next SetMarkBlend.
    m_normalStyle = style;
    m_enabledCache.dirty = true;
    MarkGUIChanged();
}

void GUIText::SetFontStyleMark(const FontStyle& style)
{
    m_markStyle = style;
    m_enabledCache.dirty = true;
    MarkGUIChanged();
}

void GUIText::SetDisabledFontStyle(const FontStyle& style)
{
    m_disabledSlot.SetFontStyle(style);
    m_disabledCache.dirty = true;
    MarkGUIChanged();
}

void GUIText::SetFont(const std::shared_ptr<IFont>& font)
{
    m_layout.SetFont(font);
    m_normalSlot.SetFont(font);
    m_disabledSlot.SetFont(font);
    SetCachesDirty();
    MarkGUIChanged();
}

void GUIText::SetMarkBlend(float t)
{
    FontStyle blended = FontStyle::Interpolate(m_normalStyle, m_markStyle, t);
    // Drawing sets the blend whenever it rebuilds the text (a clock's new digits): styles the
    // slots already have change no pixel, and marking the GUI changed would ask for a second,
    // identical frame.
    if (blended == m_normalSlot.GetStyle() && (!m_disabledUsesNormal || blended == m_disabledSlot.GetStyle()))
        return;
    // Must come before the disabled slot is updated, since that copies the style from this slot.
    m_normalSlot.SetFontStyle(blended);
    MarkGUIChanged();
    m_enabledCache.dirty = true;
    if (m_disabledUsesNormal)
        SetDisabledFontStyle(m_normalSlot.GetStyle());
}

void GUIText::MarkTextChanged() const
{
    // A text without an owner, or whose owner belongs to no GUI system, has nobody to tell.
    if (m_owner != nullptr && m_owner->GetGUISystem() != nullptr)
        m_owner->GetGUISystem()->MarkTextChanged();
}

void GUIText::TextChanged()
{
    GUITextTooltipBase::TextChanged();
    SetCachesDirty();
}

bool GUIText::BuildSlot(bool enabled, const RECTANGLE<float>& area)
{
    // One layout serves both slots, so the text and area are set before each build; what the
    // previous build left there may belong to the other look.
    m_layout.SetText(GetText());
    m_layout.SetRect(area);
    return m_layout.BuildStyledSprites(enabled ? m_normalSlot : m_disabledSlot);
}

void GUIText::SetCachesDirty()
{
    m_enabledCache.dirty = true;
    m_disabledCache.dirty = true;
}

} // namespace Engine
