#include "engine/engine/resources/NodeFile.h"

#include <memory>
#include <set>
#include <utility>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/ReadAble.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/foundation/XMLKeys.h"
#include "engine/engine/resources/File.h"
#include "engine/engine/resources/FileBuffer.h"
#include "engine/engine/resources/NodeTokenizer.h"
#include "platform/kernel/CodePage.h"

namespace Engine::XML {
namespace {

// Looked up once per element read; made once.
const std::wstring s_readableNodeName = ReadableKey;
const std::wstring s_includeNodeName = IncludeKey;
constexpr std::wstring_view kHeaderStart = L"<?xml";
constexpr std::wstring_view kHeaderEnd = L"?>";

constexpr wchar_t kLoadMethod[] = L"Engine::XML::Node::Load";
constexpr wchar_t kLoadFromFileMethod[] = L"Engine::XML::Node::LoadFromFile";
constexpr wchar_t kDeserializeMethod[] = L"Engine::XML::Node::Deserialize";
constexpr wchar_t kLoadElementMethod[] = L"Engine::XML::Node::load";

constinit LogSource s_log(L"XMLNode", L"XML");

void LogLine(std::int32_t severity, std::int32_t detail, const wchar_t* method, std::wstring_view message)
{
    if (s_log.IsEnabled(severity, detail))
        Log(s_log, severity, detail).Get() << method << message;
}

// The files being read on this thread, each by its file system and the name it opens under.
// An include chain that comes back to one of them would never end.
class ReadingFiles {
public:
    explicit ReadingFiles(const File& file)
        : m_key(file.GetFilePtr().GetFileSystem().get(), file.GetFilePtr().GetOpenName())
    {
        m_entered = !m_key.first || t_reading.insert(m_key).second;
    }
    ~ReadingFiles()
    {
        if (m_entered && m_key.first)
            t_reading.erase(m_key);
    }
    ReadingFiles(const ReadingFiles&) = delete;
    ReadingFiles& operator=(const ReadingFiles&) = delete;

    // False when the file was being read already.
    bool Entered() const { return m_entered; }

private:
    using Key = std::pair<const IFileSystem*, std::wstring>;
    static thread_local std::set<Key> t_reading;

    Key m_key;
    bool m_entered;
};

thread_local std::set<ReadingFiles::Key> ReadingFiles::t_reading;

// The root of the file that an "XML_INCLUDE" child describes, read by the same rules; none when
// it cannot be found or read.
std::optional<Node> ReadIncludedFile(const Node& description, bool applyConditions)
{
    File file(description);
    if (!file.GetFilePtr().IsSet())
        return std::nullopt;
    Node root;
    if (!NodeFile::LoadFromFile(root, file, applyConditions))
        return std::nullopt;
    return root;
}

bool IsTag(const NodeToken& token)
{
    return token.kind == NodeTokenKind::Tag || token.kind == NodeTokenKind::SelfClosingTag;
}

// Reads elements from a token list, each from its tag through its closing tag. Every node is
// made with its name, so reading announces no renames.
class ElementReader {
public:
    explicit ElementReader(const std::vector<NodeToken>& tokens)
        : m_tokens(tokens)
    {
    }

    // The element of the first token; none when that is not a tag.
    std::optional<Node> ReadRoot(bool applyConditions)
    {
        if (m_tokens.empty() || !IsTag(m_tokens.front()))
            return std::nullopt;
        m_position = 0;
        Node root(m_tokens.front().text);
        Read(root, applyConditions);
        return root;
    }

private:
    // From the element's tag, whose text the node carries as its name; leaves the position on
    // the element's last token.
    void Read(Node& node, bool applyConditions);
    void ReadContent(Node& node, bool selfClosing, bool& applyConditions);

