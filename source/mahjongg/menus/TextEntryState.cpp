/*
 * Keeps a text under edit as two strings, m_before and m_after, with the cursor at their join, so
 * typing appends to the first. Load and SetText fill m_before, and SetCursorPos then shifts
 * characters between the two without changing the whole text. It rebuilds the tag list before each
 * move, so typing does not keep that list current. HandleKey deletes by moving the cursor across
 * the characters and then cutting off what crossed the join.
 */
#include "mahjongg/menus/TextEntryState.h"

#include <algorithm>
#include <cwctype>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/VirtualKeyCode.h"
#include "engine/engine/input/KeyState.h"

namespace Menues {

namespace {

using Key = Engine::VirtualKeyCode;

bool IsSeparator(wchar_t c)
{
    return c == L' ' || c == L'\n' || c == L'\r' || c == L'\t' || c == L'-';
}

} // namespace

void TextEntryState::Load(const Engine::XML::Node& node)
{
    std::wstring cursor;
    if (node.GetAttribute(cursor, L"CURSOR")) {
        const auto first = std::find_if(cursor.begin(), cursor.end(), [](wchar_t c) { return !std::iswspace(c); });
        if (first != cursor.end())
            m_cursorChar = *first;
    }
    node.GetAttribute(m_maxLength, L"MAX_LENGTH");
    node.GetAttribute(m_moveCursor, L"MANIPULATE_CURSORPOS");
    node.GetAttribute(m_clearOnFirstType, L"CLEAR_ON_FIRST_TYPE");
    node.GetAttribute(m_before, L"TEXT");
    std::uint32_t cursorPos = 0;
    // The position is capped at the current length, so TEXT has to be read before it.
    if (node.GetAttribute(cursorPos, L"CURSORPOS"))
        SetCursorPos(static_cast<std::int32_t>(cursorPos), true);
    node.ForEachProperty(m_refused);
    if (const Engine::XML::Node* allowed = node.GetChild(L"ALLOWED_CHARS")) {
        for (const auto& property : allowed->GetProperties()) {
            for (const wchar_t c : property.GetText())
                m_allowed.insert(c);
        }
    }
}

std::wstring TextEntryState::GetText(bool withCursor) const
{
    std::wstring text;
    text.reserve(GetLength() + 1);
    text += m_before;
    if (withCursor)
        text += m_cursorChar;
    text += m_after;
    return text;
}

void TextEntryState::SetText(const std::wstring& text)
{
    // Compares across the split without joining: for "ab" and "c", "abc" matches in size, in its
    // first 2 characters and in the rest. Returning here keeps the cursor where it is and does not
    // arm the first-type rule again.
    if (text.size() == GetLength() && text.compare(0, m_before.size(), m_before) == 0 &&
        text.compare(m_before.size(), std::wstring::npos, m_after) == 0)
        return;
    m_before = text;
    m_after.clear();
    SetCursorPos(-1, true);
    m_firstTypePending = true;
}

void TextEntryState::FindTags()
{
    m_tags.clear();
    m_firstOpenTag = kOpenTagEnd;
    m_firstOpenTagIndex = 0;
    // Walked in its two parts: a move copies nothing.
    const std::size_t split = m_before.size();
    const std::size_t length = GetLength();
    const auto at = [&](std::size_t i) { return i < split ? m_before[i] : m_after[i - split]; };
    // The last '>' of the whole text: one in m_after lies behind any in m_before, so that part is
    // searched first.
    std::size_t lastClose = m_after.rfind(L'>');
    if (lastClose != std::wstring::npos)
        lastClose += split;
    else
        lastClose = m_before.rfind(L'>');
    if (lastClose == std::wstring::npos)
        return;
    // The index of the tag a '>' would close; none while no tag is open.
    std::size_t open = std::wstring::npos;
    for (std::size_t i = 0; i < length; ++i) {
        const wchar_t c = at(i);
        // A '<' behind the last '>' can never be closed and stays plain text, as does one right
        // after a quotation mark.
        if (c == L'<' && i < lastClose && (i == 0 || at(i - 1) != L'"')) {
            open = m_tags.size();
            m_tags.emplace_back(static_cast<std::int32_t>(i), kOpenTagEnd);
        } else if (c == L'>' && open != std::wstring::npos) {
            // A '>' closes the latest '<' only. In "<a<b>" the second tag becomes (2, 5), while
            // the first keeps kOpenTagEnd and is the first open tag.
            m_tags[open].second = static_cast<std::int32_t>(i + 1);
            open = std::wstring::npos;
        }
    }
    for (std::size_t i = 0; i < m_tags.size(); ++i) {
        if (m_tags[i].second == kOpenTagEnd) {
            m_firstOpenTag = m_tags[i].first;
            m_firstOpenTagIndex = i;
            break;
        }
    }
}

std::int32_t TextEntryState::FindTagAt(std::uint32_t p) const
{
    // Tags closed by their own '>' hold no other tag's start, so they do not overlap, and the
    // tags are in the order of their starts: the first tag holding p is the first open one when
    // p lies at or behind its start, else the last one starting at or before p, if it reaches p.
    if (p >= static_cast<std::uint32_t>(m_firstOpenTag))
        return static_cast<std::int32_t>(m_firstOpenTagIndex);
    // Finds the first tag starting behind p; the one before it is the only closed tag that can
    // hold p.
    const auto behind = std::upper_bound(m_tags.begin(), m_tags.end(), p, [](std::uint32_t value, const Tag& tag) {
        return static_cast<std::int64_t>(value) < tag.first;
    });
    if (behind == m_tags.begin())
        return -1;
    const Tag& tag = *std::prev(behind);
    return static_cast<std::int64_t>(p) < tag.second ? static_cast<std::int32_t>(std::prev(behind) - m_tags.begin())
                                                    : -1;
}

void TextEntryState::SetCursorPos(std::int32_t position, bool forward)
{
    FindTags();
    const std::uint32_t length = static_cast<std::uint32_t>(GetLength());
    std::uint32_t p = std::min(static_cast<std::uint32_t>(position), length);
    // Each step leaves a tag in the direction of the move, so p only grows (or only shrinks) and
    // the walk ends after at most one step per tag.
    for (std::int32_t index = FindTagAt(p); index >= 0; index = FindTagAt(p)) {
        // In "ab<i>cd" the tag is (2, 5): position 3 lands on 5 going forward, but on 1 going
        // backward, one character before the '<'.
        const Tag& tag = m_tags[static_cast<std::size_t>(index)];
        if (forward)
            p = static_cast<std::uint32_t>(tag.second) < length ? static_cast<std::uint32_t>(tag.second) : length - 1;
        else
            p = tag.first - 1 <= 0 ? 0 : static_cast<std::uint32_t>(tag.first - 1);
        // At these two bounds p can still lie inside a tag, and another step would give the same p
        // again, so the loop would not end without this.
        if (p == 0 || p == length - 1)
            break;
    }
    if (p == m_before.size())
        return;
    if (p < m_before.size()) {
        m_after.insert(0, m_before, p, std::wstring::npos);
        m_before.resize(p);
    } else {
        const std::size_t moved = p - m_before.size();
        m_before.append(m_after, 0, moved);
        m_after.erase(0, moved);
    }
}

void TextEntryState::ApplyFirstTypeRule()
{
    // The pending flag is used up only when the rule is switched on. Moving the cursor does not
    // trigger it, so the next edit after a move still clears the text.
    if (m_firstTypePending && m_clearOnFirstType) {
        m_before.clear();
        m_after.clear();
        m_firstTypePending = false;
    }
}

bool TextEntryState::InsertChar(wchar_t c)
{
    // Longer entries, such as a line break pair, do not matter here; the Return key checks those.
    for (const std::wstring& refused : m_refused) {
        if (refused.size() == 1 && refused[0] == c)
            return false;
    }
    // An empty set allows everything; when both sets are filled, c has to be in both.
    if (!m_allowed.empty() && !m_allowed.contains(c))
        return false;
    if (!m_windowAllowed.empty() && !m_windowAllowed.contains(c))
        return false;
    // Runs after the character checks, so a refused character does not clear the text, and before
    // the length check, so a full text can be replaced: with a limit of 5, typing x over "Hello"
    // gives "x".
    ApplyFirstTypeRule();
    if (GetLength() >= m_maxLength)
        return false;
    m_before += c;
    return true;
}

// Needs a non-empty m_before, which HandleKey checks. With "one two " before the cursor the search
// starts at index 6, meets the space at 3 and returns 4. With a single character, size - 2 wraps
// to a huge value and the minimum picks index 0.
std::uint32_t TextEntryState::PreviousWordStart() const
{
    // The separator right before the cursor does not count: from one character further back.
    const std::size_t last = std::min(static_cast<std::size_t>(static_cast<std::uint32_t>(m_before.size() - 2)),
                                      m_before.size() - 1);
    for (std::size_t i = last + 1; i-- > 0;) {
        if (IsSeparator(m_before[i]))
            return i == 0 ? 0 : static_cast<std::uint32_t>(i + 1);
    }
    return 0;
}

// Skips the character right ahead and stops behind the next separator: with "one" before and " two
// three" after the cursor, the space at index 4 gives 3 + 4 + 1 = 8. Without a separator it is the
// end of the text.
std::uint32_t TextEntryState::NextWordEnd() const
{
    for (std::size_t i = 1; i < m_after.size(); ++i) {
        if (IsSeparator(m_after[i]))
            return static_cast<std::uint32_t>(m_before.size() + i + 1);
    }
    return static_cast<std::uint32_t>(GetLength());
}

bool TextEntryState::HandleKey(std::uint32_t key, const Engine::KeyState* keyState)
{
    // Without a key state, Ctrl counts as not held.
    const bool ctrl = keyState != nullptr && keyState->DownTime(Key::VKC_CONTROL) != 0;
    const auto position = [](std::size_t value) { return static_cast<std::int32_t>(value); };
    switch (key) {
    case Key::VKC_BACK: {
        ApplyFirstTypeRule();
        if (m_before.empty())
            return false;
        const std::size_t old = m_before.size();
        // The characters to delete move to the front of m_after, where the next line cuts them.
        // With Ctrl and "one two " the cursor goes from 8 to 4 and 4 characters go.
        SetCursorPos(position(ctrl ? PreviousWordStart() : old - 1), false);
        m_after.erase(0, old - m_before.size());
        // The cut can join the halves into a new tag around the cursor, so the tags are rebuilt
        // and the cursor steps out if needed.
        SetCursorPos(position(m_before.size()), false);
        return true;
    }
    case Key::VKC_DELETE: {
        ApplyFirstTypeRule();
        if (m_after.empty())
            return false;
        const std::size_t old = m_before.size();
        // Mirror of the backspace case: the characters move to the end of m_before, and all from
        // old on is cut.
        SetCursorPos(position(ctrl ? NextWordEnd() : old + 1), true);
        m_before.erase(old);
        SetCursorPos(position(m_before.size()), true);
        return true;
    }
    case Key::VKC_RETURN: {
        // Only the refused list can forbid a line break; the allowed sets are not asked.
        for (const std::wstring& refused : m_refused) {
            if (refused == L"\n" || refused == L"\r" || refused == L"\n\r" || refused == L"\r\n")
                return false;
        }
        ApplyFirstTypeRule();
        if (GetLength() >= m_maxLength)
            return false;
        m_before += L'\n';
        return true;
    }
    // The four moving keys depend on m_moveCursor; backspace and delete work without it.
    case Key::VKC_HOME:
        if (m_before.empty() || !m_moveCursor)
            return false;
        SetCursorPos(0, false);
        return true;
    case Key::VKC_END:
        if (m_after.empty() || !m_moveCursor)
            return false;
        SetCursorPos(position(GetLength()), true);
        return true;
    case Key::VKC_LEFT:
        if (m_before.empty() || !m_moveCursor)
            return false;
        SetCursorPos(position(ctrl ? PreviousWordStart() : m_before.size() - 1), false);
        return true;
    case Key::VKC_RIGHT:
        if (m_after.empty() || !m_moveCursor)
            return false;
        SetCursorPos(position(ctrl ? NextWordEnd() : m_before.size() + 1), true);
        return true;
    default:
        return false;
    }
}

} // namespace Menues
