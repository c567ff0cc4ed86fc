#pragma once

#include <cstddef>
#include <initializer_list>
#include <map>
#include <span>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/text/FormatArgument.h"

namespace Engine {

class TextManager;

// One localised text, named by its id: an entry per language and the entry of the current
// language, which is what the text reads. An entry is parsed from its source text into literal
// parts and variable parts: every "$(" opens a reference that ends at the next ")" (or at the
// end of the text), and the whole marker is the id of a variable text in the text manager. A
// variable part keeps the value it read last, so reading a text looks nothing up; the text
// manager refreshes the parts when a variable changes.
//
// A text whose id is itself a variable id ("$(PLAYER_NAME)") is a variable: it reads its
// "VARIABLE" entry whatever the language.
//
// An entry holds at most kMaxLength characters: the rest of a longer source text, or of a longer
// value of its variables, is dropped (logged once per entry).
//
// Texts are read and changed on one thread at a time (the game's update step), as the text
// manager that owns them is; nothing here takes a lock.
class LanguageText : public NamedObject {
public:
    static constexpr std::size_t kMaxLength = 65536;
    static constexpr const wchar_t* kVariableLanguage = L"VARIABLE";

    // One entry: its parts in text order and their joined values.
    struct TextParts {
        struct Part {
            bool variable = false;
            // The whole marker, "$(" and ")" included; empty for a literal.
            std::wstring variableName;
            // The literal itself, or the variable's text as it was read last.
            std::wstring value;
        };

        // Always the concatenation of the parts' values.
        std::wstring text;
        std::vector<Part> parts;
        // Set once characters had to be dropped.
        bool cut = false;
    };

    // A text with one empty entry for its current language: "VARIABLE" for a variable id, else
    // `language`. The manager (may be null: every variable then reads empty) is not owned.
    LanguageText(const std::wstring& id, const std::wstring& language, TextManager* manager);
    // A text named by the node's "NAME" (else by its object id), loaded from the node.
    LanguageText(const XML::Node& node, const std::wstring& language, TextManager* manager);
    // A deep copy of the entries; the copy is connected wherever the source's signal is.
    LanguageText(const LanguageText& other);
    LanguageText& operator=(const LanguageText&) = delete;
    ~LanguageText() override;

    std::unique_ptr<Object> Clone() const override;

    // A "TEXT" node: its text values, joined, become the entry of its "LANG" (of "VARIABLE" for
    // a variable, whose "LANG" is ignored), replacing an earlier one. A language that the node
    // names first is registered with the language manager; the text then takes the active
    // language as its current one. Without "LANG" a text that is no variable stores nothing and
    // returns false. Emits nothing.
    bool Load(const XML::Node& node) override;

    // The current entry's joined text, else the fallback text (empty).
    const std::wstring& GetCurrentText() const;
    bool HasCurrentText() const { return m_current != nullptr; }
    // Replaces the current language's entry, parsed from `source`, and emits SignalTextChanged.
    void SetText(const std::wstring& source);
    // Re-reads every variable part of every entry; emits SignalTextChanged when a value changed.
    void RefreshVariables();

    bool IsVariable() const { return m_variable; }
    const std::wstring& GetCurrentLanguage() const { return m_currentLanguage; }
    // Takes the language (a variable keeps "VARIABLE") and selects its entry; without one the
    // text reads the fallback text. Emits nothing.
    void SetCurrentLanguage(const std::wstring& language);
    // Null when the language has no entry.
    const TextParts* GetEntry(const std::wstring& language) const;

    // Formats the arguments into the current text ("{}" the next argument, "{1}" by index,
    // "{:.2f}" with a specification, "{{" for a brace). Without a current text, the fallback
    // text. A format text that does not fit the arguments is logged as an error (category
    // "TEXTE") and returned unformatted.
    template <class... Args>
    std::wstring Format(const Args&... args) const
    {
        return FormatArguments({FormatArgument(args)...});
    }

    // Format over a text that is no language text (a literal of a file): the same rules, the
    // same error line naming `name`.
    static std::wstring FormatText(const std::wstring& name, const std::wstring& text,
                                   std::span<const FormatArgument> arguments);

    // Begins with "$(" and ends with ")".
    static bool IsVariableId(std::wstring_view id);

    // The text itself, after every change of an entry.
    SigSlot::signal1<LanguageText&> SignalTextChanged;

private:
    friend class TextManager;

    using Entries = std::map<std::wstring, std::shared_ptr<TextParts>>;

    std::wstring FormatArguments(std::initializer_list<FormatArgument> arguments) const;
    // Parses the source into a new entry and resolves its variables.
    std::shared_ptr<TextParts> Parse(std::wstring_view source, const wchar_t* method);
    // Re-reads the variable parts; true when a value changed. Logs the first cut.
    bool Resolve(TextParts& entry, const wchar_t* method);
    void StoreEntry(const std::wstring& language, std::shared_ptr<TextParts> entry);
    void SelectCurrentEntry();

    Entries m_entries;
    TextParts* m_current = nullptr; // the current language's entry in m_entries, if any
    const std::wstring m_fallbackText; // nothing fills it: a text missing in the language reads ""
    std::wstring m_currentLanguage;
    bool m_variable = false;
    // Not owned; cleared when the manager goes before the text.
    TextManager* m_manager = nullptr;
};

} // namespace Engine
