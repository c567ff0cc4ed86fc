#include "engine/engine/resources/NodeFile.h"

#include <algorithm>
#include <memory>
#include <set>
#include <utility>

#include "engine/engine/resources/File.h"
#include "engine/engine/resources/FileBuffer.h"
#include "engine/engine/resources/FileCompression.h"
#include "engine/engine/resources/FilePtr.h"
#include "engine/engine/resources/NodeTokenizer.h"
#include "engine/engine/resources/StorableText.h"
#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/ReadAble.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/foundation/XMLKeys.h"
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

// A file's name as a key: separators alike, "." and empty components dropped, ".." folded
// into its parent, letters of either case alike, as the file systems match them. Other
// spellings of one file (links, say) still find their end in the read's limits.
std::wstring CanonicalName(std::wstring_view name)
{
    std::vector<std::wstring_view> components;
    for (std::size_t start = 0; start <= name.size();) {
        const std::size_t end = std::min(name.find_first_of(L"\\/", start), name.size());
        const std::wstring_view component = name.substr(start, end - start);
        if (component == L"..") {
            if (!components.empty() && components.back() != L"..")
                components.pop_back();
            else
                components.push_back(component);
        } else if (!component.empty() && component != L".") {
            components.push_back(component);
        }
        start = end + 1;
    }
    std::wstring key;
    for (const std::wstring_view component : components) {
        if (!key.empty())
            key.push_back(L'\\');
        key.append(component);
    }
    for (wchar_t& character : key) {
        if (character >= L'a' && character <= L'z')
            character = static_cast<wchar_t>(character - L'a' + L'A');
    }
    return key;
}

// One top-level read and every file it includes, on one thread: the files being read, where
// an include chain that comes back to one of them would never end, and what the includes
// have cost so far.
struct ReadSession {
    using FileKey = std::pair<const IFileSystem*, std::wstring>;

    std::set<FileKey> reading;
    // Of the element being read, counted across includes, whose roots become children.
    std::size_t elementDepth = 0;
    std::size_t includeDepth = 0;
    std::size_t includes = 0;
    std::uint64_t includedBytes = 0;
    // Set once a limit was reached: every later include of the read is skipped.
    bool exhausted = false;
    // Elements the text ended inside of: a file cut short.
    std::size_t unclosedElements = 0;
    std::size_t tokensAfterRoot = 0;
    bool damagedStream = false;
    bool tooLarge = false;
    // Off for the player's own files: their includes are dropped.
    bool followIncludes = true;
};

thread_local ReadSession* t_session = nullptr;

// Joins the read under way on this thread, or starts one that ends with this object.
class SessionScope {
public:
    SessionScope()
    {
        if (!t_session) {
            m_own.emplace();
            t_session = &*m_own;
        }
    }
    ~SessionScope()
    {
        if (m_own)
            t_session = nullptr;
    }
    SessionScope(const SessionScope&) = delete;
    SessionScope& operator=(const SessionScope&) = delete;

    ReadSession& Get() const { return *t_session; }

private:
    std::optional<ReadSession> m_own;
};

// Marks a file as being read for the lifetime of this object, keyed by its file system and
// canonical open name.
class ReadingFile {
public:
    ReadingFile(ReadSession& session, const File& file)
        : m_session(session)
        , m_key(file.GetFilePtr().GetFileSystem().get(), CanonicalName(file.GetFilePtr().GetOpenName()))
    {
        m_entered = !m_key.first || m_session.reading.insert(m_key).second;
    }
    ~ReadingFile()
    {
        if (m_entered && m_key.first)
            m_session.reading.erase(m_key);
    }
    ReadingFile(const ReadingFile&) = delete;
    ReadingFile& operator=(const ReadingFile&) = delete;

    // False when the file was being read already.
    bool Entered() const { return m_entered; }

private:
    ReadSession& m_session;
    ReadSession::FileKey m_key;
    bool m_entered;
};

// The name a file description gives, as File::Load takes it.
std::wstring DescribedName(const Node& description)
{
    std::wstring name;
    for (const wchar_t* key : {L"FILE_NAME", L"FILENAME", L"NAME", L"FILE"}) {
        if (description.GetAttribute(name, key))
            break;
    }
    return name;
}

