#include "engine/engine/core/NodeFile.h"

#include <functional>
#include <memory>
#include <utility>

#include "engine/engine/core/NodeTokenizer.h"
#include "engine/engine/core/TextEncoding.h"
#include "engine/engine/core/ZlibStream.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/ReadAble.h"
#include "engine/engine/foundation/StringUtils.h"
#include "platform/kernel/CodePage.h"

namespace Engine::XML {
namespace {

constexpr wchar_t kRemoveReadableAttributeName[] = L"XML_REMOVE_READABLE";
constexpr wchar_t kIncludeNodeName[] = L"XML_INCLUDE";
constexpr std::wstring_view kHeaderStart = L"<?xml";
constexpr std::wstring_view kHeaderEnd = L"?>";

constexpr wchar_t kDeserializeMethod[] = L"Engine::XML::Node::Deserialize";
constexpr wchar_t kLoadElementMethod[] = L"Engine::XML::Node::load";

// The log of node files, "Logs\XMLNode.log" with category "XML".
enum Severity { ERR = 0, WAR = 1, INF = 2, DBG = 3 };
enum Detail { L0 = 1, L1 = 2, L2 = 3, L3 = 4, L4 = 5 };

bool LogEnabled(Severity, Detail)
{
    return false;
}

void LogLine(Severity, Detail, std::wstring_view, std::wstring_view)
{
}

// Raises the log's indentation while it lives.
class LogIndent {
public:
    LogIndent() {}
    ~LogIndent() {}
    LogIndent(const LogIndent&) = delete;
    LogIndent& operator=(const LogIndent&) = delete;
};

// The root of the file that an "XML_INCLUDE" child describes, read by the same rules; none when
// it cannot be found or read.
std::optional<Node> ReadIncludedFile(const Node&, bool)
{
    return std::nullopt;
}

bool IsTag(const NodeToken& token)
{
    return token.kind == NodeTokenKind::Tag || token.kind == NodeTokenKind::SelfClosingTag;
}

// Reads elements from a token list, each from its tag through its closing tag.
class ElementReader {
public:
    explicit ElementReader(const std::vector<NodeToken>& tokens)
        : m_tokens(tokens)
    {
    }

    // False when the first token is not a tag.
    bool ReadRoot(Node& node, bool applyConditions)
    {
        m_position = 0;
        m_success = true;
        Read(node, applyConditions);
        return m_success;
    }

private:
    // Leaves the position on the element's last token.
    void Read(Node& node, bool applyConditions);
    void ReadContent(Node& node, bool selfClosing, bool& applyConditions);

