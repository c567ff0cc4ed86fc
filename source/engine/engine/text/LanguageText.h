#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/text/FormatArgument.h"

namespace Engine {

// One localised text. Holds what formatting reads of it: whether the current language has a
// text, that text as it currently reads (variable references already replaced by their
// values), and the fallback text used when it has none. Read without a lock; only the owner
// that loads and refreshes texts changes it.
class LanguageText : public NamedObject {
public:
    LanguageText() = default;
    explicit LanguageText(const std::wstring& name);

    std::unique_ptr<Object> Clone() const override;

    bool HasCurrentText() const { return m_hasCurrentText; }
    const std::wstring& GetCurrentText() const { return m_currentText; }
    const std::wstring& GetFallbackText() const { return m_fallbackText; }

    void SetCurrentText(std::wstring text);
    void ClearCurrentText();

    // Formats the arguments into the current text ("{}" the next argument, "{1}" by index,
    // "{:.2f}" with a specification, "{{" for a brace). Without a current text, the fallback
    // text. A format text that does not fit the arguments is logged as an error (category
    // "TEXTE") and returned unformatted.
    template <class... Args>
    std::wstring Format(const Args&... args) const
    {
        return FormatArguments({FormatArgument(args)...});
    }

private:
    std::wstring FormatArguments(std::initializer_list<FormatArgument> arguments) const;

    bool m_hasCurrentText = false;
    std::wstring m_currentText;
    std::wstring m_fallbackText; // nothing fills it: a text missing in the language formats as ""
};

} // namespace Engine
