#pragma once
// The engine sees the file system through Windows paths: backslashes, and absolute paths on a
// drive "Z:" that stands for the POSIX root "/". These two conversions are the one place where
// the two forms meet. File names that are not valid UTF-8 survive the round trip (their bytes
// travel as the code points U+DC80..U+DCFF).

#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// "/home/ann/x.txt" -> "Z:\home\ann\x.txt", "/" -> "Z:\"; a relative path only has its
// separators turned ("Logs/log.log" -> "Logs\log.log"). Runs of separators collapse into one.
std::wstring PosixToWindowsPath(std::string_view posixPath);

// "Z:\home\ann\x.txt" (either separator, either case of the drive letter) -> "/home/ann/x.txt";
// a path starting with one separator lies on the same drive; a relative path only has its
// separators turned. Runs of separators collapse into one; a trailing one stays.
// Empty for what has no POSIX form: another drive, a drive-relative "Z:name", a network path
// ("\\server\share") and a path holding a NUL character.
std::optional<std::string> WindowsToPosixPath(std::wstring_view windowsPath);

} // namespace Platform
