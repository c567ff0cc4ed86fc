#include "platform/kernel/VersionInfo.h"

#include <cwctype>

#include "platform/kernel/ProcessPaths.h"
#include "platform/kernel/Version.h"

namespace Platform {
namespace {

bool EqualIgnoringCase(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i])))
            return false;
    }
    return true;
}

std::optional<std::uint32_t> ParseHex(std::wstring_view digits)
{
    std::uint32_t value = 0;
    for (wchar_t c : digits) {
        value <<= 4;
        if (c >= L'0' && c <= L'9')
            value |= static_cast<std::uint32_t>(c - L'0');
        else if (c >= L'a' && c <= L'f')
            value |= static_cast<std::uint32_t>(c - L'a' + 10);
        else if (c >= L'A' && c <= L'F')
            value |= static_cast<std::uint32_t>(c - L'A' + 10);
        else
            return std::nullopt;
    }
    return value;
}

// The names of a sub-block path; the leading backslash is optional.
std::vector<std::wstring_view> SplitSubBlock(std::wstring_view subBlock)
{
    if (!subBlock.empty() && subBlock.front() == L'\\')
        subBlock.remove_prefix(1);
    std::vector<std::wstring_view> names;
    for (;;) {
        const std::size_t end = subBlock.find(L'\\');
        names.push_back(subBlock.substr(0, end));
        if (end == std::wstring_view::npos)
            return names;
        subBlock.remove_prefix(end + 1);
    }
}

const VersionInfo& ProgramVersionInfo()
{
    static const VersionInfo info = [] {
        const std::uint32_t major = VERDALUNE_VERSION_MAJOR;
        const std::uint32_t minor = VERDALUNE_VERSION_MINOR;
        const std::uint32_t build = VERDALUNE_VERSION_PATCH;
        const std::uint32_t revision = 0;
        const FixedFileInfo fixed{(major << 16) | minor, (build << 16) | revision,
                                  (major << 16) | minor, (build << 16) | revision};
        const std::wstring versionText = std::to_wstring(major) + L'.' + std::to_wstring(minor) + L'.' +
                                         std::to_wstring(build) + L'.' + std::to_wstring(revision);
        const std::wstring name = L"Verdalune Mahjong";
        VersionInfo::StringTable german{{0x0407, 1200},
                                        {{L"ProductName", name},
                                         {L"FileDescription", name},
                                         {L"InternalName", name},
                                         {L"SavePath", name},
                                         {L"FileVersion", versionText},
                                         {L"ProductVersion", versionText}}};
        return VersionInfo(fixed, {std::move(german)});
    }();
    return info;
}

} // namespace

VersionInfo::VersionInfo(std::optional<FixedFileInfo> fixed, std::vector<StringTable> tables)
    : m_fixed(fixed)
    , m_tables(std::move(tables))
{
    for (const StringTable& table : m_tables)
        m_translations.push_back(table.translation);
}

std::optional<std::wstring_view> VersionInfo::QueryString(std::wstring_view subBlock) const
{
    const std::vector<std::wstring_view> names = SplitSubBlock(subBlock);
    if (names.size() != 3 || !EqualIgnoringCase(names[0], L"StringFileInfo") || names[1].size() != 8)
        return std::nullopt;
    const auto language = ParseHex(names[1].substr(0, 4));
    const auto codePage = ParseHex(names[1].substr(4));
    if (!language || !codePage)
        return std::nullopt;
    for (const StringTable& table : m_tables) {
        if (table.translation.language != *language || table.translation.codePage != *codePage)
            continue;
        for (const auto& [key, value] : table.strings) {
            if (EqualIgnoringCase(key, names[2]))
                return value;
        }
    }
    return std::nullopt;
}

std::optional<VersionInfo> GetFileVersionInfo(std::wstring_view path)
{
    const std::wstring program = GetModuleFileName();
    if (program.empty() || path != program)
        return std::nullopt;
    return ProgramVersionInfo();
}

} // namespace Platform
