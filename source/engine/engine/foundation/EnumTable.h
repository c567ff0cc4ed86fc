#pragma once
// Compile-time checks that pin a table indexed by an enumeration to it, so that a member added,
// removed or moved breaks the build instead of shifting the entries or leaving one empty:
//
//     constexpr std::array kLayerKeys{L"ANI_NORMAL", L"ANI_MARK", L"ANI_SHAPE", L"ANI_BACKGROUND"};
//     static_assert(kLayerKeys.size() == Engine::EnumMemberCount<GUIAnimKind>());
//
// A table whose entries name their member is checked entry by entry with ListsMembersInOrder.

#include <cstddef>
#include <string_view>

namespace Engine {

// The members an ENGINE_ENUM_MEMBERS list declares: its comma-separated items.
constexpr std::size_t CountEnumItems(std::string_view names)
{
    std::size_t count = 0;
    bool inItem = false;
    for (const char c : names) {
        if (c == ',') {
            inItem = false;
        } else if (c != ' ' && c != '\t' && c != '\n' && !inItem) {
            inItem = true;
            ++count;
        }
    }
    return count;
}

// The member count of an enumeration declared with ENGINE_ENUM_MEMBERS.
template <class Scope>
constexpr std::size_t EnumMemberCount()
{
    return CountEnumItems(Scope::NameString);
}

// True when entry i of the table is for member i (its field `member`): every member has its own
// entry, in the members' order.
template <class Table>
constexpr bool ListsMembersInOrder(const Table& table)
{
    std::size_t index = 0;
    for (const auto& entry : table) {
        if (static_cast<std::size_t>(entry.member) != index++)
            return false;
    }
    return true;
}

static_assert(CountEnumItems("A = 1, B, C = 0x4") == 3);
static_assert(CountEnumItems("") == 0);

} // namespace Engine