    const std::vector<NodeToken>& m_tokens;
    std::size_t m_position = 0;
    std::size_t m_depth = 0;
};

void ElementReader::Read(Node& node, const bool applyConditions)
{
    const NodeToken& opening = m_tokens[m_position];
    LogIndentScope indent;
    ++m_position;
    // "XML_REMOVE_READABLE" switches it for this element only; includes keep the given one.
    bool applyHere = applyConditions;
    ReadContent(node, opening.kind == NodeTokenKind::SelfClosingTag, applyHere);

    if (const Node* readable = node.GetChild(s_readableNodeName, true)) {
        auto condition = std::make_shared<ReadAble>();
        condition->Load(*readable);
        node.SetCondition(std::move(condition));
        node.RemoveChildren(s_readableNodeName, true);
    }
    while (const Node* include = node.GetChild(s_includeNodeName, true)) {
        const Node description = *include;
        node.RemoveChild(include);
        if (std::optional<Node> root = ReadIncludedFile(description, applyConditions))
            node.AddChild(std::move(*root));
    }
}

void ElementReader::ReadContent(Node& node, bool selfClosing, bool& applyConditions)
{
    const std::wstring closing = L"/" + node.GetName();
    for (;; ++m_position) {
        if (m_position >= m_tokens.size()) {
            if (!selfClosing)
                LogLine(LogSeverity::ERR, LogLevel::L3, kLoadElementMethod, L" Node: " + node.GetName() + L" not closed");
            return;
        }
        const NodeToken& token = m_tokens[m_position];
        if (IsTag(token) && token.text == closing) {
            // A self-closing element leaves the closing tag to its parent.
            if (selfClosing)
                --m_position;
            break;
        }
        if (selfClosing && token.kind != NodeTokenKind::Attribute) {
            --m_position;
            break;
        }
        switch (token.kind) {
        case NodeTokenKind::Tag:
        case NodeTokenKind::SelfClosingTag: {
            // Empty tags and closing tags of other elements carry nothing.
            if (token.text.empty() || token.text.front() == L'/')
                break;
            // Reading recurses per level: a damaged or hostile file must not exhaust the stack.
            if (m_depth >= NodeFile::kMaxNestingDepth) {
                LogLine(LogSeverity::ERR, LogLevel::L0, kLoadElementMethod,
                        L" Node: " + token.text + L" nested too deeply, rest of the file skipped");
                m_position = m_tokens.size();
                return;
            }
            Node child(token.text);
            ++m_depth;
            Read(child, applyConditions);
            --m_depth;
            if (!applyConditions || child.IsReadable())
                node.AddChild(std::move(child));
            break;
        }
        case NodeTokenKind::Text:
            node.GetProperties().emplace_back(token.text);
            break;
        case NodeTokenKind::Attribute: {
            Attribute attribute = Attribute::FromToken(token.text);
            if (attribute.GetName() == RemoveReadableKey)
                applyConditions = attribute.GetValue<bool>();
            else
                node.AddAttribute(std::move(attribute));
            break;
        }
        }
    }
    if (s_log.IsEnabled(LogSeverity::DBG, LogLevel::L4)) {
        LogLine(LogSeverity::DBG, LogLevel::L4, kLoadElementMethod,
                L" Node: " + node.GetName() + L" Items found N,P,A: " + std::to_wstring(node.GetChildNodes().size())
                    + L" " + std::to_wstring(node.GetProperties().size()) + L" "
                    + std::to_wstring(node.GetAttributes().size()));
    }
}

bool DeserializeHeader(Node& node, std::wstring_view text, bool applyConditions)
{
    const std::size_t start = text.find(kHeaderStart);
    if (start == std::wstring_view::npos)
        return false;
    const std::size_t end = text.find(kHeaderEnd, start);
    std::wstring header(text.substr(start, end == std::wstring_view::npos ? end : end + kHeaderEnd.size() - start));
    // "<?xml ... ?>" reads as the self-closing tag "<Txml ... />".
    header[1] = L'T';
    header[header.size() - 2] = L'/';
    return NodeFile::Deserialize(node, header, false, applyConditions);
}

bool LoadOpened(Node& node, File& file, bool opened, const std::wstring& name, bool applyConditions)
{
    if (!opened) {
        LogLine(LogSeverity::ERR, LogLevel::L1, kLoadMethod, L" " + name + L" not found!");
        return false;
    }
    if (!NodeFile::LoadFromFile(node, file, applyConditions)) {
        LogLine(LogSeverity::ERR, LogLevel::L1, kLoadMethod, L" " + name + L" not loaded!");
        return false;
    }
    LogLine(LogSeverity::INFO, LogLevel::L1, kLoadMethod, L" " + name + L" loaded!");
    return true;
}

} // namespace

const std::wstring_view NodeFile::kHeaderLine = L"<?xml version=\"1.0\" encoding=\"utf-16\"?>\n";

bool NodeFile::Load(Node& node, const std::wstring& name, bool applyConditions)
{
    LogLine(LogSeverity::INFO, LogLevel::L1, kLoadMethod, L" Try loading " + name);
    File file;
    const bool opened = file.Open(name, 0);
    return LoadOpened(node, file, opened, name, applyConditions);
}

bool NodeFile::Load(Node& node, const FileSystems::FileEntry& entry, bool applyConditions)
{
    LogLine(LogSeverity::INFO, LogLevel::L1, kLoadMethod, L" Try loading " + entry.name);
    File file;
    const bool opened = file.Open(entry);
    return LoadOpened(node, file, opened, entry.name, applyConditions);
}

bool NodeFile::LoadDescribed(Node& node, const Node& fileDescription, bool applyConditions)
{
    std::wstring name;
    for (const wchar_t* key : {L"FILE_NAME", L"FILENAME", L"NAME", L"FILE"}) {
        if (fileDescription.GetAttribute(name, key))
            break;
    }
    LogLine(LogSeverity::INFO, LogLevel::L1, kLoadMethod, L" Try loading " + name);
    File file;
    const bool opened = file.Load(fileDescription);
    return LoadOpened(node, file, opened, name, applyConditions);
}

bool NodeFile::LoadFromFile(Node& node, File& file, bool applyConditions)
{
    if (!file.GetFilePtr().IsSet())
        return false;
    LogIndentScope indent;
    const ReadingFiles reading(file);
    if (!reading.Entered()) {
        LogLine(LogSeverity::ERR, LogLevel::L0, kLoadFromFileMethod,
                L" " + file.GetFileName() + L" is being read already, include skipped!");
        return false;
    }
    std::wstring text;
    if (!file.ReadText(text))
        return false;
    Node header;
    if (Deserialize(header, text, true, applyConditions)) {
        const Attribute* encoding = header.FindAttribute(L"encoding");
        if (const auto codePage = encoding ? CodePageOfEncoding(encoding->GetText()) : std::nullopt) {
            file.SetCodePage(*codePage);
            if (!file.ReadText(text))
                return false;
        }
    }
    return Deserialize(node, text, false, applyConditions);
}

bool NodeFile::Save(const Node& root, const std::wstring& name, int mode, bool applyConditions,
                    const std::shared_ptr<IFileSystem>& fileSystem)
{
    File file;
    file.SetText(ToText(root, applyConditions));
    return file.SaveAs(name, mode, fileSystem);
}

bool NodeFile::Deserialize(Node& node, std::wstring_view text, bool headerOnly, bool applyConditions)
{
    if (headerOnly)
        return DeserializeHeader(node, text, applyConditions);

    LogLine(LogSeverity::DBG, LogLevel::L3, kDeserializeMethod, L" Try parsing XML STRING: ");
    NodeTokenizer::RemovalReport reportHeader;
    NodeTokenizer::RemovalReport reportComment;
    if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L4)) {
        reportHeader = [](std::wstring_view removed) {
            LogLine(LogSeverity::INFO, LogLevel::L4, kDeserializeMethod, L" Header removed: " + std::wstring(removed));
        };
        reportComment = [](std::wstring_view removed) {
            LogLine(LogSeverity::INFO, LogLevel::L4, kDeserializeMethod, L" Comment removed: " + std::wstring(removed));
        };
    }
    const std::wstring content =
        NodeTokenizer::RemoveComments(NodeTokenizer::RemoveHeaders(text, reportHeader), reportComment);
    const std::vector<NodeToken> tokens = NodeTokenizer::CutTokens(content);
    if (tokens.empty()) {
        LogLine(LogSeverity::ERR, LogLevel::L3, kDeserializeMethod, L" no Tokens found!");
        return false;
    }
    if (s_log.IsEnabled(LogSeverity::DBG, LogLevel::L3))
        LogLine(LogSeverity::DBG, LogLevel::L3, kDeserializeMethod, L" Tokens found: " + std::to_wstring(tokens.size()));
    std::optional<Node> root = ElementReader(tokens).ReadRoot(applyConditions);
    if (!root) {
        node.Clear();
        return false;
    }
    node = std::move(*root);
    return true;
}