    const std::vector<NodeToken>& m_tokens;
    std::size_t m_position = 0;
    bool m_success = true;
};

void ElementReader::Read(Node& node, const bool applyConditions)
{
    const NodeToken& opening = m_tokens[m_position];
    if (!IsTag(opening)) {
        m_success = false;
        return;
    }
    node.SetName(opening.text);
    LogIndent indent;
    ++m_position;
    // "XML_REMOVE_READABLE" switches it for this element only; includes keep the given one.
    bool applyHere = applyConditions;
    ReadContent(node, opening.kind == NodeTokenKind::SelfClosingTag, applyHere);

    if (const Node* readable = node.GetChild(kReadableNodeName, true)) {
        auto condition = std::make_shared<ReadAble>();
        condition->Load(*readable);
        node.SetCondition(std::move(condition));
        node.RemoveChildren(kReadableNodeName, true);
    }
    while (const Node* include = node.GetChild(kIncludeNodeName, true)) {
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
            if (!selfClosing && LogEnabled(ERR, L3))
                LogLine(ERR, L3, kLoadElementMethod, L" Node: " + node.GetName() + L" not closed");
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
            Node child;
            Read(child, applyConditions);
            if (!applyConditions || child.IsReadable())
                node.AddChild(std::move(child));
            break;
        }
        case NodeTokenKind::Text:
            node.GetProperties().emplace_back(token.text);
            break;
        case NodeTokenKind::Attribute: {
            Attribute attribute = Attribute::FromToken(token.text);
            if (attribute.GetName() == kRemoveReadableAttributeName)
                applyConditions = attribute.GetValue<bool>();
            else
                node.AddAttribute(std::move(attribute));
            break;
        }
        }
    }
    if (LogEnabled(DBG, L4)) {
        LogLine(DBG, L4, kLoadElementMethod,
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

// Reads a file's text, decoding it again when its header names a code page.
bool ReadFileText(Node& node, const std::function<std::optional<std::wstring>(std::uint32_t)>& decode,
                  bool applyConditions)
{
    LogIndent indent;
    std::optional<std::wstring> text = decode(Platform::CP_ACP);
    if (!text)
        return false;
    Node header;
    if (NodeFile::Deserialize(header, *text, true, applyConditions)) {
        if (const Attribute* encoding = header.FindAttribute(L"encoding")) {
            if (const auto codePage = NodeFile::CodePageOfEncoding(encoding->GetText())) {
                text = decode(*codePage);
                if (!text)
                    return false;
            }
        }
    }
    return NodeFile::Deserialize(node, *text, false, applyConditions);
}

} // namespace

const std::wstring_view NodeFile::kHeaderLine = L"<?xml version=\"1.0\" encoding=\"utf-16\"?>\n";

bool NodeFile::Deserialize(Node& node, std::wstring_view text, bool headerOnly, bool applyConditions)
{
    if (headerOnly)
        return DeserializeHeader(node, text, applyConditions);

    if (LogEnabled(DBG, L3))
        LogLine(DBG, L3, kDeserializeMethod, L" Try parsing XML STRING: ");
    NodeTokenizer::RemovalReport reportHeader;
    NodeTokenizer::RemovalReport reportComment;
    if (LogEnabled(INF, L4)) {
        reportHeader = [](std::wstring_view removed) {
            LogLine(INF, L4, kDeserializeMethod, L" Header removed: " + std::wstring(removed));
        };
        reportComment = [](std::wstring_view removed) {
            LogLine(INF, L4, kDeserializeMethod, L" Comment removed: " + std::wstring(removed));
        };
    }
    const std::wstring content =
        NodeTokenizer::RemoveComments(NodeTokenizer::RemoveHeaders(text, reportHeader), reportComment);
    const std::vector<NodeToken> tokens = NodeTokenizer::CutTokens(content);
    if (tokens.empty()) {
        if (LogEnabled(ERR, L3))
            LogLine(ERR, L3, kDeserializeMethod, L" no Tokens found!");
        return false;
    }
    if (LogEnabled(DBG, L3))
        LogLine(DBG, L3, kDeserializeMethod, L" Tokens found: " + std::to_wstring(tokens.size()));
    node.Clear();
    return ElementReader(tokens).ReadRoot(node, applyConditions);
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
    const std::wstring name = ReplaceAll(node.GetName(), L" ", L"%&");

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
    std::vector<std::uint8_t> bytes = EncodeUtf16LE(ToText(root, applyConditions));
    if (compress) {
        if (std::optional<std::vector<std::uint8_t>> deflated = ZlibStream::Deflate(bytes))
            return std::move(*deflated);
    }
    return bytes;
}

bool NodeFile::FromBytes(Node& node, std::span<const std::uint8_t> bytes, bool applyConditions)
{
    std::optional<std::vector<std::uint8_t>> inflated;
    if (ZlibStream::HasZlibHeader(bytes))
        inflated = ZlibStream::Inflate(bytes);
    // Bytes that only look like a zlib stream are read as they are.
    if (inflated)
        bytes = *inflated;
    return ReadFileText(node, [bytes](std::uint32_t codePage) { return DecodeText(bytes, codePage); },
                        applyConditions);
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
