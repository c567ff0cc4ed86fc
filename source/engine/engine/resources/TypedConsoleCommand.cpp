/*
 * Splits a typed console line into a name and arguments and keeps lowered copies beside them for
 * reading numbers and flags. Parse rebuilds both sets together, so an index fits either one.
 */
#include "engine/engine/resources/TypedConsoleCommand.h"

#include <sstream>

#include "engine/engine/foundation/StringUtils.h"

namespace Engine {

TypedConsoleCommand::TypedConsoleCommand(std::wstring text)
{
    Parse(std::move(text));
}

void TypedConsoleCommand::Parse(std::wstring text)
{
    // The words are copies, so the text can be moved away afterwards. "give  gold 5" yields the
    // name "give" and the arguments "gold" and "5".
    std::vector<std::wstring> words = SplitString(text, L' ');
    m_text = std::move(text);
    m_args.clear();
    if (words.empty()) {
        m_name = m_text;
    } else {
        m_name = std::move(words.front());
        m_args.assign(std::make_move_iterator(words.begin() + 1), std::make_move_iterator(words.end()));
    }

    m_loweredText = ToLower(m_text);
    m_loweredName = ToLower(m_name);
    m_loweredArgs.clear();
    m_loweredArgs.reserve(m_args.size());
    for (const auto& arg : m_args)
        m_loweredArgs.push_back(ToLower(arg));
}

template <class Value>
Value TypedConsoleCommand::ReadLoweredArg(int index) const
{
    const bool inRange = index >= 0 && index < GetArgCount();
    std::wistringstream stream(inRange ? m_loweredArgs[static_cast<std::size_t>(index)] : std::wstring());
    // On an empty stream the extraction stops before it writes anything, so this zero is what an
    // index out of range returns.
    Value value{};
    stream >> value;
    return value;
}

std::int32_t TypedConsoleCommand::GetArgInt(int index) const
{
    // Reading stops at the first character that doesn't fit: "12.7" gives 12. "3000000000" gives
    // the limit, 2147483647.
    return ReadLoweredArg<std::int32_t>(index);
}

std::uint32_t TypedConsoleCommand::GetArgUInt(int index) const
{
    return ReadLoweredArg<std::uint32_t>(index);
}

double TypedConsoleCommand::GetArgDouble(int index) const
{
    return ReadLoweredArg<double>(index);
}

bool TypedConsoleCommand::GetArgBool(int index) const
{
    // Without boolalpha the word "true" is no number and reads as false.
    return ReadLoweredArg<bool>(index);
}

std::wstring TypedConsoleCommand::GetArgText(int index) const
{
    if (index < 0 || index >= GetArgCount())
        return {};
    return m_args[static_cast<std::size_t>(index)];
}

} // namespace Engine
