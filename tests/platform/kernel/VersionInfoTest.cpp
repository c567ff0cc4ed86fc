#include "platform/kernel/VersionInfo.h"

#include <cstdio>

#include <gtest/gtest.h>

#include "platform/kernel/ProcessPaths.h"
#include "platform/kernel/Version.h"

namespace {

// The sub-block path as the engine builds it: language, then code page, lower-case hexadecimal.
std::wstring StringPath(const Platform::Translation& translation, const wchar_t* key)
{
    wchar_t path[2048];
    std::swprintf(path, std::size(path), L"\\StringFileInfo\\%04x%04x\\%ls", translation.language,
                  translation.codePage, key);
    return path;
}

} // namespace

TEST(VersionInfo, OnlyTheRunningExecutableHasABlock)
{
    EXPECT_TRUE(Platform::GetFileVersionInfo(Platform::GetModuleFileName()));
    EXPECT_FALSE(Platform::GetFileVersionInfo(L"Z:\\bin\\sh"));
    EXPECT_FALSE(Platform::GetFileVersionInfo(L""));
}

TEST(VersionInfo, FixedVersionIsTheProjectVersion)
{
    const auto info = Platform::GetFileVersionInfo(Platform::GetModuleFileName());
    ASSERT_TRUE(info);
    const auto& fixed = info->QueryFixedFileInfo();
    ASSERT_TRUE(fixed);
    const std::uint32_t major = VERDALUNE_VERSION_MAJOR;
    const std::uint32_t minor = VERDALUNE_VERSION_MINOR;
    const std::uint32_t build = VERDALUNE_VERSION_PATCH;
    for (auto [mostSignificant, leastSignificant] :
         {std::pair{fixed->productVersionMS, fixed->productVersionLS},
          std::pair{fixed->fileVersionMS, fixed->fileVersionLS}}) {
        EXPECT_EQ(mostSignificant >> 16, major);
        EXPECT_EQ(mostSignificant & 0xFFFF, minor);
        EXPECT_EQ(leastSignificant >> 16, build);
        EXPECT_EQ(leastSignificant & 0xFFFF, 0u);
    }
}

TEST(VersionInfo, AnswersTheStringsOfItsOneGermanTranslation)
{
    const auto info = Platform::GetFileVersionInfo(Platform::GetModuleFileName());
    ASSERT_TRUE(info);
    const auto translations = info->QueryTranslations();
    ASSERT_EQ(translations.size(), 1u);
    EXPECT_EQ(translations[0].language, 0x0407);
    EXPECT_EQ(translations[0].codePage, 1200);

    const std::wstring version = std::to_wstring(VERDALUNE_VERSION_MAJOR) + L"." +
                                 std::to_wstring(VERDALUNE_VERSION_MINOR) + L"." +
                                 std::to_wstring(VERDALUNE_VERSION_PATCH) + L".0";
    struct {
        const wchar_t* key;
        std::optional<std::wstring> value;
    } const cases[] = {
        {L"ProductName", L"Verdalune Mahjong"},
        {L"FileDescription", L"Verdalune Mahjong"},
        {L"InternalName", L"Verdalune Mahjong"},
        {L"SavePath", L"Verdalune Mahjong"},
        {L"FileVersion", version},
        {L"ProductVersion", version},
        {L"productname", L"Verdalune Mahjong"},
        {L"LegalCopyright", std::nullopt},
        {L"Homepage", std::nullopt},
        {L"UpdatePage", std::nullopt},
        {L"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.key)));
        const auto value = info->QueryString(StringPath(translations[0], c.key));
        EXPECT_EQ(value ? std::optional<std::wstring>(*value) : std::nullopt, c.value);
    }
}

TEST(VersionInfo, SubBlockPathsMatchAsOnWindows)
{
    const auto info = Platform::GetFileVersionInfo(Platform::GetModuleFileName());
    ASSERT_TRUE(info);
    struct {
        const wchar_t* subBlock;
        bool found;
    } const cases[] = {
        {L"\\StringFileInfo\\040704b0\\ProductName", true},
        {L"\\StringFileInfo\\040704B0\\ProductName", true},
        {L"StringFileInfo\\040704b0\\ProductName", true},
        {L"\\stringfileinfo\\040704b0\\PRODUCTNAME", true},
        {L"\\StringFileInfo\\040904b0\\ProductName", false}, // another language
        {L"\\StringFileInfo\\040704e4\\ProductName", false}, // another code page
        {L"\\StringFileInfo\\04070x4b\\ProductName", false},
        {L"\\StringFileInfo\\0407\\ProductName", false},
        {L"\\StringFileInfo\\040704b0", false},
        {L"\\StringFileInfo\\040704b0\\ProductName\\", false},
        {L"\\VarFileInfo\\040704b0\\ProductName", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.subBlock)));
        EXPECT_EQ(info->QueryString(c.subBlock).has_value(), c.found);
    }
}

TEST(VersionInfo, ALaterTranslationIsListedAfterAnEarlierOne)
{
    const Platform::VersionInfo info(std::nullopt, {{{0x0409, 1252}, {{L"ProductName", L"English"}}},
                                                    {{0x0407, 1200}, {{L"ProductName", L"Deutsch"}}}});
    EXPECT_FALSE(info.QueryFixedFileInfo());
    const auto translations = info.QueryTranslations();
    ASSERT_EQ(translations.size(), 2u);
    EXPECT_EQ(info.QueryString(StringPath(translations[0], L"ProductName")), L"English");
    EXPECT_EQ(info.QueryString(StringPath(translations[1], L"ProductName")), L"Deutsch");
}
