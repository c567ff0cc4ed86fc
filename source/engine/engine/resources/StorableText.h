#pragma once
// Outside text (a player's name, say) stored in a node tree must survive a save and a read: the
// node-file format escapes nothing, so a few character sequences would end the value early or be
// taken for a header or comment and removed with what follows. Check or clean such text here
// before storing it.

#include <string>
#include <string_view>

namespace Engine::XML {

enum class StoredAs {
    // name="value" inside a tag: no '"' and no '>'.
    AttributeValue,
    // "|value|": no '|' directly followed by '"'.
    TextValue,
};

// Whether the text reads back unchanged from a saved file when stored so. Neither kind may hold
// "<?xml" or "<!--".
bool IsStorableText(std::wstring_view text, StoredAs storedAs);

// The text without each character that would complete a forbidden sequence; always storable.
std::wstring MakeStorableText(std::wstring_view text, StoredAs storedAs);

} // namespace Engine::XML
