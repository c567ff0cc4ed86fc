#pragma once

#include <cstdint>
#include <string>

#include "engine/engine/foundation/SigSlot.h"

namespace Engine {

class GUIWindow;
class LanguageText;
namespace XML {
class Node;
}

// Where a window text or a tool-tip takes its text from: a literal, the id of a localised text,
// a text variable, or the owner window's own text. The source keeps itself connected to the
// engine's text and language managers and announces every change that touches its text.
//
// Which changes each mode follows: the text id (1) its own text, or any text while the id is
// passed through the marker replacement; the variable (2) its variable; the literal (0) any text
// only while the literal is passed through the marker replacement; the owner text (3) nothing.
// The text and id modes and the variable mode also follow every language change. Connections are
// made with the largest priority, so a source hears of a change after the text manager.
class GUITextTooltipBase : public SigSlot::has_slots {
public:
    enum Mode : std::int32_t { LITERAL = 0, TEXT_ID = 1, VARIABLE = 2, OWNER_TEXT = 3 };
    static constexpr std::uint32_t kPriority = 2147483647;

    explicit GUITextTooltipBase(GUIWindow* owner);
    // Copies the flags, texts, mode and owner; connected wherever the source is.
    GUITextTooltipBase(const GUITextTooltipBase& other);
    GUITextTooltipBase& operator=(const GUITextTooltipBase&) = delete;
    ~GUITextTooltipBase() override;

    // Each setter switches to its mode (leaving the change signals of another mode first),
    // stores, and when anything changed calls TextChanged and marks the GUI changed. A literal
    // with macro follows text and language changes; so does a text id. One connection per
    // signal, however often a setter runs.
    void SetText(const std::wstring& text, const bool& macro);
    void SetTextId(const std::wstring& id, const bool& macro);
    void SetVariable(const std::wstring& name);

    // The resolved text, after the text hook's listeners had their say.
    std::wstring GetText() const;
    // The mode; for a literal, 1 when it reads as the stored text id's text, 2 when it reads as
    // the text of the stored variable name, else 0.
    std::int32_t DetectTextSource() const;

    void SetOwnerWindow(GUIWindow* owner) { m_owner = owner; }
    GUIWindow* GetOwnerWindow() const { return m_owner; }
    std::int32_t GetMode() const { return m_mode; }
    const std::wstring& GetLiteral() const { return m_literal; }
    const std::wstring& GetTextId() const { return m_textId; }
    const std::wstring& GetVariable() const { return m_variable; }
    bool IsTextIdMacro() const { return m_textIdMacro; }
    bool IsLiteralMacro() const { return m_literalMacro; }
    void SetTextIdMacro(bool macro) { m_textIdMacro = macro; }
    void SetLiteralMacro(bool macro) { m_literalMacro = macro; }

    // Emits SignalTextChanged with the owner window.
    virtual void TextChanged();

    // "TEXT" (attribute, then the first text value of a "TEXT" child), "TEXT_ID", "VARIABLE",
    // "TEXT_ID_COMBO" and "TEXT_COMBO" (the id or literal with its macro flag set, no new
    // connection), "IS_TEXT_ID_COMBO" and "IS_TEXT_COMBO"; the last setter decides the mode.
    void LoadTextSource(const XML::Node& node);

    // Slots of the text manager's text and variable signals and the language manager's
    // language-changed signal; they return 0, so the emission goes on.
    int onTextChanged(LanguageText& text);
    int onLanguageChanged(const std::wstring& language);

    // (owner window, this source, text): a listener may rewrite the text.
    SigSlot::signal3<const GUIWindow*, const GUITextTooltipBase&, std::wstring&> TextHook;
    // The owner window (none without one).
    SigSlot::signal1<GUIWindow*> SignalTextChanged;

protected:
    // TextChanged, then MarkTextChanged.
    void Notify();
    void MarkGUIChanged() const;
    // The new text marks the whole GUI changed, unless the owner lays it out itself (GUIText).
    virtual void MarkTextChanged() const;

    bool m_textIdMacro = false;
    bool m_literalMacro = false;
    std::wstring m_textId;
    std::wstring m_literal;
    std::wstring m_variable;
    std::int32_t m_mode = LITERAL;
    GUIWindow* m_owner;

private:
    enum class Follow { TEXTS, VARIABLES };
    // One connection each to the text manager's signal of that kind and to the language-changed
    // signal.
    void Connect(Follow follow);
};

} // namespace Engine