void NodeFile::Serialize(const Node& node, std::wstring& out, std::uint32_t depth, bool applyConditions)
{
    std::optional<Node> readable;
    if (const auto& condition = node.GetCondition()) {
        Node conditionNode(kReadableNodeName);
        if (condition->Save(conditionNode))
            readable = std::move(conditionNode);
    }
    const std::vector<Node>& children = node.GetChildNodes();
    const std::vector<Property>& properties = node.GetProperties();
    const std::vector<Attribute>& attributes = node.GetAttributes();
    const bool hasChildren = !children.empty() || readable.has_value();
    const std::wstring name = ReplaceAll(node.GetName(), L" ", EscapeMarker);

    out.append(depth, L'\t').append(1, L'<').append(name);
    for (const Attribute& attribute : attributes) {
        out.push_back(L' ');
        attribute.Write(out);
    }
    if (!hasChildren && properties.empty() && !attributes.empty()) {
        out.append(L"/>");
        return;
    }
    out.push_back(L'>');
    out.push_back(hasChildren ? L'\n' : L' ');
    if (!properties.empty() && hasChildren)
        out.append(depth, L'\t');
    for (std::size_t i = 0; i < properties.size(); ++i) {
        properties[i].Write(out);
        out.push_back(i + 1 == properties.size() && hasChildren ? L'\n' : L' ');
    }
    auto writeChild = [&](const Node& child) {
        if (applyConditions && !child.IsReadable())
            return;
        Serialize(child, out, depth + 1, applyConditions);
        out.push_back(L'\n');
    };
    for (const Node& child : children)
        writeChild(child);
    if (readable)
        writeChild(*readable);
    if (hasChildren)
        out.append(depth, L'\t');
    out.append(L"</").append(name).push_back(L'>');
}

std::wstring NodeFile::ToText(const Node& root, bool applyConditions)
{
    std::wstring text(kHeaderLine);
    Serialize(root, text, 0, applyConditions);
    return text;
}

std::vector<std::uint8_t> NodeFile::ToBytes(const Node& root, bool compress, bool applyConditions)
{
    File file;
    file.SetText(ToText(root, applyConditions));
    if (compress)
        file.GetFilePtr().Compress();
    const auto bytes = file.GetFilePtr().GetBuffer()->GetBytes();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

bool NodeFile::FromBytes(Node& node, std::span<const std::uint8_t> bytes, bool applyConditions)
{
    File file;
    file.SetBuffer(std::make_shared<FileBuffer>(std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
    return LoadFromFile(node, file, applyConditions);
}

std::optional<std::uint32_t> NodeFile::CodePageOfEncoding(std::wstring_view encoding)
{
    if (encoding == L"ibm850")
        return Platform::CP_OEM_850;
    if (encoding == L"iso-8859-1")
        return Platform::CP_LATIN_1;
    if (encoding == L"utf-8")
        return Platform::CP_UTF8;
    if (encoding == L"Windows-1252")
        return Platform::CP_WINDOWS_1252;
    return std::nullopt;
}

} // namespace Engine::XML
