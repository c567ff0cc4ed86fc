#pragma once
// Stand-ins for the Windows file functions behind the native file system: FindFirstFileExW /
// FindNextFileW, _wfopen_s, CreateDirectoryW and DeleteFileW, on paths in the engine's Windows
// form ("Data\Foo.txt" relative to the working folder, "Z:\..." absolute).
//
// Names match as on Windows, without regard to letter case: each component of a path is looked
// up in its folder, where a name spelled exactly as on disk is taken as it is and otherwise the
// first name that differs only in case. A component that does not exist keeps the spelling
// given, so a new file lands in the folder that an existing name of other case stands for.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// One name against a Windows wildcard: '*' any run of characters, '?' exactly one, letters
// without regard to case. "*.*" matches every name, dot or not, as on Windows.
bool MatchesWildcard(std::wstring_view pattern, std::wstring_view name);

// The POSIX path of a Windows-form path, each existing component spelled as on disk. Empty when
// the path has no POSIX form (another drive, a network path).
std::optional<std::string> ResolveNativePath(std::wstring_view windowsPath);

struct FoundFile {
    std::wstring name; // as on disk, without the folder
    bool isFolder = false;
};

// The entries of a folder whose names match the pattern's last component, "." and ".."
// included, in order of their case-folded names. Nothing when the folder does not exist or the
// pattern ends with a separator (Windows finds nothing for "Folder\").
std::vector<FoundFile> FindFiles(std::wstring_view windowsPattern);

struct OpenedFile {
    std::FILE* file = nullptr; // owned by the caller
    int errorNumber = 0;       // errno when file is null
};

// Opens with a C mode ("rb", "wb+"). A folder never opens as a file.
OpenedFile OpenFile(std::wstring_view windowsPath, const char* mode);

// Whether a folder stands at the path.
bool IsFolder(std::wstring_view windowsPath);

// False when the folder exists already or cannot be made.
bool CreateDirectory(std::wstring_view windowsPath);

// Deletes a file (never a folder).
bool DeleteFile(std::wstring_view windowsPath);

// Puts a file in the place of another in one step, as MoveFileExW with
// MOVEFILE_REPLACE_EXISTING does: afterwards the target is either the old file or the new one
// whole. 0, or the error number (a folder in the target's place is never replaced).
int ReplaceFile(std::wstring_view fromWindowsPath, std::wstring_view toWindowsPath);

// Moves a file to a name that no file has, never replacing one. 0, or the error number
// (EEXIST when the name is taken).
int MoveFileNoReplace(std::wstring_view fromWindowsPath, std::wstring_view toWindowsPath);

// Makes the bytes the file's contents in one step, so that afterwards the file is either the
// old one or the new one whole, whatever stops the program or the machine on the way: written
// to a new file of a name no other file has, beside the target, forced to the device, renamed
// over the target, and the folder's new entry forced to the device too. A failed write leaves
// nothing beside the target.
struct ReplacedFile {
    enum class Failure { None, Create, Write, Rename };
    Failure failure = Failure::None;
    int errorNumber = 0; // errno of the failure
};
ReplacedFile WriteFileReplacing(std::wstring_view windowsPath, std::span<const std::uint8_t> bytes);

// The C runtime's text for an error number.
std::wstring ErrorText(int errorNumber);

} // namespace Platform
