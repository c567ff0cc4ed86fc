#include "engine/engine/text/LanguageText.h"

#include <fmt/args.h>
#include <fmt/xchar.h>

#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/StringUtils.h"

namespace Engine {
namespace {

// Texts log with the text manager, which loads them.
constinit LogSource s_log(L"TextManager", L"TEXTE");

} // namespace

LanguageText::LanguageText(const std::wstring& name)
    : NamedObject(name)
{
}

std::unique_ptr<Object> LanguageText::Clone() const
{
    return std::make_unique<LanguageText>(*this);
}

void LanguageText::SetCurrentText(std::wstring text)
{
    m_currentText = std::move(text);
    m_hasCurrentText = true;
}

void LanguageText::ClearCurrentText()
{
    m_currentText.clear();
    m_hasCurrentText = false;
}

std::wstring LanguageText::FormatArguments(std::initializer_list<FormatArgument> arguments) const
{
    if (!m_hasCurrentText)
        return m_fallbackText;

    fmt::dynamic_format_arg_store<fmt::wformat_context> store;
    store.reserve(arguments.size(), 0);
    for (const FormatArgument& argument : arguments)
        std::visit([&store](const auto& value) { store.push_back(value); }, argument.Get());
    try {
        return fmt::vformat(fmt::wstring_view(m_currentText), store);
    } catch (const fmt::format_error& e) {
        // A translator's typo must not take the screen down with it: show the text as written.
        if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
            Log(s_log, LogSeverity::ERR, LogLevel::L0).Get()
                << "Engine::LanguageText::Format" << " \"" << GetName() << "\" cannot format \"" << m_currentText
                << "\": " << ToWideString(e.what());
        return m_currentText;
    }
}

} // namespace Engine
