/*
 * Opens, reads, converts and stores one file through a file pointer that the file systems fill.
 * Opening may leave the contents unread: GetBuffer, TakeBuffer, ReadText and the saving methods
 * read them in when called. Saving prepares the data first, then hands the pointer to a writable
 * file system. Text is decoded by its byte order mark, or by the file's code page when it has
 * none, and SetText writes a mark so that its output reads back the same way.
 */
#include "engine/engine/resources/File.h"

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/foundation/Utf16.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/resources/FileBuffer.h"
#include "engine/engine/resources/IFileSystem.h"
#include "platform/kernel/CodePage.h"
#include "platform/kernel/DebugOutput.h"

namespace Engine {

namespace {

const wchar_t* const kReadInError = L" m_fileptr->ReadIn() Error";

// Units of UTF-16 into text, pairs of surrogates joined into one character.
std::wstring DecodeUtf16(const std::uint8_t* bytes, std::size_t size, bool bigEndian)
{
    std::wstring text;
    text.reserve(size / 2);
    // An odd last byte is dropped, as it forms no whole unit.
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const auto unit = static_cast<std::uint32_t>(bigEndian ? bytes[i] << 8 | bytes[i + 1]
                                                               : bytes[i + 1] << 8 | bytes[i]);
        // Only a low surrogate directly behind a high one is joined; a lone surrogate of either
        // kind stays in the text as it is.
        const bool pairs = unit >= 0xDC00 && unit <= 0xDFFF && !text.empty()
                        && static_cast<std::uint32_t>(text.back()) >= 0xD800
                        && static_cast<std::uint32_t>(text.back()) <= 0xDBFF;
        if (pairs) {
            const auto high = static_cast<std::uint32_t>(text.back());
            // The units D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. This relies
            // on a wchar_t wider than 16 bits.
            text.back() = static_cast<wchar_t>(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
        } else {
            text += static_cast<wchar_t>(unit);
        }
    }
    return text;
}

// The first key present wins, even with an empty text. The result points to the attribute's own
// text, so it must not outlive the node.
const std::wstring* FirstFileNameAttribute(const XML::Node& node)
{
    for (const wchar_t* key : {L"FILE_NAME", L"FILENAME", L"NAME", L"FILE"}) {
        if (const XML::Attribute* attribute = node.FindAttribute(key))
            return &attribute->GetText();
    }
    return nullptr;
}

} // namespace

// A mark decides the encoding and is left out of the text; the code page counts only without one.
// The bytes FF FE 41 00 give "A" whatever the code page. Each size check comes before the bytes
// are touched, so very short buffers fall through to the code page. Without a buffer the text
// stays unchanged.
bool DecodeText(const std::shared_ptr<FileBuffer>& buffer, std::wstring& text, std::uint32_t codePage)
{
    if (!buffer)
        return false;
    const std::uint8_t* bytes = buffer->GetData();
    const std::size_t size = buffer->GetSize();
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        text = DecodeUtf16(bytes + 2, size - 2, false);
    else if (size >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
        text = DecodeUtf16(bytes + 2, size - 2, true);
    else if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        text = ToWideString(std::string_view(reinterpret_cast<const char*>(bytes) + 3, size - 3), Platform::CP_UTF8);
    else
        text = ToWideString(std::string_view(reinterpret_cast<const char*>(bytes), size), codePage);
    return true;
}

File::File() = default;

File::File(const XML::Node& node)
{
    // The result is dropped, so a missing file does not fail construction; the object then has its
    // name but no file name.
    File::Load(node);
}

File::~File()
{
    m_fileptr.Reset();
}

void File::Save(XML::Node& node) const
{
    NamedObject::Save(node);
    node.AddAttribute(XML::Attribute(L"FILE_NAME", m_fileName));
    if (m_fileptr.IsSet()) {
        const FileCompression::Enumeration state = m_fileptr.GetCompressionState();
        // An unknown state is left out rather than written as a value.
        if (state != FileCompression::UNKNOWN)
            node.AddAttribute(XML::Attribute(L"COMPRESS", FileCompression::ToString(state)));
    }
}

bool File::Load(const XML::Node& node)
{
    return LoadThrough(node, FileSystems::Instance(), std::nullopt);
}

bool File::LoadFromFolder(const XML::Node& node, const FileSystems& registry, const std::optional<std::wstring>& folder)
{
    return LoadThrough(node, registry, folder);
}

bool File::LoadThrough(const XML::Node& node, const FileSystems& registry, const std::optional<std::wstring>& folder)
{
    Close();
    NamedObject::Load(node);
    const std::wstring* named = FirstFileNameAttribute(node);
    if (!named)
        return false;
    const std::wstring name = *named;

    Close();
    std::wstring path = name;
    // The folder is only a fallback: a name the registry already finds is used as given. Otherwise
    // "a.txt" with the folder "maps" is looked up as "maps\a.txt".
    if (folder && registry.FindFiles(name, 0).empty())
        path = *folder + L"\\" + name;
    const bool found = registry.GetFile(m_fileptr, path, 0);
    if (found)
        m_fileName = path;
    // Replaces the name that NamedObject::Load may have set, and does so even when the file was
    // not found. The name stays as written in the node, while m_fileName holds the path that was
    // opened.
    SetName(name);

    std::wstring compress;
    if (node.GetAttribute(compress, L"COMPRESS") && FileCompression::FromString(compress) == FileCompression::COMPRESSED)
        m_fileptr.Uncompress();
    return found;
}

// The previous file is closed first, so a failed open leaves none rather than the old one. Mode 1
// reads the contents at once; other modes leave that to the first method that needs them.
bool File::Open(const std::wstring& name, int mode, const FileSystems& registry)
{
    Close();
    if (!registry.GetFile(m_fileptr, name, 0))
        return false;
    if (mode == 1)
        m_fileptr.ReadIn(true);
    m_fileName = name;
    return true;
}

bool File::Open(const FileSystems::FileEntry& entry)
{
    // An entry that names no file system is searched for in the whole registry.
    if (!entry.fileSystem)
        return Open(entry.name, 0, FileSystems::Instance());
    Close();
    if (!entry.fileSystem->GetFile(m_fileptr, entry.name))
        return false;
    m_fileName = entry.name;
    return true;
}

bool File::SaveAs(const std::wstring& name, int mode, const std::shared_ptr<IFileSystem>& fileSystem)
{
    if (!m_fileptr.IsSet())
        return false;
    // The target is the given file system if writable, else the file's own, else the first
    // writable one in the registry.
    std::shared_ptr<IFileSystem> target;
    if (fileSystem && fileSystem->IsWritable())
        target = fileSystem;
    else if (m_fileptr.GetFileSystem() && m_fileptr.GetFileSystem()->IsWritable())
        target = m_fileptr.GetFileSystem();
    else
        target = FileSystems::Instance().GetFirstWritable();
    if (!target)
        return false;
    if (!PrepareData(mode))
        return false;
    // Copied after PrepareData so that the copy carries the prepared data. The new name and the
    // emptied folder apply to the copy only; this file keeps its own name and place.
    FilePtr copy = m_fileptr;
    copy.SetFileName(name);
    copy.SetFolder(L"");
    return target->SetFile(copy);
}

// Stores the file under its present name, choosing the target as SaveAs does but without a
// caller's preference.
bool File::Write(int mode)
{
    std::shared_ptr<IFileSystem> target = m_fileptr.GetFileSystem();
    if (!target || !target->IsWritable())
        target = FileSystems::Instance().GetFirstWritable();
    if (!target)
        return false;
    if (!PrepareData(mode))
        return false;
    return target->SetFile(m_fileptr);
}

// Mode 1 compresses, -1 uncompresses and any other value keeps the data as read. The change is
// made to this file's own pointer, so it lasts after the save.
bool File::PrepareData(int mode)
{
    if (!m_fileptr.ReadIn(false))
        return false;
    if (mode == 1)
        m_fileptr.Compress();
    else if (mode == -1)
        m_fileptr.Uncompress();
    return true;
}

bool File::ReleaseHandle()
{
    m_fileptr.ReleaseHandle();
    return true;
}

bool File::Reopen()
{
    if (!m_fileptr.GetHandle() && m_fileptr.GetFileSystem()) {
        // Both are copied out because GetFile refills the very pointer they come from.
        const std::shared_ptr<IFileSystem> fileSystem = m_fileptr.GetFileSystem();
        const std::wstring openName = m_fileptr.GetOpenName();
        fileSystem->GetFile(m_fileptr, openName);
    }
    // Success is judged by the handle alone, so a file that still has one reports true without
    // being opened again.
    return m_fileptr.GetHandle() != nullptr;
}

void File::Close()
{
    m_fileptr.Reset();
    // A code page chosen for one file does not carry over to the next.
    m_codePage = 0;
    m_fileName.clear();
}

// Throws when reading fails, unlike TakeBuffer and ReadText, which report it by their result.
std::shared_ptr<FileBuffer> File::GetBuffer()
{
    if (!m_fileptr.ReadIn(true)) {
        Platform::OutputDebugString(kReadInError);
        throw error(kReadInError);
    }
    return m_fileptr.GetBuffer();
}

// Null when the file cannot be read.
std::shared_ptr<FileBuffer> File::TakeBuffer()
{
    std::shared_ptr<FileBuffer> buffer;
    TakeBuffer(buffer);
    return buffer;
}

bool File::TakeBuffer(std::shared_ptr<FileBuffer>& buffer)
{
    if (!m_fileptr.ReadIn(true))
        return false;
    // Taken before the release, which would otherwise drop the file's hold on the data; afterwards
    // the file keeps neither buffer nor handle.
    buffer = m_fileptr.GetBuffer();
    m_fileptr.ReleaseBuffer();
    m_fileptr.ReleaseHandle();
    return true;
}

bool File::ReadText(std::wstring& text)
{
    if (!m_fileptr.ReadIn(true))
        return false;
    return DecodeText(m_fileptr.GetBuffer(), text, m_codePage);
}

// A failed read gives an empty text, the same as an empty file; ReadText tells the two apart.
std::wstring File::GetText()
{
    std::wstring text;
    ReadText(text);
    return text;
}

// Copies the contents, so later changes to the caller's buffer do not reach this file; the
// overload below shares the buffer instead.
void File::SetBuffer(const FileBuffer& buffer)
{
    m_fileptr.SetBuffer(std::make_shared<FileBuffer>(buffer));
}

void File::SetBuffer(std::shared_ptr<FileBuffer> buffer)
{
    m_fileptr.SetBuffer(std::move(buffer));
}

void File::SetText(const std::wstring& text)
{
    std::vector<std::uint8_t> bytes;
    // Two bytes for the mark and two per character: "AB" becomes FF FE 41 00 42 00. Characters
    // that need a surrogate pair take four, and the vector then grows.
    bytes.reserve(2 + 2 * text.size());
    bytes.push_back(0xFF);
    bytes.push_back(0xFE);
    AppendUtf16LE(bytes, text);
    m_fileptr.SetBuffer(std::make_shared<FileBuffer>(std::move(bytes)));
}

} // namespace Engine
