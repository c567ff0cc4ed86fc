#include "engine/engine/foundation/ValueList.h"

namespace Engine::XML {
namespace {

template <class T>
void ReadValues(const std::vector<Property>& values, std::span<T> out, bool zeroMissing)
{
    T last{};
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i < values.size()) {
            values[i].GetValue(last);
            out[i] = last;
        } else {
            out[i] = zeroMissing ? T{} : last;
        }
    }
}

} // namespace

ValueList::ValueList(std::wstring_view text, wchar_t delimiter)
    : m_delimiter(delimiter)
    , m_text(text)
{
    Split(m_text);
}

ValueList::ValueList(Property& property, wchar_t delimiter)
    : m_delimiter(delimiter)
    , m_text(property.GetText())
    , m_bound(&property)
{
    Split(m_text);
}

ValueList::~ValueList()
{
    Join();
}

const std::wstring& ValueList::Join()
{
    std::wstring joined;
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        if (i > 0)
            joined += m_delimiter;
        joined += m_values[i].GetText();
    }
    if (m_bound == nullptr) {
        m_text = std::move(joined);
        return m_text;
    }
    m_bound->SetText(std::move(joined));
    return m_bound->GetText();
}

Property* ValueList::At(std::size_t index)
{
    return index < m_values.size() ? &m_values[index] : nullptr;
}

const Property* ValueList::At(std::size_t index) const
{
    return index < m_values.size() ? &m_values[index] : nullptr;
}

std::vector<std::wstring> ValueList::ToStrings() const
{
    std::vector<std::wstring> texts;
    texts.reserve(m_values.size());
    for (const Property& value : m_values)
        texts.push_back(value.GetText());
    return texts;
}

void ValueList::Assign(const std::vector<std::wstring>& values)
{
    m_values.clear();
    m_values.reserve(values.size());
    for (const std::wstring& text : values)
        m_values.emplace_back(text);
}

void ValueList::GetFloats(std::span<float> out, bool zeroMissing) const
{
    ReadValues(m_values, out, zeroMissing);
}

void ValueList::GetInts(std::span<std::int32_t> out, bool zeroMissing) const
{
    ReadValues(m_values, out, zeroMissing);
}

void ValueList::GetULongs(std::span<std::uint32_t> out) const
{
    ReadValues(m_values, out, true);
}

void ValueList::SetFloats(std::span<const float> values)
{
    m_values.clear();
    m_values.reserve(values.size());
    for (float value : values)
        m_values.emplace_back(ToText(value));
}

void ValueList::Split(std::wstring_view text)
{
    while (!text.empty()) {
        const auto delimiter = text.find(m_delimiter);
        const auto piece = text.substr(0, delimiter);
        if (!piece.empty())
            m_values.emplace_back(std::wstring(piece));
        if (delimiter == std::wstring_view::npos)
            break;
        text.remove_prefix(delimiter + 1);
    }
}

} // namespace Engine::XML
