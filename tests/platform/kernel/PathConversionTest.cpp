#include "platform/kernel/PathConversion.h"

#include <gtest/gtest.h>

TEST(PathConversion, PosixToWindows)
{
    struct {
        std::string_view posix;
        const wchar_t* windows;
    } const cases[] = {
        {"/", L"Z:\\"},
        {"/home/ann/game", L"Z:\\home\\ann\\game"},
        {"/home/ann/game/", L"Z:\\home\\ann\\game\\"},
        {"//tmp///x", L"Z:\\tmp\\x"},
        {"Logs/log.log", L"Logs\\log.log"},
        {"", L""},
        {"/tmp/Gr\xC3\xBC\xC3\x9F" "e", L"Z:\\tmp\\Gr\u00FC\u00DFe"},
        {"/tmp/\xF0\x9F\x80\x84", L"Z:\\tmp\\\U0001F004"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.posix);
        EXPECT_EQ(Platform::PosixToWindowsPath(c.posix), c.windows);
    }
}

TEST(PathConversion, WindowsToPosix)
{
    struct {
        std::wstring_view windows;
        std::optional<std::string> posix;
    } const cases[] = {
        {L"Z:\\home\\ann\\game", "/home/ann/game"},
        {L"z:/home/ann", "/home/ann"},
        {L"Z:", "/"},
        {L"Z:\\", "/"},
        {L"Z:\\a\\\\b\\", "/a/b/"},
        {L"\\tmp\\x", "/tmp/x"},
        {L"Logs\\log.log", "Logs/log.log"},
        {L"Effects\\", "Effects/"},
        {L"", ""},
        {L"Z:\\tmp\\Gr\u00FC\u00DFe", "/tmp/Gr\xC3\xBC\xC3\x9F" "e"},
        {L"C:\\Windows", std::nullopt},
        {L"Z:name", std::nullopt},
        {L"\\\\server\\share", std::nullopt},
        {std::wstring_view(L"Z:\\a\0b", 6), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.windows)));
        EXPECT_EQ(Platform::WindowsToPosixPath(c.windows), c.posix);
    }
}

TEST(PathConversion, NamesThatAreNotUtf8SurviveTheRoundTrip)
{
    const std::string names[] = {
        "/tmp/\xFF\xFE",         // bytes that start no sequence
        "/tmp/caf\xE9.txt",      // Latin-1
        "/tmp/\xC0\xAF",         // an overlong '/'
        "/tmp/\xED\xA0\x80",     // an encoded surrogate
        "/tmp/\xE2\x82",         // a cut sequence
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(::testing::PrintToString(name));
        const std::wstring windows = Platform::PosixToWindowsPath(name);
        EXPECT_EQ(windows.find(L'/'), std::wstring::npos);
        EXPECT_EQ(Platform::WindowsToPosixPath(windows), name);
    }
}
