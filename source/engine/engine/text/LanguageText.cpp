#include "engine/engine/text/LanguageText.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include <fmt/args.h>
#include <fmt/xchar.h>

#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/text/LanguageManager.h"
#include "engine/engine/text/TextManager.h"

namespace Engine {
namespace {

// Texts log with the text manager, which loads them.
constinit LogSource s_log(L"TextManager", L"TEXTE");

void Join(LanguageText::TextParts& entry)
{
    entry.text.clear();
    for (const LanguageText::TextParts::Part& part : entry.parts)
        entry.text += part.value;
}

// The widths and precisions that the replacement fields of a format text ask for, added up
// ("{:>20}" and "{0:.3f}" ask for 20 and 3). Digits before a field's ':' are its argument index,
// which costs nothing.
std::uint64_t RequestedFieldSizes(std::wstring_view text)
{
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'{')
            continue;
        if (i + 1 < text.size() && text[i + 1] == L'{') {
            ++i;
            continue;
        }
        bool inSpecification = false;
        std::uint64_t number = 0;
        int depth = 0;
        for (++i; i < text.size(); ++i) {
            const wchar_t c = text[i];
            if (inSpecification && c >= L'0' && c <= L'9') {
                number = std::min<std::uint64_t>(number * 10 + static_cast<std::uint64_t>(c - L'0'), 1ull << 32);
                continue;
            }
            total += number;
            number = 0;
            if (c == L':' && depth == 0)
                inSpecification = true;
            else if (c == L'{')
                ++depth;
            else if (c == L'}' && depth-- == 0)
                break;
        }
        total += number;
    }
    return total;
}

std::wstring JoinedTextValues(const XML::Node& node)
{
    std::wstring joined;
    for (const XML::Property& value : node.GetProperties())
        joined += value.GetText();
    return joined;
}

} // namespace

LanguageText::LanguageText(const std::wstring& id, const std::wstring& language, TextManager* manager)
    : NamedObject(id)
    , m_currentLanguage(IsVariableId(id) ? std::wstring(kVariableLanguage) : language)
    , m_variable(IsVariableId(id))
    , m_manager(manager)
{
    StoreEntry(m_currentLanguage, std::make_shared<TextParts>());
    SelectCurrentEntry();
}

LanguageText::LanguageText(const XML::Node& node, const std::wstring& language, TextManager* manager)
    : NamedObject(node)
    , m_variable(IsVariableId(GetName()))
    , m_manager(manager)
{
    m_currentLanguage = m_variable ? std::wstring(kVariableLanguage) : language;
    Load(node);
}

LanguageText::LanguageText(const LanguageText& other)
    : NamedObject(other)
    , SignalTextChanged(other.SignalTextChanged)
    , m_currentLanguage(other.m_currentLanguage)
    , m_variable(other.m_variable)
    , m_manager(other.m_manager)
{
    for (const auto& [language, entry] : other.m_entries)
        m_entries.emplace(language, std::make_shared<TextParts>(*entry));
    SelectCurrentEntry();
}

LanguageText::~LanguageText() = default;

std::unique_ptr<Object> LanguageText::Clone() const
{
    return std::make_unique<LanguageText>(*this);
}

bool LanguageText::IsVariableId(std::wstring_view id)
{
    return id.starts_with(L"$(") && id.ends_with(L')');
}

bool LanguageText::Load(const XML::Node& node)
{
    if (m_variable) {
        StoreEntry(kVariableLanguage, Parse(JoinedTextValues(node), L"Engine::LanguageText::Load"));
        SelectCurrentEntry();
        return true;
    }
    const XML::Attribute* language = node.FindAttribute(L"LANG");
    if (language != nullptr && m_manager != nullptr) {
        LanguageManager& languages = m_manager->GetLanguageManager();
        // The announcement of a new active language reached only the texts registered so far.
        if (languages.AddLanguage(language->GetText()))
            m_currentLanguage = languages.GetActiveLanguageName();
    }
    if (language != nullptr)
        StoreEntry(language->GetText(), Parse(JoinedTextValues(node), L"Engine::LanguageText::Load"));
    SelectCurrentEntry();
    return language != nullptr;
}

const std::wstring& LanguageText::GetCurrentText() const
{
    return m_current != nullptr ? m_current->text : m_fallbackText;
}

void LanguageText::SetText(const std::wstring& source)
{
    StoreEntry(m_currentLanguage, Parse(source, L"Engine::LanguageText::SetText"));
    SelectCurrentEntry();
    SignalTextChanged.emit(*this);
}

void LanguageText::RefreshVariables()
{
    bool changed = false;
    for (auto& [language, entry] : m_entries)
        changed = Resolve(*entry, L"Engine::LanguageText::RefreshVariables") || changed;
    if (changed)
        SignalTextChanged.emit(*this);
}

