/*
 * Resolves a window or tool-tip text from one of four modes and tells the owner when that result
 * may have changed. A setter records the mode and its value, and Connect hooks the object up to
 * manager signals that can alter such a text. The slots filter those signals by mode and hand the
 * relevant ones to Notify. No resolved text is kept, so each GetText call looks it up again and
 * passes it through TextHook.
 */
#include "engine/engine/gui/GUITextTooltipBase.h"

#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUIText.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/text/LanguageManager.h"
#include "engine/engine/text/LanguageText.h"
#include "engine/engine/text/TextManager.h"

namespace Engine {

namespace {

TextManager& Texts()
{
    return *MyEngine::Instance().GetTextManager();
}

} // namespace

GUITextTooltipBase::GUITextTooltipBase(GUIWindow* owner)
    : m_owner(owner)
{
}

GUITextTooltipBase::GUITextTooltipBase(const GUITextTooltipBase& other) = default;
GUITextTooltipBase::~GUITextTooltipBase() = default;

void GUITextTooltipBase::Connect(Follow follow)
{
    TextManager& texts = Texts();
    auto& changes = follow == Follow::TEXTS ? texts.SignalTextChanged : texts.SignalVariableChanged;
    // Dropping this object's earlier connection first keeps repeated calls, such as SetText with
    // macro run twice, from notifying twice per change.
    changes.disconnect(this);
    changes.connect(this, &GUITextTooltipBase::onTextChanged, kPriority);
    auto& languages = texts.GetLanguageManager().LanguageChanged;
    languages.disconnect(this);
    languages.connect(this, &GUITextTooltipBase::onLanguageChanged, kPriority);
}

void GUITextTooltipBase::SetText(const std::wstring& text, const bool& macro)
{
    // Compared before the members are overwritten; a repeated identical call stays silent.
    const bool changed = m_mode != LITERAL || m_literal != text || m_literalMacro != macro;
    if (m_mode != LITERAL)
        disconnect_all();
    if (macro)
        Connect(Follow::TEXTS);
    m_mode = LITERAL;
    m_literal = text;
    m_literalMacro = macro;
    if (changed)
        Notify();
}

void GUITextTooltipBase::SetTextId(const std::wstring& id, const bool& macro)
{
    const bool changed = m_mode != TEXT_ID || m_textId != id || m_textIdMacro != macro;
    // Within the same mode no reconnect is needed: the slot compares names with whatever id is
    // stored when the signal arrives.
    if (m_mode != TEXT_ID) {
        disconnect_all();
        Connect(Follow::TEXTS);
    }
    m_mode = TEXT_ID;
    m_textId = id;
    m_textIdMacro = macro;
    if (changed)
        Notify();
}

void GUITextTooltipBase::SetVariable(const std::wstring& name)
{
    const bool changed = m_mode != VARIABLE || m_variable != name;
    if (m_mode != VARIABLE) {
        disconnect_all();
        Connect(Follow::VARIABLES);
    }
    m_mode = VARIABLE;
    m_variable = name;
    if (changed)
        Notify();
}

std::wstring GUITextTooltipBase::GetText() const
{
    std::wstring text;
    switch (m_mode) {
    case LITERAL:
        text = m_literalMacro ? Texts().ReplaceVariables(m_literal) : m_literal;
        break;
    case TEXT_ID:
        text = Texts().GetText(m_textId)->GetCurrentText();
        if (m_textIdMacro)
            text = Texts().ReplaceVariables(text);
        break;
    case VARIABLE:
        text = Texts().GetVariable(m_variable)->GetCurrentText();
        break;
    case OWNER_TEXT:
        // When this object is itself the owner's text, asking the owner would call this method
        // again without end; the text stays empty instead.
        if (m_owner != nullptr && &m_owner->GetText() != this)
            text = m_owner->GetText().GetText();
        break;
    default:
        break;
    }
    TextHook.emit(m_owner, *this, text);
    return text;
}

// The stored literal is compared unreplaced with texts in the current language, so the answer can
// differ after a language switch. The id is tried first and wins when both would match.
std::int32_t GUITextTooltipBase::DetectTextSource() const
{
    if (m_mode != LITERAL)
        return m_mode;
    std::wstring idText = Texts().GetText(m_textId)->GetCurrentText();
    if (m_textIdMacro)
        idText = Texts().ReplaceVariables(idText);
    if (idText == m_literal)
        return TEXT_ID;
    if (Texts().GetText(m_variable)->GetCurrentText() == m_literal)
        return VARIABLE;
    return LITERAL;
}

void GUITextTooltipBase::TextChanged()
{
    SignalTextChanged.emit(m_owner);
}

// The keys are applied in a fixed order and values of earlier modes stay stored: a node with
// TEXT_ID and TEXT_COMBO ends as a literal but still holds the id, which DetectTextSource can
// match.
void GUITextTooltipBase::LoadTextSource(const XML::Node& node)
{
    std::wstring value;
    if (node.GetAttribute(value, L"TEXT"))
        SetText(value, false);
    if (const XML::Node* child = node.GetChild(L"TEXT"); child != nullptr && !child->GetProperties().empty())
        SetText(child->GetProperties().front().GetText(), false);
    if (node.GetAttribute(value, L"TEXT_ID"))
        SetTextId(value, false);
    if (node.GetAttribute(value, L"VARIABLE"))
        SetVariable(value);
    if (node.GetAttribute(value, L"TEXT_ID_COMBO")) {
        SetTextId(value, false);
        m_textIdMacro = true;
    }
    if (node.GetAttribute(value, L"TEXT_COMBO")) {
        SetText(value, false);
        m_literalMacro = true;
    }
    // Read last, so an explicit flag overrides what the combo keys just set.
    node.GetAttribute(m_textIdMacro, L"IS_TEXT_ID_COMBO");
    node.GetAttribute(m_literalMacro, L"IS_TEXT_COMBO");
}

int GUITextTooltipBase::onTextChanged(LanguageText& text)
{
    // A replaced text may embed other texts, so comparing its own name is not enough and any text
    // counts.
    const bool follows = (m_mode == TEXT_ID && (m_textIdMacro || text.GetName() == m_textId)) ||
                         (m_mode == VARIABLE && text.GetName() == m_variable) ||
                         (m_mode == LITERAL && m_literalMacro);
    if (follows)
        Notify();
    return 0;
}

int GUITextTooltipBase::onLanguageChanged(const std::wstring&)
{
    if (m_mode == TEXT_ID || m_mode == VARIABLE || (m_mode == LITERAL && m_literalMacro))
        Notify();
    return 0;
}

void GUITextTooltipBase::Notify()
{
    TextChanged();
    MarkTextChanged();
}

void GUITextTooltipBase::MarkTextChanged() const { MarkGUIChanged(); }

void GUITextTooltipBase::MarkGUIChanged() const
{
    if (m_owner != nullptr)
        m_owner->MarkGUIChanged();
}

} // namespace Engine