// Ends the expansion of includes for the rest of the read.
void Exhaust(ReadSession& session, const wchar_t* method, const std::wstring& name, std::wstring_view limit)
{
    session.exhausted = true;
    LogLine(LogSeverity::ERR, LogLevel::L0, method,
            L" " + name + L" not included: " + std::wstring(limit) + L", further includes skipped!");
}

// The root of the file that an "XML_INCLUDE" child describes, read by the same rules; none when
// it cannot be found or read, or when the read has reached one of its limits.
std::optional<Node> ReadIncludedFile(ReadSession& session, const Node& description, bool applyConditions)
{
    if (session.exhausted)
        return std::nullopt;
    if (session.includes >= NodeFile::kMaxIncludes) {
        Exhaust(session, kLoadElementMethod, DescribedName(description),
                L"more than " + std::to_wstring(NodeFile::kMaxIncludes) + L" includes in one read");
        return std::nullopt;
    }
    if (session.includeDepth >= NodeFile::kMaxIncludeDepth) {
        Exhaust(session, kLoadElementMethod, DescribedName(description),
                L"includes nested more than " + std::to_wstring(NodeFile::kMaxIncludeDepth) + L" deep");
        return std::nullopt;
    }
    if (session.elementDepth >= NodeFile::kMaxNestingDepth) {
        LogLine(LogSeverity::ERR, LogLevel::L0, kLoadElementMethod,
                L" " + DescribedName(description) + L" not included: nested too deeply!");
        return std::nullopt;
    }
    ++session.includes;
    File file(description);
    if (!file.GetFilePtr().IsSet())
        return std::nullopt;
    Node root;
    ++session.includeDepth;
    ++session.elementDepth;
    const bool read = NodeFile::LoadFromFile(root, file, applyConditions);
    --session.elementDepth;
    --session.includeDepth;
    if (!read)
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
    ElementReader(const std::vector<NodeToken>& tokens, ReadSession& session)
        : m_tokens(tokens)
        , m_session(session)
        , m_depth(session.elementDepth)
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
    // After ReadRoot: the tokens past the root's last one.
    std::size_t TokensLeft() const { return m_position + 1 < m_tokens.size() ? m_tokens.size() - m_position - 1 : 0; }

private:
    // From the element's tag, whose text the node carries as its name; leaves the position on
    // the element's last token.
    void Read(Node& node, bool applyConditions);
    void ReadContent(Node& node, bool selfClosing, bool& applyConditions);

    const std::vector<NodeToken>& m_tokens;
    ReadSession& m_session;
    std::size_t m_position = 0;
    // The session's: the roots of included files continue the depth of their includer.
    std::size_t& m_depth;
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
    // One pass over the includes the element holds now: an included root may itself be
    // named "XML_INCLUDE", and must not be taken for one.
    std::vector<Node> includes;
    for (const Node* include : node.GetChildren(s_includeNodeName, true))
        includes.push_back(*include);
    if (includes.empty())
        return;
    node.RemoveChildren(s_includeNodeName, true);
    if (!m_session.followIncludes) {
        for (const Node& description : includes)
            LogLine(LogSeverity::WARN, LogLevel::L0, kLoadElementMethod,
                    L" " + DescribedName(description) + L" not included: this file may not include others!");
        return;
    }
    for (const Node& description : includes) {
        if (std::optional<Node> root = ReadIncludedFile(m_session, description, applyConditions))
            node.AddChild(std::move(*root));
    }
}

