#include "engine/plugins/gobfs/GOBPattern.h"

namespace GOBFS {

std::wstring MakeLookupKey(std::wstring_view name)
{
    std::wstring text(name);
    for (wchar_t& c : text) {
        if (c == L'/')
            c = L'\\';
    }
    const std::size_t lastKept = text.find_last_not_of(L'\\');
    text.erase(lastKept == std::wstring::npos ? 0 : lastKept + 1);

    const std::size_t lastSeparator = text.rfind(L'\\');
    const std::size_t componentStart = lastSeparator == std::wstring::npos ? 0 : lastSeparator + 1;
    if (text.find_first_of(L".*", componentStart) == std::wstring::npos)
        text += L'\\';

    std::wstring key;
    key.reserve(text.size());
    for (wchar_t c : text) {
        if (c == L'\\' && (key.empty() || key.back() == L'\\'))
            continue;
        key += (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
    }
    return key;
}

GOBPattern::GOBPattern(std::wstring_view key)
{
    if (!key.empty() && key.front() == L'*')
        m_anchoredAtStart = false;
    if (!key.empty() && key.back() == L'*')
        m_anchoredAtEnd = false;
    std::size_t start = 0;
    while (start <= key.size()) {
        std::size_t star = key.find(L'*', start);
        if (star == std::wstring_view::npos)
            star = key.size();
        if (star > start)
            m_pieces.emplace_back(key.substr(start, star - start));
        start = star + 1;
    }
}

bool GOBPattern::Matches(std::wstring_view name) const
{
    if (m_pieces.empty())
        return true;

    std::size_t first = 0;
    std::size_t last = m_pieces.size();
    std::size_t position = 0;
    std::size_t limit = name.size();

    if (m_anchoredAtStart) {
        const std::wstring& piece = m_pieces.front();
        if (!name.starts_with(piece))
            return false;
        if (m_pieces.size() == 1 && m_anchoredAtEnd)
            return name.size() == piece.size();
        position = piece.size();
        ++first;
    }
    if (m_anchoredAtEnd) {
        const std::wstring& piece = m_pieces.back();
        if (!name.ends_with(piece) || name.size() - piece.size() < position)
            return false;
        limit = name.size() - piece.size();
        --last;
    }
    // Leftmost occurrences leave the most room for the pieces that follow.
    for (std::size_t i = first; i < last; ++i) {
        const std::wstring& piece = m_pieces[i];
        const std::size_t found = name.substr(0, limit).find(piece, position);
        if (found == std::wstring_view::npos)
            return false;
        position = found + piece.size();
    }
    return true;
}

} // namespace GOBFS
