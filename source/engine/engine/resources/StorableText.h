#pragma once
// Outside text (a player's name, say) stored in a node tree must survive a save and a read: the
// node-file format escapes nothing, so a few character sequences would end the value early or be
// taken for a header or comment and removed with what follows. Check or clean such text here
// before storing it; the node-file writer cleans every name and value it writes the same way.

#include <string>
#include <string_view>

namespace Engine::XML {

enum class StoredAs {
    // name="value" inside a tag: no '"' and no '>'.
    AttributeValue,
    // "|value|": no '|' directly followed by '"'.
    TextValue,
    // The name of name="value": no '=' and no '>', no blank at either end.
    AttributeName,
    // The name of an element, whose blanks are written as "%&": no '=', no '>', no "%&", no
    // '/' at either end (tabs at the end aside), not tabs alone, and no "?xml" or "!--" at its
    // start, where the tag's '<' would complete a header or comment. Only a root may have an
    // empty name: the writer leaves nameless children out.
    ElementName,
};

// Whether the text reads back unchanged from a saved file when stored so. No kind may hold
// "<?xml" or "<!--", nor a lone high surrogate followed by a lone low one, which UTF-16 would
// turn into one character.
bool IsStorableText(std::wstring_view text, StoredAs storedAs);

// The text without each character that would complete a forbidden sequence, and without the
// blanks or slashes a name may not have at its ends; always storable.
std::wstring MakeStorableText(std::wstring_view text, StoredAs storedAs);

} // namespace Engine::XML
