#pragma once
// Node files: the text form of a node tree, and its bytes.
//
// Looks like XML but is not: only tags, their name="value" attributes and text values written
// as "|text|" carry data; headers ("<?xml ... ?>") and comments are removed before reading, and
// nothing is escaped. A name's blanks are written as "%&". Three reserved names act on the
// reader: a child "XML_READABLE" becomes its parent's read condition (ReadAble.h), an attribute
// "XML_REMOVE_READABLE" switches for the rest of its element whether children whose condition
// fails are dropped, and a child "XML_INCLUDE" is replaced by the root of the file it names,
// appended as the last child.
//
// Files are written as UTF-16LE with the mark FF FE, a header line and the root element laid out
// with tabs; read files may be UTF-16 (either order) or UTF-8 with a mark, or else in the code
// page the header's "encoding" names (the ANSI code page by default), and may be zlib streams.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::XML {

class Node;

class NodeFile {
public:
    // The header line every written file starts with, line break included.
    static const std::wstring_view kHeaderLine;

    // Reads a tree into node. Children whose read condition fails are dropped when
    // applyConditions is set. True when the text held a root element; otherwise the node is
    // left cleared, or untouched when the text held no token at all. An element that is never
    // closed takes every following token and is logged; what was read stays in the tree.
    // With headerOnly, only the text's first header is read, as a node named after its first
    // word with a 'T' in front ("Txml") that carries the header's attributes.
    static bool Deserialize(Node& node, std::wstring_view text, bool headerOnly = false,
                            bool applyConditions = true);

    // Appends the element and its subtree at the depth, in tabs. The read condition is written
    // as a last child "XML_READABLE"; with applyConditions, children whose condition fails are
    // left out.
    static void Serialize(const Node& node, std::wstring& out, std::uint32_t depth = 0, bool applyConditions = true);

    // The text of a whole file: the header line, then the root element.
    static std::wstring ToText(const Node& root, bool applyConditions = true);
    // The bytes of a whole file: FF FE and the text in UTF-16LE, deflated into a zlib stream
    // when compress is set.
    static std::vector<std::uint8_t> ToBytes(const Node& root, bool compress, bool applyConditions = true);
    // Reads a whole file's bytes: inflated when they are a zlib stream, decoded by their mark or
    // else in the code page, decoded once more when the header names another code page.
    static bool FromBytes(Node& node, std::span<const std::uint8_t> bytes, bool applyConditions = true);

    // The code page that a header's "encoding" switches to: "ibm850", "iso-8859-1", "utf-8" and
    // "Windows-1252", exactly so written. None for any other value.
    static std::optional<std::uint32_t> CodePageOfEncoding(std::wstring_view encoding);
};

} // namespace Engine::XML
