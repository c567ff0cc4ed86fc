#include "platform/kernel/EnvironmentStrings.h"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/kernel/PathConversion.h"
#include "platform/kernel/internal/Utf8.h"

namespace Platform {
namespace {

std::optional<std::string> GetVariable(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

std::optional<std::string> HomeFolder()
{
    if (auto home = GetVariable("HOME"); home && !home->empty())
        return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr || found->pw_dir[0] == '\0')
        return std::nullopt;
    return std::string(found->pw_dir);
}

std::optional<std::string> ApplicationDataFolder()
{
    // The XDG rules ignore a relative or empty XDG_DATA_HOME.
    if (auto data = GetVariable("XDG_DATA_HOME"); data && !data->empty() && data->front() == '/')
        return data;
    if (auto home = HomeFolder())
        return *home + "/.local/share";
    return std::nullopt;
}

struct WindowsFolder {
    std::string_view name;
    std::optional<std::string> (*value)();
};

constexpr std::array<WindowsFolder, 3> kWindowsFolders{{
    {"APPDATA", ApplicationDataFolder},
    {"USERPROFILE", HomeFolder},
    {"ALLUSERSPROFILE", [] { return std::optional<std::string>("/var/lib"); }},
}};

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

std::optional<std::wstring> LookUp(std::wstring_view wideName)
{
    const std::string name = Internal::EncodeUtf8(wideName, Internal::Utf8Escapes::Restore);
    // getenv cannot look up such names; Windows has none either.
    if (name.empty() || name.find('=') != std::string::npos || name.find('\0') != std::string::npos)
        return std::nullopt;

    std::optional<std::string> value = GetVariable(name);
    for (const WindowsFolder& folder : kWindowsFolders) {
        if (value || !EqualIgnoringAsciiCase(name, folder.name))
            continue;
        value = GetVariable(std::string(folder.name));
        if (!value)
            value = folder.value();
    }
    if (!value)
        return std::nullopt;
    if (!value->empty() && value->front() == '/')
        return PosixToWindowsPath(*value);
    return Internal::DecodeUtf8(*value);
}

} // namespace

std::wstring ExpandEnvironmentStrings(std::wstring_view text)
{
    std::wstring out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t open = text.find(L'%', i);
        if (open == std::wstring_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, open - i));
        const std::size_t close = text.find(L'%', open + 1);
        if (close == std::wstring_view::npos) {
            out.append(text.substr(open));
            break;
        }
        if (auto value = LookUp(text.substr(open + 1, close - open - 1))) {
            out += *value;
            i = close + 1;
        } else {
            // Not a variable: keep "%NAME" and let the closing '%' start the next name.
            out.append(text.substr(open, close - open));
            i = close;
        }
    }
    return out;
}

} // namespace Platform