void LanguageText::SetCurrentLanguage(const std::wstring& language)
{
    if (!m_variable)
        m_currentLanguage = language;
    SelectCurrentEntry();
}

const LanguageText::TextParts* LanguageText::GetEntry(const std::wstring& language) const
{
    const auto found = m_entries.find(language);
    return found == m_entries.end() ? nullptr : found->second.get();
}

std::shared_ptr<LanguageText::TextParts> LanguageText::Parse(std::wstring_view source, const wchar_t* method)
{
    auto entry = std::make_shared<TextParts>();
    if (source.size() > kMaxLength) {
        source = source.substr(0, kMaxLength);
        entry->cut = true;
        if (s_log.IsEnabled(LogSeverity::WARN, LogLevel::L0))
            Log(s_log, LogSeverity::WARN, LogLevel::L0).Get()
                << method << " \"" << GetName() << "\" is longer than " << kMaxLength
                << " characters; the rest is dropped";
    }
    std::vector<TextParts::Part>& parts = entry->parts;
    std::size_t rest = 0;
    for (std::size_t open = source.find(L"$(", rest); open != std::wstring_view::npos;
         open = source.find(L"$(", rest)) {
        if (open > rest)
            parts.push_back({false, {}, std::wstring(source.substr(rest, open - rest))});
        const std::size_t close = source.find(L')', open);
        rest = close == std::wstring_view::npos ? source.size() : close + 1;
        parts.push_back({true, std::wstring(source.substr(open, rest - open)), {}});
    }
    if (rest < source.size())
        parts.push_back({false, {}, std::wstring(source.substr(rest))});
    Resolve(*entry, method);
    Join(*entry);
    return entry;
}

bool LanguageText::Resolve(TextParts& entry, const wchar_t* method)
{
    // The literals never change and fit (the source was cut to fit); the variables share the
    // room they leave, in text order.
    std::size_t room = kMaxLength;
    for (const TextParts::Part& part : entry.parts) {
        if (!part.variable)
            room -= std::min(room, part.value.size());
    }
    bool changed = false;
    bool cut = false;
    for (TextParts::Part& part : entry.parts) {
        if (!part.variable)
            continue;
        std::wstring_view value;
        std::shared_ptr<LanguageText> variable;
        if (m_manager != nullptr) {
            variable = m_manager->GetVariable(part.variableName);
            value = variable->GetCurrentText();
        }
        if (value.size() > room) {
            value = value.substr(0, room);
            cut = true;
        }
        room -= value.size();
        if (value != part.value) {
            part.value.assign(value);
            changed = true;
        }
    }
    if (changed)
        Join(entry);
    if (cut && !entry.cut) {
        entry.cut = true;
        if (s_log.IsEnabled(LogSeverity::WARN, LogLevel::L0))
            Log(s_log, LogSeverity::WARN, LogLevel::L0).Get()
                << method << " \"" << GetName() << "\" would read more than " << kMaxLength
                << " characters with its variables; the rest is dropped";
    }
    return changed;
}

void LanguageText::StoreEntry(const std::wstring& language, std::shared_ptr<TextParts> entry)
{
    m_entries.insert_or_assign(language, std::move(entry));
}

void LanguageText::SelectCurrentEntry()
{
    const auto found = m_entries.find(m_currentLanguage);
    m_current = found == m_entries.end() ? nullptr : found->second.get();
}

std::wstring LanguageText::FormatArguments(std::initializer_list<FormatArgument> arguments) const
{
    if (m_current == nullptr)
        return m_fallbackText;
    return FormatText(GetName(), m_current->text, std::span<const FormatArgument>(arguments.begin(), arguments.size()));
}

std::wstring LanguageText::FormatText(const std::wstring& name, const std::wstring& text,
                                      std::span<const FormatArgument> arguments)
{
    // fmt pads a field of width 2000000000 faithfully; a text from a file may not cost that.
    if (RequestedFieldSizes(text) > kMaxLength) {
        if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
            Log(s_log, LogSeverity::ERR, LogLevel::L0).Get()
                << "Engine::LanguageText::Format" << " \"" << name << "\" cannot format \"" << text
                << "\": its field widths and precisions add up to more than " << kMaxLength;
        return text;
    }
    fmt::dynamic_format_arg_store<fmt::wformat_context> store;
    store.reserve(arguments.size(), 0);
    for (const FormatArgument& argument : arguments)
        std::visit([&store](const auto& value) { store.push_back(value); }, argument.Get());
    try {
        return fmt::vformat(fmt::wstring_view(text), store);
    } catch (const fmt::format_error& e) {
        // A translator's typo must not take the screen down with it: show the text as written.
        if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
            Log(s_log, LogSeverity::ERR, LogLevel::L0).Get()
                << "Engine::LanguageText::Format" << " \"" << name << "\" cannot format \"" << text
                << "\": " << ToWideString(e.what());
        return text;
    }
}

} // namespace Engine
