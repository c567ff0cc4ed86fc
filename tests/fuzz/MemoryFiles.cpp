/*
 * Keeps named byte blocks in a map and serves them as a file system. Names are folded to upper
 * case both when stored and when looked up, which is what makes lookups ignore letter case. The
 * map and the list of opened names share one lock. RegisteredFiles puts such a file system into
 * the registry on construction and takes it out on destruction.
 */
#include "fuzz/MemoryFiles.h"

#include <cstdio>

#include "engine/engine/resources/FileBuffer.h"
#include "engine/engine/resources/FilePtr.h"
#include "engine/engine/resources/FileSystemInfo.h"
#include "engine/engine/resources/FileSystemType.h"
#include "engine/engine/resources/LockedFilePtr.h"
#include "engine/engine/foundation/StringUtils.h"

namespace Fuzz {
namespace {

Engine::FileSystemInfo MemoryInfo(bool writable)
{
    Engine::FileSystemInfo info;
    info.TYPE = Engine::FileSystemType::OTHER;
    info.PRIORITY = INT32_MIN;
    info.READONLY = !writable;
    return info;
}

// A stream on the bytes without a copy; the bytes outlive it, as the file system does.
std::FILE* OpenBytes(const std::vector<std::uint8_t>& bytes)
{
    // fmemopen may refuse a size of zero, so an empty file is served by a stream that is at its
    // end from the first read.
    if (bytes.empty())
        return std::fopen("/dev/null", "rb");
    // The cast only satisfies fmemopen's signature; a stream opened for reading does not write to
    // the bytes.
    return fmemopen(const_cast<std::uint8_t*>(bytes.data()), bytes.size(), "rb");
}

} // namespace

MemoryFiles::MemoryFiles(bool writable) : IFileSystem(MemoryInfo(writable)) {}

bool MemoryFiles::FindFiles(const std::wstring& pattern, std::vector<Engine::FileSystems::FileEntry>& entries)
{
    const std::lock_guard lock(m_lock);
    bool found = false;
    for (const auto& [name, bytes] : m_files) {
        // Only a lone "*" is a wildcard: "*.xml" is compared as a plain name. Matches are
        // appended, and entries already in the list stay.
        if (pattern == L"*" || Engine::ToUpper(pattern) == name) {
            entries.push_back({name, GetSelf()});
            found = true;
        }
    }
    return found;
}

bool MemoryFiles::Exists(const std::wstring& name)
{
    const std::lock_guard lock(m_lock);
    return m_files.contains(Engine::ToUpper(name));
}

bool MemoryFiles::GetFile(Engine::FilePtr& file, const std::wstring& name)
{
    const std::lock_guard lock(m_lock);
    const auto found = m_files.find(Engine::ToUpper(name));
    if (found == m_files.end())
        return false;
    // Noted before the stream is opened, so the name is listed even if that fails, and once more
    // for each repeated request.
    m_opened.push_back(found->first);
    std::FILE* handle = OpenBytes(*found->second);
    if (handle == nullptr)
        return false;
    file.Set(name, L"", 0, static_cast<std::int64_t>(found->second->size()), true, name, GetSelf(),
             std::make_shared<Engine::LockedFilePtr>(handle));
    return true;
}

bool MemoryFiles::SetFile(Engine::FilePtr& file)
{
    if (!IsWritable() || !file.GetBuffer())
        return false;
    const auto bytes = file.GetBuffer()->GetBytes();
    // Put takes m_lock itself and std::mutex is not recursive, so this method must not hold the
    // lock here.
    Put(file.GetFolder() + file.GetFileName(), std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    return true;
}

bool MemoryFiles::MoveFile(const std::wstring& name, const std::wstring& newName)
{
    const std::lock_guard lock(m_lock);
    const auto found = m_files.find(Engine::ToUpper(name));
    // A change of letter case alone is refused too: "a.xml" and "A.xml" fold to the same key,
    // which already exists.
    if (!IsWritable() || found == m_files.end() || m_files.contains(Engine::ToUpper(newName)))
        return false;
    // Takes a share of the contents before erase invalidates the iterator; the bytes themselves
    // are not copied.
    auto bytes = found->second;
    m_files.erase(found);
    m_files[Engine::ToUpper(newName)] = std::move(bytes);
    return true;
}

std::shared_ptr<const std::vector<std::uint8_t>> MemoryFiles::Find(const std::wstring& name) const
{
    const std::lock_guard lock(m_lock);
    const auto found = m_files.find(Engine::ToUpper(name));
    // The result shares ownership, so it stays usable after the lock is released and even if the
    // entry is replaced or moved.
    return found == m_files.end() ? nullptr : found->second;
}

std::shared_ptr<Engine::IFileSystem> MemoryFiles::Create(const Engine::FileSystemInfo&)
{
    return nullptr;
}

Engine::FileSystems::FileSystemList MemoryFiles::CreateList(const Engine::FileSystemInfo&)
{
    return {};
}

std::vector<std::wstring> MemoryFiles::Opened() const
{
    const std::lock_guard lock(m_lock);
    return m_opened;
}

void MemoryFiles::Put(const std::wstring& name, std::vector<std::uint8_t> bytes)
{
    const std::lock_guard lock(m_lock);
    // Replaces the pointer instead of editing the old vector, so whoever got the earlier contents
    // from Find keeps them unchanged.
    m_files[Engine::ToUpper(name)] = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

void MemoryFiles::PutNumbered(const std::vector<std::span<const std::uint8_t>>& pieces, std::size_t maxFiles,
                              std::initializer_list<const wchar_t*> extensions)
{
    // Piece 0 is never stored. Three pieces with maxFiles 8 and ".xml" give files 1 and 2; with
    // maxFiles 2, only file 1.
    for (std::size_t i = 1; i < pieces.size() && i < maxFiles; ++i) {
        for (const wchar_t* extension : extensions)
            Put(std::to_wstring(i) + extension, std::vector<std::uint8_t>(pieces[i].begin(), pieces[i].end()));
    }
}

RegisteredFiles::RegisteredFiles(bool writable) : m_files(std::make_shared<MemoryFiles>(writable))
{
    Engine::FileSystems::Instance().Add(m_files);
}

RegisteredFiles::~RegisteredFiles()
{
    Engine::FileSystems::Instance().Remove(m_files);
}

} // namespace Fuzz