void ElementReader::ReadContent(Node& node, bool selfClosing, bool& applyConditions)
{
    const std::wstring closing = L"/" + node.GetName();
    for (;; ++m_position) {
        if (m_position >= m_tokens.size()) {
            if (!selfClosing) {
                ++m_session.unclosedElements;
                LogLine(LogSeverity::ERR, LogLevel::L3, kLoadElementMethod, L" Node: " + node.GetName() + L" not closed");
            }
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

// Removes what carries nothing and cuts the rest into tokens, logging as it goes; empty
// (logged) when no token is left.
std::vector<NodeToken> Tokenize(std::wstring_view text)
{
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
    std::vector<NodeToken> tokens = NodeTokenizer::CutTokens(content);
    if (tokens.empty()) {
        LogLine(LogSeverity::ERR, LogLevel::L3, kDeserializeMethod, L" no Tokens found!");
        return tokens;
    }
    if (s_log.IsEnabled(LogSeverity::DBG, LogLevel::L3))
        LogLine(LogSeverity::DBG, LogLevel::L3, kDeserializeMethod, L" Tokens found: " + std::to_wstring(tokens.size()));
    return tokens;
}

bool DeserializeHeader(Node& node, std::wstring_view text)
{
    const std::size_t start = text.find(kHeaderStart);
    if (start == std::wstring_view::npos)
        return false;
    const std::size_t end = text.find(kHeaderEnd, start);
    std::wstring header(text.substr(start, end == std::wstring_view::npos ? end : end + kHeaderEnd.size() - start));
    // "<?xml ... ?>" reads as the self-closing tag "<Txml ... />".
    header[1] = L'T';
    header[header.size() - 2] = L'/';
    const std::vector<NodeToken> tokens = Tokenize(header);
    if (tokens.empty())
        return false;
    if (!IsTag(tokens.front())) {
        node.Clear();
        return false;
    }
    // Only the header's own attributes: a header without its end runs over the whole text, whose
    // elements (and the files they include) are no part of it.
    Node read(tokens.front().text);
    for (std::size_t i = 1; i < tokens.size() && tokens[i].kind == NodeTokenKind::Attribute; ++i) {
        Attribute attribute = Attribute::FromToken(tokens[i].text);
        if (attribute.GetName() != RemoveReadableKey)
            read.AddAttribute(std::move(attribute));
    }
    node = std::move(read);
    return true;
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

// The text as the writer may store it: what would not read back is left out (StorableText.h).
void AppendStorable(std::wstring& out, const std::wstring& text, StoredAs storedAs)
{
    if (IsStorableText(text, storedAs))
        out.append(text);
    else
        out.append(MakeStorableText(text, storedAs));
}

std::wstring StorableName(const std::wstring& name)
{
    return IsStorableText(name, StoredAs::ElementName) ? name : MakeStorableText(name, StoredAs::ElementName);
}

// A child the reader would not give back as a child of that name is not written: a nameless
// one (its tag would read as attributes of its parent), and one named like a reserved child,
// which the reader would act on.
bool IsWritableChildName(const std::wstring& storableName)
{
    return !storableName.empty() && storableName != s_readableNodeName && storableName != s_includeNodeName;
}

// One element, under its name as it is stored, nested that many levels below the element the
// writing started with.
void SerializeElement(const Node& node, const std::wstring& storableName, std::wstring& out, std::uint32_t depth,
                      std::size_t nesting, bool applyConditions)
{
    std::optional<Node> readable;
    if (const auto& condition = node.GetCondition()) {
        Node conditionNode(kReadableNodeName);
        if (condition->Save(conditionNode))
            readable = std::move(conditionNode);
    }
    // The children written, with their stored names; the reader stops nesting at its limit.
    std::vector<std::pair<const Node*, std::wstring>> children;
    if (nesting < NodeFile::kMaxNestingDepth) {
        for (const Node& child : node.GetChildNodes()) {
            if (applyConditions && !child.IsReadable())
                continue;
            std::wstring childName = StorableName(child.GetName());
            if (IsWritableChildName(childName))
                children.emplace_back(&child, std::move(childName));
        }
        if (readable)
            children.emplace_back(&*readable, readable->GetName());
    }
    const std::vector<Property>& properties = node.GetProperties();
    const std::vector<Attribute>& attributes = node.GetAttributes();
    const bool hasChildren = !children.empty();
    const std::wstring name = ReplaceAll(storableName, L" ", EscapeMarker);

    out.append(depth, L'\t').append(1, L'<').append(name);
    bool hasAttributes = false;
    for (const Attribute& attribute : attributes) {
        // Never stored by the reader: it would switch the reading of conditions.
        if (attribute.GetName() == RemoveReadableKey)
            continue;
        hasAttributes = true;
        out.push_back(L' ');
        AppendStorable(out, attribute.GetName(), StoredAs::AttributeName);
        out.append(L"=\"");
        AppendStorable(out, attribute.GetText(), StoredAs::AttributeValue);
        out.push_back(L'"');
    }
    if (!hasChildren && properties.empty() && hasAttributes) {
        out.append(L"/>");
        return;
    }
    out.push_back(L'>');
    out.push_back(hasChildren ? L'\n' : L' ');
    if (!properties.empty() && hasChildren)
        out.append(depth, L'\t');
    for (std::size_t i = 0; i < properties.size(); ++i) {
        out.append(L"\"|");
        AppendStorable(out, properties[i].GetText(), StoredAs::TextValue);
        out.append(L"|\"");
        out.push_back(i + 1 == properties.size() && hasChildren ? L'\n' : L' ');
    }
    for (const auto& [child, childName] : children) {
        SerializeElement(*child, childName, out, depth + 1, nesting + 1, applyConditions);
        out.push_back(L'\n');
    }
    if (hasChildren)
        out.append(depth, L'\t');
    out.append(L"</").append(name).push_back(L'>');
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

bool NodeFile::Load(Node& node, const std::wstring& name, bool applyConditions, ReadReport& report)
{
    const SessionScope scope;
    ReadSession& session = scope.Get();
    const ReadSession before = session;
    const bool loaded = Load(node, name, applyConditions);
    report.unclosedElements = session.unclosedElements - before.unclosedElements;
    report.tokensAfterRoot = session.tokensAfterRoot - before.tokensAfterRoot;
    report.damagedStream = session.damagedStream && !before.damagedStream;
    report.tooLarge = session.tooLarge && !before.tooLarge;
    return loaded;
}

bool NodeFile::LoadWithoutIncludes(Node& node, const std::wstring& name, ReadReport& report)
{
    const SessionScope scope;
    const bool followed = std::exchange(scope.Get().followIncludes, false);
    const bool loaded = Load(node, name, true, report);
    scope.Get().followIncludes = followed;
    return loaded;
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
    const std::wstring name = DescribedName(fileDescription);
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
    const SessionScope scope;
    ReadSession& session = scope.Get();
    const ReadingFile reading(session, file);
    if (!reading.Entered()) {
        LogLine(LogSeverity::ERR, LogLevel::L0, kLoadFromFileMethod,
                L" " + file.GetFileName() + L" is being read already, include skipped!");
        return false;
    }
    const FilePtr& bytes = file.GetFilePtr();
    const std::uint64_t size = bytes.GetBuffer() ? bytes.GetBuffer()->GetSize()
                                                 : static_cast<std::uint64_t>(std::max<std::int64_t>(bytes.GetEnd() - bytes.GetStart(), 0));
    if (size > kMaxFileBytes) {
        session.tooLarge = true;
        LogLine(LogSeverity::ERR, LogLevel::L0, kLoadFromFileMethod,
                L" " + file.GetFileName() + L" not read: " + std::to_wstring(size) + L" bytes, more than "
                    + std::to_wstring(kMaxFileBytes) + L"!");
        return false;
    }
    if (!file.GetFilePtr().ReadIn(true))
        return false;
    if (file.GetFilePtr().GetCompressionState() == FileCompression::COMPRESSED) {
        session.damagedStream = true;
        LogLine(LogSeverity::ERR, LogLevel::L1, kLoadFromFileMethod,
                L" " + file.GetFileName() + L" is a damaged zlib stream, read as it is!");
    }
    if (session.includeDepth > 0) {
        // Counted before the text is decoded, so the file past the limit costs no more.
        session.includedBytes += file.GetFilePtr().GetBuffer()->GetSize();
        if (session.includedBytes > kMaxIncludedBytes) {
            Exhaust(session, kLoadFromFileMethod, file.GetFileName(),
                    L"more than " + std::to_wstring(kMaxIncludedBytes) + L" bytes read through includes");
            return false;
        }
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
        return DeserializeHeader(node, text);

    const std::vector<NodeToken> tokens = Tokenize(text);
    if (tokens.empty())
        return false;
    const SessionScope scope;
    ElementReader reader(tokens, scope.Get());
    std::optional<Node> root = reader.ReadRoot(applyConditions);
    if (root && reader.TokensLeft() > 0) {
        scope.Get().tokensAfterRoot += reader.TokensLeft();
        LogLine(LogSeverity::ERR, LogLevel::L3, kDeserializeMethod,
                L" " + std::to_wstring(reader.TokensLeft()) + L" tokens after the root element " + root->GetName());
    }
    if (!root) {
        node.Clear();
        return false;
    }
    node = std::move(*root);
    return true;
}

void NodeFile::Serialize(const Node& node, std::wstring& out, std::uint32_t depth, bool applyConditions)
{
    SerializeElement(node, StorableName(node.GetName()), out, depth, 0, applyConditions);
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
