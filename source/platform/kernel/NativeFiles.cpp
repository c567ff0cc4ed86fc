#include "platform/kernel/NativeFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/kernel/PathConversion.h"
#include "platform/kernel/internal/Utf8.h"

namespace Platform {

namespace {

// Windows compares names through an upper-case table; ASCII and Latin-1 cover the names the
// game ships and the German texts its players type.
wchar_t FoldCase(wchar_t c)
{
    if (c >= L'a' && c <= L'z')
        return static_cast<wchar_t>(c - L'a' + L'A');
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<wchar_t>(c - 0x20);
    if (c == 0xFF)
        return static_cast<wchar_t>(0x178);
    return c;
}

std::wstring FoldedName(std::wstring_view name)
{
    std::wstring folded(name);
    for (wchar_t& c : folded)
        c = FoldCase(c);
    return folded;
}

bool HasWildcard(std::wstring_view name)
{
    return name.find_first_of(L"*?") != std::wstring_view::npos;
}

bool Exists(const std::string& path, bool* isFolder = nullptr)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return false;
    if (isFolder)
        *isFolder = S_ISDIR(info.st_mode);
    return true;
}

std::string JoinPath(const std::string& folder, std::string_view name)
{
    if (folder.empty())
        return std::string(name);
    if (folder.back() == '/')
        return folder + std::string(name);
    return folder + '/' + std::string(name);
}

// An open folder listing, closed on every way out (reading the names allocates and may throw).
struct DirectoryCloser {
    void operator()(DIR* directory) const { closedir(directory); }
};
using DirectoryHandle = std::unique_ptr<DIR, DirectoryCloser>;

DirectoryHandle OpenDirectory(const std::string& folder)
{
    return DirectoryHandle(opendir(folder.empty() ? "." : folder.c_str()));
}

struct DirectoryEntry {
    std::string nativeName;
    std::wstring name;
    std::wstring folded;
};

// Every entry of a folder, "." and ".." included, in case-folded order (exact order among
// names that fold alike), so that lookups and listings do not depend on the disk's order.
std::vector<DirectoryEntry> ReadDirectory(const std::string& folder)
{
    std::vector<DirectoryEntry> entries;
    const DirectoryHandle directory = OpenDirectory(folder);
    if (!directory)
        return entries;
    while (const dirent* entry = readdir(directory.get())) {
        std::wstring name = Internal::DecodeUtf8(entry->d_name);
        std::wstring folded = FoldedName(name);
        entries.push_back({entry->d_name, std::move(name), std::move(folded)});
    }
    std::sort(entries.begin(), entries.end(), [](const DirectoryEntry& a, const DirectoryEntry& b) {
        return a.folded != b.folded ? a.folded < b.folded : a.name < b.name;
    });
    return entries;
}

// The on-disk spelling of one component within an existing folder, or the component as given.
// Among several names that differ only in case the one first in listing order wins.
std::string ResolveComponent(const std::string& folder, std::string_view component, bool& exists)
{
    const std::string exact = JoinPath(folder, component);
    if (Exists(exact)) {
        exists = true;
        return exact;
    }
    if (component == "." || component == "..") {
        exists = false;
        return exact;
    }
    exists = false;
    const DirectoryHandle directory = OpenDirectory(folder);
    if (!directory)
        return exact;
    const std::wstring wanted = FoldedName(Internal::DecodeUtf8(component));
    std::wstring bestName;
    std::string bestNativeName;
    while (const dirent* entry = readdir(directory.get())) {
        std::wstring name = Internal::DecodeUtf8(entry->d_name);
        if (FoldedName(name) == wanted && (!exists || name < bestName)) {
            exists = true;
            bestName = std::move(name);
            bestNativeName = entry->d_name;
        }
    }
    return exists ? JoinPath(folder, bestNativeName) : exact;
}

} // namespace

bool MatchesWildcard(std::wstring_view pattern, std::wstring_view name)
{
    if (pattern == L"*.*")
        return true;
    // Greedy scan that backs up to the last '*' on a mismatch: linear for patterns with one star.
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starAt = std::wstring_view::npos;
    std::size_t resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == L'*') {
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size() && (pattern[p] == L'?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
            ++p;
            ++n;
        } else if (starAt != std::wstring_view::npos) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*')
        ++p;
    return p == pattern.size();
}

std::optional<std::string> ResolveNativePath(std::wstring_view windowsPath)
{
    const std::optional<std::string> posix = WindowsToPosixPath(windowsPath);
    if (!posix)
        return std::nullopt;
    // A path spelled as on disk, as most are, resolves to itself: one look instead of one per
    // component.
    if (!posix->empty() && Exists(*posix))
        return posix;
    const std::string_view path = *posix;
    std::string resolved = path.starts_with('/') ? "/" : "";
    bool exists = true;
    std::size_t start = resolved.size();
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view component = path.substr(start, end - start);
        // Below a component that does not exist nothing can, so the rest keeps its spelling.
        resolved = exists ? ResolveComponent(resolved, component, exists) : JoinPath(resolved, component);
        start = end + 1;
    }
    if (path.size() > 1 && path.ends_with('/'))
        resolved += '/';
    return resolved;
}

