#pragma once
// Stand-in for an executable's version resource (GetFileVersionInfoW, VerQueryValueW).
//
// The program's own block is compiled in: one German translation (language 0x0407, code page
// 1200) whose "ProductName", "FileDescription", "InternalName" and "SavePath" read
// "Verdalune Mahjong", with "FileVersion" and "ProductVersion" texts and the fixed version
// record taken from the project version (build = patch number, revision 0). It has no
// "LegalCopyright", "Homepage" or "UpdatePage".

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// The version numbers of VS_FIXEDFILEINFO: the high word of a "MS" part is the major number,
// its low word the minor; the high word of an "LS" part is the build, its low word the revision.
struct FixedFileInfo {
    std::uint32_t fileVersionMS = 0;
    std::uint32_t fileVersionLS = 0;
    std::uint32_t productVersionMS = 0;
    std::uint32_t productVersionLS = 0;
};

struct Translation {
    std::uint16_t language = 0;
    std::uint16_t codePage = 0;
};

class VersionInfo {
public:
    struct StringTable {
        Translation translation;
        std::map<std::wstring, std::wstring> strings; // key -> value
    };

    VersionInfo(std::optional<FixedFileInfo> fixed, std::vector<StringTable> tables);

    // Sub-block "\": empty when the block has no fixed record.
    const std::optional<FixedFileInfo>& QueryFixedFileInfo() const { return m_fixed; }

    // Sub-block "\VarFileInfo\Translation": one pair per string table, in order.
    std::span<const Translation> QueryTranslations() const { return m_translations; }

    // A sub-block "\StringFileInfo\llllcccc\Key" (language and code page as eight hexadecimal
    // digits). Names match without regard to case, as on Windows; empty when nothing matches.
    std::optional<std::wstring_view> QueryString(std::wstring_view subBlock) const;

private:
    std::optional<FixedFileInfo> m_fixed;
    std::vector<StringTable> m_tables;
    std::vector<Translation> m_translations;
};

// The version block of the file at a path (Windows form): the compiled-in block for the running
// executable (the path GetModuleFileName gives), empty for every other file.
std::optional<VersionInfo> GetFileVersionInfo(std::wstring_view path);

} // namespace Platform
