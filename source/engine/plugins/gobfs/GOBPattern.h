#pragma once
// Entry lookup in a game archive: requested names become lower-case keys with '\' separators,
// and a key is matched against entry names with '*' as the only wildcard.

#include <string>
#include <string_view>
#include <vector>

namespace GOBFS {

// The lookup key of a requested name or pattern: '/' becomes '\', separators are collapsed and
// trimmed, A to Z are lowered. A last component with neither '.' nor '*' names a folder and
// keeps one trailing '\', so it never matches a file entry. The archive root is the empty key.
std::wstring MakeLookupKey(std::wstring_view name);

// A key compiled for matching. '*' stands for any run of characters; everything else, '?'
// included, stands for itself. An empty pattern, or one of stars only, matches every name.
class GOBPattern {
public:
    explicit GOBPattern(std::wstring_view key);

    bool Matches(std::wstring_view name) const;

private:
    std::vector<std::wstring> m_pieces;
    bool m_anchoredAtStart = true;
    bool m_anchoredAtEnd = true;
};

} // namespace GOBFS
