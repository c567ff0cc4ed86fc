#include "platform/kernel/PathConversion.h"

#include "platform/kernel/internal/Utf8.h"

namespace Platform {
namespace {

bool IsWindowsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

} // namespace

std::wstring PosixToWindowsPath(std::string_view posixPath)
{
    const std::wstring path = Internal::DecodeUtf8(posixPath);
    std::wstring out;
    out.reserve(path.size() + 2);
    if (!path.empty() && path.front() == L'/')
        out = L"Z:";
    for (wchar_t c : path) {
        if (c != L'/')
            out += c;
        else if (out.empty() || out.back() != L'\\')
            out += L'\\';
    }
    return out;
}

std::optional<std::string> WindowsToPosixPath(std::wstring_view windowsPath)
{
    if (windowsPath.find(L'\0') != std::wstring_view::npos)
        return std::nullopt;

    std::wstring_view rest = windowsPath;
    std::wstring out;
    if (rest.size() >= 2 && rest[1] == L':') {
        const bool onRootDrive = rest[0] == L'Z' || rest[0] == L'z';
        const bool absolute = rest.size() == 2 || IsWindowsSeparator(rest[2]);
        if (!onRootDrive || !absolute)
            return std::nullopt;
        out = L"/";
        rest.remove_prefix(2);
    } else if (rest.size() >= 2 && IsWindowsSeparator(rest[0]) && IsWindowsSeparator(rest[1])) {
        return std::nullopt;
    }

    out.reserve(out.size() + rest.size());
    for (wchar_t c : rest) {
        if (!IsWindowsSeparator(c))
            out += c;
        else if (out.empty() || out.back() != L'/')
            out += L'/';
    }
    return Internal::EncodeUtf8(out, Internal::Utf8Escapes::Restore);
}

} // namespace Platform
