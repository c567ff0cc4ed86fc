#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/resources/FilePtr.h"
#include "engine/engine/resources/FileSystems.h"

namespace Engine {

class FileBuffer;
class IFileSystem;

// Bytes to text by their byte-order mark: FF FE UTF-16 little-endian, FE FF big-endian,
// EF BB BF UTF-8; without one, every byte in the code page (0: the ANSI code page). A last
// byte that cannot complete a UTF-16 unit is dropped. False without a buffer.
bool DecodeText(const std::shared_ptr<FileBuffer>& buffer, std::wstring& text, std::uint32_t codePage);

// A named file as loaders describe it in node files: opened through the file-system registry,
// read as bytes or text (inflated when stored compressed), and written back.
//
// Write modes: 1 compresses before writing, -1 uncompresses, anything else writes the data as it
// is. Open mode 1 inflates the data at once.
class File : public NamedObject {
public:
    File();
    // Load of the node.
    explicit File(const XML::Node& node);
    ~File() override;

    // Appends "NAME", "FILE_NAME" and, for a file whose contents are known, "COMPRESS".
    void Save(XML::Node& node) const override;
    // Opens the file the node names ("FILE_NAME", "FILENAME", "NAME" or "FILE", the first
    // present) through the process-wide registry and takes that text as the object's name;
    // "COMPRESS"="COMPRESSED" inflates it. False when the node names no file or none is found.
    bool Load(const XML::Node& node) override;
    // Writes the data under a new name: to the given file system when it is writable, else the
    // file's own one, else the registry's first writable one. The file keeps its names and
    // handle but its data takes the mode's form. False without data or a writable file system;
    // a failing file system throws Engine::error.
    virtual bool SaveAs(const std::wstring& name, int mode, const std::shared_ptr<IFileSystem>& fileSystem = nullptr);
    // Writes the data back under the file's own names.
    virtual bool Write(int mode);
    virtual const std::wstring& GetFileName() const { return m_fileName; }
    virtual bool ReleaseHandle();
    // Opens the file again when it holds no handle; whether it holds one now.
    virtual bool Reopen();
    virtual void Close();

    bool Open(const std::wstring& name, int mode, const FileSystems& registry = FileSystems::Instance());
    // Through the entry's file system, or by its name in the process-wide registry.
    bool Open(const FileSystems::FileEntry& entry);
    // Load through a registry, trying the name within the folder when it is not found by itself.
    bool LoadFromFolder(const XML::Node& node, const FileSystems& registry, const std::optional<std::wstring>& folder);

    // The data, inflated. Throws Engine::error " m_fileptr->ReadIn() Error" when there is none.
    std::shared_ptr<FileBuffer> GetBuffer();
    // Hands the data over and lets go of it and of the handle (a later read opens the file again).
    // Empty, or false, when there is no data.
    std::shared_ptr<FileBuffer> TakeBuffer();
    bool TakeBuffer(std::shared_ptr<FileBuffer>& buffer);
    // The data as text in the file's code page; false when there is nothing to read.
    bool ReadText(std::wstring& text);
    std::wstring GetText();
    void SetBuffer(const FileBuffer& buffer);
    void SetBuffer(std::shared_ptr<FileBuffer> buffer);
    // FF FE and the text in UTF-16 little-endian, without a terminating zero.
    void SetText(const std::wstring& text);

    std::uint32_t GetCodePage() const { return m_codePage; }
    void SetCodePage(std::uint32_t codePage) { m_codePage = codePage; }
    FilePtr& GetFilePtr() { return m_fileptr; }
    const FilePtr& GetFilePtr() const { return m_fileptr; }

private:
    bool LoadThrough(const XML::Node& node, const FileSystems& registry, const std::optional<std::wstring>& folder);
    // Reads the data and brings it into the form of the write mode.
    bool PrepareData(int mode);

    FilePtr m_fileptr;
    std::uint32_t m_codePage = 0;
    std::wstring m_fileName;
};

} // namespace Engine
