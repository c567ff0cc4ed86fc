#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Engine {
class KeyState;
namespace XML {
class Node;
}
} // namespace Engine

namespace Menues {

// A text being typed: the text split at the cursor, what may be typed and how the editing keys
// act. The cursor counts characters of the whole text, tags included, and steps over an inline
// tag ('<' ... '>') as a whole. Knows no window: the text children show it in theirs.
class TextEntryState {
public:
    using Tag = std::pair<std::int32_t, std::int32_t>;
    // The end of a tag whose '>' belongs to a later tag.
    static constexpr std::int32_t kOpenTagEnd = 0x7FFFFFFF;

    // "CURSOR", "MAX_LENGTH", "MANIPULATE_CURSORPOS", "CLEAR_ON_FIRST_TYPE", "TEXT",
    // "CURSORPOS", the plain text values (refused input) and the first "ALLOWED_CHARS" child.
    // Absent keys keep what the state had. A "CURSOR" of white space only keeps the cursor
    // character.
    void Load(const Engine::XML::Node& node);

    // A different text replaces the whole text, puts the cursor at its end and arms the
    // first-type rule; an equal one changes nothing.
    void SetText(const std::wstring& text);
    std::wstring GetText(bool withCursor) const;
    // False when c is refused, not allowed (by the state or the window) or the text is full.
    bool InsertChar(wchar_t c);
    // True when the key changed the text or the cursor.
    bool HandleKey(std::uint32_t key, const Engine::KeyState* keyState);
    // position is taken as unsigned and capped at the text length (-1 is the end); a position
    // inside a tag moves out of it in the direction of the move.
    void SetCursorPos(std::int32_t position, bool forward);
    void FindTags();

    const std::wstring& GetBefore() const { return m_before; }
    const std::wstring& GetAfter() const { return m_after; }
    std::size_t GetCursorPos() const { return m_before.size(); }
    std::size_t GetLength() const { return m_before.size() + m_after.size(); }
    wchar_t GetCursorChar() const { return m_cursorChar; }
    std::uint32_t GetMaxLength() const { return m_maxLength; }
    bool IsMovingCursor() const { return m_moveCursor; }
    bool IsClearingOnFirstType() const { return m_clearOnFirstType; }
    bool IsFirstTypePending() const { return m_firstTypePending; }
    const std::vector<Tag>& GetTags() const { return m_tags; }
    const std::vector<std::wstring>& GetRefused() const { return m_refused; }
    const std::set<wchar_t>& GetAllowed() const { return m_allowed; }
    // A copy of the edited window's own allowed characters, taken when an edit starts.
    void SetWindowAllowed(const std::set<wchar_t>& allowed) { m_windowAllowed = allowed; }

private:
    void ApplyFirstTypeRule();
    // The index of the tag holding p (s <= p < t), or -1.
    std::int32_t FindTagAt(std::uint32_t p) const;
    // The start of the word the cursor is in or behind, and the end of the word ahead.
    std::uint32_t PreviousWordStart() const;
    std::uint32_t NextWordEnd() const;

    std::wstring m_before;
    std::wstring m_after;
    std::uint32_t m_maxLength = 0xFFFFFFFFu;
    wchar_t m_cursorChar = L'|';
    bool m_moveCursor = true;
    bool m_clearOnFirstType = false;
    bool m_firstTypePending = true;
    std::vector<Tag> m_tags;
    // The first tag left open (its '>' closed a later one): every position from its start on
    // lies inside it. kOpenTagEnd when there is none.
    std::int32_t m_firstOpenTag = kOpenTagEnd;
    std::size_t m_firstOpenTagIndex = 0;
    std::vector<std::wstring> m_refused;
    std::set<wchar_t> m_allowed;
    std::set<wchar_t> m_windowAllowed;
};

} // namespace Menues
