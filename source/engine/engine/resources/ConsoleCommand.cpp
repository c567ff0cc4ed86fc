/*
 * Sets up a command's name, limits and help text, and matches typed text against the lowered name
 * without building a lowered copy of it.
 */
#include "engine/engine/resources/ConsoleCommand.h"

#include <algorithm>

#include "engine/engine/foundation/StringUtils.h"

namespace Engine {
namespace {

wchar_t LowerAscii(wchar_t character)
{
    return character >= L'A' && character <= L'Z' ? static_cast<wchar_t>(character - L'A' + L'a') : character;
}

} // namespace

// The lowered name is built from m_name, because the parameter has already been moved from.
ConsoleCommand::ConsoleCommand(std::wstring name, int minArgCount, std::wstring helpText, bool argumentsCallback)
    : m_name(std::move(name)),
      m_loweredName(ToLower(m_name)),
      m_minArgCount(minArgCount),
      m_helpText(std::move(helpText)),
      m_argumentsCallback(argumentsCallback)
{
}

bool ConsoleCommand::Is(std::wstring_view text) const
{
    // Lengths must agree too, so "sav" does not match "save".
    return std::ranges::equal(text, m_loweredName, {}, LowerAscii);
}

} // namespace Engine
