#pragma once
// The path rules of the native file system, on Windows-form wide text. Letter case is kept.
//
// A normalised path uses '\' only, has no doubled or leading separators, and ends with '\'
// exactly when it names a folder. Whether a name is a file or a folder is decided by its text
// alone: a last component with a '.' names a file, and so does a search pattern (a last
// component with '*' or '?'); anything else names a folder.

#include <string>
#include <string_view>

namespace WinFS {

std::wstring NormalisePath(std::wstring_view path);

// Of a normalised path: a folder is its own folder part; of a file, the text up to and
// including its last '\' (empty when there is none).
std::wstring FolderPart(std::wstring_view normalisedPath);

// Of a normalised path: empty for a folder; of a file, the text after its last '\'.
std::wstring FileNamePart(std::wstring_view normalisedPath);

} // namespace WinFS