std::vector<FoundFile> FindFiles(std::wstring_view windowsPattern)
{
    std::vector<FoundFile> found;
    const std::size_t separator = windowsPattern.find_last_of(L"\\/");
    const std::wstring_view namePattern =
        separator == std::wstring_view::npos ? windowsPattern : windowsPattern.substr(separator + 1);
    if (namePattern.empty())
        return found;

    std::string folder;
    if (separator != std::wstring_view::npos) {
        const std::optional<std::string> resolved = ResolveNativePath(windowsPattern.substr(0, separator + 1));
        if (!resolved)
            return found;
        folder = *resolved;
    } else if (windowsPattern.size() >= 2 && windowsPattern[1] == L':') {
        return found; // "Z:name" is relative to a drive's own current folder, which we lack
    }

    if (!HasWildcard(namePattern)) {
        // A plain name: the exact spelling first, so most lookups need no directory scan.
        const std::string exact = JoinPath(folder, Internal::EncodeUtf8(namePattern, Internal::Utf8Escapes::Restore));
        bool isFolder = false;
        if (Exists(exact, &isFolder)) {
            found.push_back({std::wstring(namePattern), isFolder});
            return found;
        }
    }
    for (const DirectoryEntry& entry : ReadDirectory(folder)) {
        if (!MatchesWildcard(namePattern, entry.name))
            continue;
        bool isFolder = false;
        if (Exists(JoinPath(folder, entry.nativeName), &isFolder))
            found.push_back({entry.name, isFolder});
        // Names that differ only in case are one name to Windows.
        if (!found.empty() && !HasWildcard(namePattern))
            break;
    }
    return found;
}

OpenedFile OpenFile(std::wstring_view windowsPath, const char* mode)
{
    const std::optional<std::string> path = ResolveNativePath(windowsPath);
    if (!path)
        return {nullptr, ENOENT};
    bool isFolder = false;
    if (Exists(*path, &isFolder) && isFolder)
        return {nullptr, EISDIR};
    std::FILE* file = std::fopen(path->c_str(), mode);
    if (!file)
        return {nullptr, errno};
    return {file, 0};
}

bool IsFolder(std::wstring_view windowsPath)
{
    const std::optional<std::string> path = ResolveNativePath(windowsPath);
    bool isFolder = false;
    return path && Exists(*path, &isFolder) && isFolder;
}

bool CreateDirectory(std::wstring_view windowsPath)
{
    const std::optional<std::string> path = ResolveNativePath(windowsPath);
    return path && mkdir(path->c_str(), 0777) == 0;
}

bool DeleteFile(std::wstring_view windowsPath)
{
    const std::optional<std::string> path = ResolveNativePath(windowsPath);
    return path && unlink(path->c_str()) == 0;
}

int ReplaceFile(std::wstring_view fromWindowsPath, std::wstring_view toWindowsPath)
{
    const std::optional<std::string> from = ResolveNativePath(fromWindowsPath);
    const std::optional<std::string> to = ResolveNativePath(toWindowsPath);
    if (!from || !to)
        return ENOENT;
    return std::rename(from->c_str(), to->c_str()) == 0 ? 0 : errno;
}

int MoveFileNoReplace(std::wstring_view fromWindowsPath, std::wstring_view toWindowsPath)
{
    const std::optional<std::string> from = ResolveNativePath(fromWindowsPath);
    const std::optional<std::string> to = ResolveNativePath(toWindowsPath);
    if (!from || !to)
        return ENOENT;
    if (renameat2(AT_FDCWD, from->c_str(), AT_FDCWD, to->c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: a second name, then the first one dropped.
    if (link(from->c_str(), to->c_str()) != 0)
        return errno;
    return unlink(from->c_str()) == 0 ? 0 : errno;
}

ReplacedFile WriteFileReplacing(std::wstring_view windowsPath, std::span<const std::uint8_t> bytes)
{
    using Failure = ReplacedFile::Failure;
    const std::optional<std::string> target = ResolveNativePath(windowsPath);
    if (!target)
        return {Failure::Create, ENOENT};
    bool isFolder = false;
    if (Exists(*target, &isFolder) && isFolder)
        return {Failure::Create, EISDIR};
    // A name of its own, so that two writers never write into one file.
    std::string temporary = *target + ".XXXXXX";
    const int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0)
        return {Failure::Create, errno};
    int writeError = 0;
    for (std::size_t written = 0; written < bytes.size() && writeError == 0;) {
        const ssize_t count = write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count > 0)
            written += static_cast<std::size_t>(count);
        else if (count < 0 && errno != EINTR)
            writeError = errno;
        else if (count == 0)
            writeError = EIO;
    }
    // Without this a crash of the machine soon after the rename can leave an empty file.
    if (writeError == 0 && fsync(descriptor) != 0)
        writeError = errno;
    if (close(descriptor) != 0 && writeError == 0)
        writeError = errno;
    if (writeError != 0) {
        unlink(temporary.c_str());
        return {Failure::Write, writeError};
    }
    // The new file readable as the old one was, where there was one; the unique file starts
    // with the owner's rights alone.
    struct stat old {};
    const mode_t mode = stat(target->c_str(), &old) == 0 ? (old.st_mode & 07777) : mode_t(0644);
    chmod(temporary.c_str(), mode);
    if (std::rename(temporary.c_str(), target->c_str()) != 0) {
        const int renameError = errno;
        unlink(temporary.c_str());
        return {Failure::Rename, renameError};
    }
    // The rename lives in the folder: forced too, so the new entry survives a crash. A file
    // system that cannot sync a folder has written it already.
    const std::size_t separator = target->find_last_of('/');
    const std::string folder = separator == std::string::npos ? "." : separator == 0 ? "/" : target->substr(0, separator);
    if (const int folderDescriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folderDescriptor >= 0) {
        fsync(folderDescriptor);
        close(folderDescriptor);
    }
    return {};
}

std::wstring ErrorText(int errorNumber)
{
    char buffer[256] = {};
    // The GNU form returns a pointer that need not be the buffer.
    const char* text = strerror_r(errorNumber, buffer, sizeof buffer);
    return Internal::DecodeUtf8(text);
}

} // namespace Platform
