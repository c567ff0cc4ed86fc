/*
 * Gathers what the program knows about itself in layers, each overriding the one before: names cut
 * from the executable's path, then the version block, then "APP_PARAMS" nodes. The save folder is
 * not stored; GetSavePath works it out at each call from the mode, the save directory name and the
 * two folders fixed at construction. Load therefore compares the path before and after a node to
 * decide whether listeners must hear of it, while SetSaveMode announces it unasked.
 */
#include "engine/engine/resources/ApplicationParams.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/ValueText.h"
#include "platform/kernel/EnvironmentStrings.h"
#include "platform/kernel/ProcessPaths.h"
#include "platform/kernel/VersionInfo.h"

namespace Engine {
namespace {

std::wstring JoinVersion(const VersionNumbers& version)
{
    return std::to_wstring(version.major) + L'.' + std::to_wstring(version.minor) + L'.' +
           std::to_wstring(version.build) + L'.' + std::to_wstring(version.revision);
}

// Each 32-bit half packs two 16-bit numbers, the more significant one in the upper bits:
// 0x00020001 and 0x0003000A give 2.1.3.10.
VersionNumbers FromFixedParts(std::uint32_t mostSignificant, std::uint32_t leastSignificant)
{
    return {static_cast<int>(mostSignificant >> 16), static_cast<int>(mostSignificant & 0xFFFF),
            static_cast<int>(leastSignificant >> 16), static_cast<int>(leastSignificant & 0xFFFF)};
}

// Up to four numbers separated by '.' overwrite the leading numbers of the version; the
// numbers not given stay. Further parts are ignored.
void ApplyVersionParts(std::wstring_view text, VersionNumbers& version)
{
    std::array<int*, 4> numbers{&version.major, &version.minor, &version.build, &version.revision};
    if (text.empty())
        return;
    for (int* number : numbers) {
        const std::size_t end = text.find(L'.');
        XML::FromText(text.substr(0, end), *number);
        if (end == std::wstring_view::npos)
            return;
        text.remove_prefix(end + 1);
    }
}

// Builds the query path of one text in one language's table. Language 0x0409 with code page 0x04B0
// and the key "ProductName" give "\StringFileInfo\040904b0\ProductName".
std::wstring StringFileInfoPath(const Platform::Translation& translation, std::wstring_view key)
{
    constexpr wchar_t kHexDigits[] = L"0123456789abcdef";
    std::wstring path = L"\\StringFileInfo\\";
    for (const std::uint16_t value : {translation.language, translation.codePage}) {
        // Going from the top four bits down writes exactly four digits per value and keeps leading
        // zeros, which the table name needs.
        for (int shift = 12; shift >= 0; shift -= 4)
            path += kHexDigits[(value >> shift) & 0xF];
    }
    path += L'\\';
    path += key;
    return path;
}

} // namespace

// Delegates without a version block, because the block is looked up by m_exePath, which is set
// only once the other constructor has run. The block then overrides the names taken from the path,
// just as it does when passed in directly.
ApplicationParams::ApplicationParams()
    : ApplicationParams(Platform::GetModuleFileName(), Platform::GetCurrentDirectory(), nullptr)
{
    if (const auto versionBlock = Platform::GetFileVersionInfo(m_exePath))
        ReadVersionBlock(*versionBlock);
}

ApplicationParams::ApplicationParams(const std::wstring& exePath, const std::wstring& workingFolder,
                                     const Platform::VersionInfo* versionBlock)
    : Object(L"APP_PARAMS")
    , m_workingDirectory(workingFolder)
    , m_exePath(exePath)
{
    // A path such as "C:\Games\Foo.Bar.exe" splits into the folder "C:\Games" and the name
    // "Foo.Bar.exe". Without a backslash the whole path is the name and the folder stays empty.
    const std::size_t separator = m_exePath.rfind(L'\\');
    if (separator == std::wstring::npos) {
        m_exeName = m_exePath;
    } else {
        m_appDirectory = m_exePath.substr(0, separator);
        m_exeName = m_exePath.substr(separator + 1);
    }
    // Only the last extension goes, so "Foo.Bar.exe" yields "Foo.Bar"; a name without a dot is
    // kept whole, as substr takes npos for the full length. These are fallbacks and must be set
    // before the version block is read, which overwrites them where it has texts.
    m_productName = m_exeName.substr(0, m_exeName.rfind(L'.'));
    m_saveDirectoryName = m_productName;
    if (versionBlock != nullptr)
        ReadVersionBlock(*versionBlock);
}

ApplicationParams::~ApplicationParams() = default;

void ApplicationParams::ReadVersionBlock(const Platform::VersionInfo& versionBlock)
{
    // The numbers and the texts are read independently, so a block without the fixed part can
    // still supply names.
    if (const auto& fixed = versionBlock.QueryFixedFileInfo()) {
        m_productVersion = FromFixedParts(fixed->productVersionMS, fixed->productVersionLS);
        m_fileVersion = FromFixedParts(fixed->fileVersionMS, fixed->fileVersionLS);
        m_versionText = JoinVersion(m_productVersion);
        m_fileVersionText = JoinVersion(m_fileVersion);
    }

    struct StringTarget {
        std::wstring_view key;
        std::array<std::wstring*, 2> members;
    };
    // The order of the rows is a ranking for the save directory name: "ProductName" sets it along
    // with the product name, "InternalName" replaces it and "SavePath" has the last word. A block
    // with the product name "Foo" and the save path "FooData" keeps its data under "FooData".
    const std::array<StringTarget, 7> targets{{
        {L"ProductName", {&m_productName, &m_saveDirectoryName}},
        {L"FileDescription", {&m_description, nullptr}},
        {L"LegalCopyright", {&m_copyright, nullptr}},
        {L"Homepage", {&m_homepage, nullptr}},
        {L"UpdatePage", {&m_updatePage, nullptr}},
        {L"InternalName", {&m_saveDirectoryName, nullptr}},
        {L"SavePath", {&m_saveDirectoryName, nullptr}},
    }};
    // Every translation is read into the same members, so where several hold a key, the later one
    // wins. The ranking of the rows holds within one translation only.
    for (const Platform::Translation& translation : versionBlock.QueryTranslations()) {
        for (const StringTarget& target : targets) {
            const auto text = versionBlock.QueryString(StringFileInfoPath(translation, target.key));
            if (!text)
                continue;
            for (std::wstring* member : target.members) {
                if (member != nullptr)
                    member->assign(*text);
            }
        }
    }
}

bool ApplicationParams::Load(const XML::Node& node)
{
    // Taken before any key is applied, for the comparisons at the end of the function.
    const std::wstring previousSavePath = GetSavePath();
    const std::wstring previousProductName = m_productName;

    // "VERSION" sets both versions; "FILE_VERSION" must come after it so that it can replace the
    // file version alone.
    if (const XML::Attribute* version = node.FindAttribute(L"VERSION")) {
        ApplyVersionParts(version->GetText(), m_productVersion);
        ApplyVersionParts(version->GetText(), m_fileVersion);
        m_versionText = JoinVersion(m_productVersion);
        m_fileVersionText = m_versionText;
        SignalVersionChanged.emit(m_productVersion.major, m_productVersion.minor, m_productVersion.build,
                                  m_productVersion.revision);
    }
    if (const XML::Attribute* fileVersion = node.FindAttribute(L"FILE_VERSION")) {
        ApplyVersionParts(fileVersion->GetText(), m_fileVersion);
        m_fileVersionText = JoinVersion(m_fileVersion);
    }
    if (const XML::Node* description = node.GetChild(L"DESCRIPTION")) {
        // Only the first property of the node is used; a node without properties keeps the present
        // description.
        if (!description->GetProperties().empty())
            m_description = description->GetProperties().front().GetText();
    }
    node.GetAttribute(m_productName, L"PRODUCT_NAME");
    node.GetAttribute(m_saveDirectoryName, L"SAVE_DIRECTORY");
    node.GetAttribute(m_copyright, L"COPYRIGHT");
    node.GetAttribute(m_homepage, L"HOMEPAGE");
    node.GetAttribute(m_updatePage, L"HOMEPAGE_UPDATE");
    if (const XML::Attribute* saveMode = node.FindAttribute(L"APP_SAVE_PATH"))
        m_saveMode = APP_SAVE_PATH::FromString(saveMode->GetText());

    if (m_productName != previousProductName)
        SignalProductNameChanged.emit(m_productName);
    // The comparison is between whole paths, not modes. A new save directory name changes nothing
    // in the EXE and WORKINGDIR modes and stays silent there, as does a change between those two
    // when both folders are the same.
    if (const std::wstring savePath = GetSavePath(); savePath != previousSavePath)
        SignalSavePathChanged.emit(m_saveMode, savePath);
    return true;
}

std::wstring ApplicationParams::GetSavePath() const
{
    // The variable is expanded at each call, so the path follows the environment of the process.
    // Only these three modes use the save directory name; the other two return their folder as it
    // is.
    const auto underFolder = [this](std::wstring_view variable) {
        return Platform::ExpandEnvironmentStrings(variable) + L'\\' + m_saveDirectoryName + L'\\';
    };
    switch (m_saveMode) {
    case APP_SAVE_PATH::USER:
        return underFolder(L"%USERPROFILE%");
    case APP_SAVE_PATH::APPDATA:
        return underFolder(L"%APPDATA%");
    case APP_SAVE_PATH::ALLUSER:
        return underFolder(L"%ALLUSERSPROFILE%");
    case APP_SAVE_PATH::EXE:
        return m_appDirectory + L'\\';
    case APP_SAVE_PATH::WORKINGDIR:
        return m_workingDirectory + L'\\';
    }
    return {};
}

void ApplicationParams::SetSaveMode(APP_SAVE_PATH::Enumeration mode)
{
    // Stored before the signal, since GetSavePath reads the member and listeners may ask for the
    // mode.
    m_saveMode = mode;
    SignalSavePathChanged.emit(m_saveMode, GetSavePath());
}

// Emits no signal; the file system held before loses this owner.
void ApplicationParams::SetSaveFolderFileSystem(std::shared_ptr<IFileSystem> fileSystem)
{
    m_saveFolderFileSystem = std::move(fileSystem);
}

} // namespace Engine
