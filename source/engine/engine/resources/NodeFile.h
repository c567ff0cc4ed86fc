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

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine/resources/FileSystems.h"

namespace Engine {
class File;
class IFileSystem;
} // namespace Engine

namespace Engine::XML {

class Node;

// The reading and writing operations of node trees. They stand apart from Node so that the
// foundation's tree needs no files.
class NodeFile {
public:
    // The header line every written file starts with, line break included.
    static const std::wstring_view kHeaderLine;
    // Elements nested deeper than this are not read: the reader stops there and logs an error.
    // Real content stays far below it.
    // Counted across includes, whose roots continue the depth of the element that includes them.
    static constexpr std::size_t kMaxNestingDepth = 256;
    // What the includes of one top-level read may cost: files that include one another (or
    // themselves under other spellings) would otherwise multiply the work without end. Past a
    // limit the read logs the include it refuses, skips every further include and keeps what
    // it has read. Real content stays far below each.
    static constexpr std::size_t kMaxIncludeDepth = 32;
    static constexpr std::size_t kMaxIncludes = 4096;
    static constexpr std::uint64_t kMaxIncludedBytes = 32 * 1024 * 1024;
    // A file larger than this is refused before a byte of it is read: decoded and cut into
    // tokens, it would take many times its size in memory.
    static constexpr std::uint64_t kMaxFileBytes = kMaxIncludedBytes;

    // Reads the file of that name, the first match by priority in the process-wide registry.
    // Children whose read condition fails are dropped when applyConditions is set.
    static bool Load(Node& node, const std::wstring& name, bool applyConditions = true);
    // What a read met besides its tree, for a caller that must not take a damaged file as it is.
    struct ReadReport {
        // Elements the text ended inside of, its includes' too: a file cut short.
        std::size_t unclosedElements = 0;
        // Tokens after the end of a root element, which the tree does not hold.
        std::size_t tokensAfterRoot = 0;
        // A zlib stream that does not inflate: its bytes were read as they are.
        bool damagedStream = false;
        // Larger than kMaxFileBytes: not read.
        bool tooLarge = false;
    };
    static bool Load(Node& node, const std::wstring& name, bool applyConditions, ReadReport& report);
    // Load for a file the game writes for its player (profiles, options, the configuration):
    // an "XML_INCLUDE" there is dropped, never followed, since whatever it pulled in would be
    // written back into the player's folder.
    static bool LoadWithoutIncludes(Node& node, const std::wstring& name, ReadReport& report);
    // Through the entry's own file system.
    static bool Load(Node& node, const FileSystems::FileEntry& entry, bool applyConditions = true);
    // The file a node describes as a File loads it ("FILE_NAME", "FILENAME", "NAME" or "FILE", and
    // "COMPRESS").
    static bool LoadDescribed(Node& node, const Node& fileDescription, bool applyConditions = true);
    // Reads an open file: inflated when it is a zlib stream, decoded by its byte-order mark or
    // else in its code page, which a header's "encoding" may change (the file keeps the new one).
    // False for a file with nothing to read, and for a file that is being read already on this
    // thread, which only an include chain can ask for.
    static bool LoadFromFile(Node& node, File& file, bool applyConditions = true);
    // Writes the tree as a file under the name (mode 1 deflates it) to the file system, or where
    // File::SaveAs puts it. False when it could not be written.
    static bool Save(const Node& root, const std::wstring& name, int mode = 0, bool applyConditions = true,
                     const std::shared_ptr<IFileSystem>& fileSystem = nullptr);

    // Reads a tree into node. True when the text held a root element; the node then takes the
    // read tree whole, name component included, so no rename is announced. Otherwise the node is
    // left cleared, or untouched when the text held no token at all. An element that is never
    // closed takes every following token and is logged; what was read stays in the tree.
    // With headerOnly, only the text's first header is read, as a node named after its first
    // word with a 'T' in front ("Txml") that carries the header's attributes and nothing else.
    static bool Deserialize(Node& node, std::wstring_view text, bool headerOnly = false,
                            bool applyConditions = true);

    // Appends the element and its subtree at the depth, in tabs. The read condition is written
    // as a last child "XML_READABLE"; with applyConditions, children whose condition fails are
    // left out. Only what reads back as written is written: names and values as
    // MakeStorableText leaves them (StorableText.h), and neither the attribute
    // "XML_REMOVE_READABLE" nor children that the reader would not give back (nameless ones,
    // ones named "XML_INCLUDE" or "XML_READABLE", ones nested beyond kMaxNestingDepth).
    static void Serialize(const Node& node, std::wstring& out, std::uint32_t depth = 0, bool applyConditions = true);

    // The text of a whole file: the header line, then the root element.
    static std::wstring ToText(const Node& root, bool applyConditions = true);
    // The bytes of a whole file as Save writes them: FF FE and the text in UTF-16LE, deflated
    // into a zlib stream when compress is set.
    static std::vector<std::uint8_t> ToBytes(const Node& root, bool compress, bool applyConditions = true);
    // Reads a whole file's bytes as LoadFromFile reads a file.
    static bool FromBytes(Node& node, std::span<const std::uint8_t> bytes, bool applyConditions = true);

    // The code page that a header's "encoding" switches to: "ibm850", "iso-8859-1", "utf-8" and
    // "Windows-1252", exactly so written. None for any other value.
    static std::optional<std::uint32_t> CodePageOfEncoding(std::wstring_view encoding);
};

} // namespace Engine::XML
