#include "platform/kernel/EnvironmentStrings.h"

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

// Sets the variables a test names and puts the whole environment of these names back after it.
class EnvironmentStrings : public ::testing::Test {
protected:
    void SetVariable(const std::string& name, const std::optional<std::string>& value)
    {
        if (!m_saved.contains(name)) {
            const char* old = getenv(name.c_str());
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }

    void TearDown() override
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> m_saved;
};

} // namespace

TEST_F(EnvironmentStrings, WindowsFoldersComeFromTheirLinuxCounterparts)
{
    struct {
        std::optional<std::string> home;
        std::optional<std::string> xdgDataHome;
        const wchar_t* text;
        const wchar_t* expected;
    } const cases[] = {
        {"/home/ann", std::nullopt, L"%APPDATA%\\Verdalune Mahjong\\",
         L"Z:\\home\\ann\\.local\\share\\Verdalune Mahjong\\"},
        {"/home/ann", "/data/ann", L"%APPDATA%\\Verdalune Mahjong\\", L"Z:\\data\\ann\\Verdalune Mahjong\\"},
        {"/home/ann", "relative/data", L"%APPDATA%", L"Z:\\home\\ann\\.local\\share"},
        {"/home/ann", "", L"%APPDATA%", L"Z:\\home\\ann\\.local\\share"},
        {"/home/ann", std::nullopt, L"%USERPROFILE%\\x", L"Z:\\home\\ann\\x"},
        {"/home/ann", std::nullopt, L"%ALLUSERSPROFILE%\\x", L"Z:\\var\\lib\\x"},
        {"/home/ann", std::nullopt, L"%appData%|%UserProfile%", L"Z:\\home\\ann\\.local\\share|Z:\\home\\ann"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.text)) + " XDG_DATA_HOME " +
                     ::testing::PrintToString(c.xdgDataHome));
        SetVariable("APPDATA", std::nullopt);
        SetVariable("USERPROFILE", std::nullopt);
        SetVariable("ALLUSERSPROFILE", std::nullopt);
        SetVariable("HOME", c.home);
        SetVariable("XDG_DATA_HOME", c.xdgDataHome);
        EXPECT_EQ(Platform::ExpandEnvironmentStrings(c.text), c.expected);
    }
}

TEST_F(EnvironmentStrings, WithoutHomeTheAccountsHomeFolderServes)
{
    const passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    const std::string home = account->pw_dir;
    SetVariable("HOME", std::nullopt);
    SetVariable("USERPROFILE", std::nullopt);
    std::wstring expected = L"Z:" + std::wstring(home.begin(), home.end());
    std::replace(expected.begin(), expected.end(), L'/', L'\\');
    EXPECT_EQ(Platform::ExpandEnvironmentStrings(L"%USERPROFILE%"), expected);
}

TEST_F(EnvironmentStrings, ARealVariableWins)
{
    SetVariable("HOME", "/home/ann");
    SetVariable("APPDATA", "/srv/appdata");
    SetVariable("USERPROFILE", "/srv/profile");
    SetVariable("VERDALUNE_TEST_WORD", "plain words");
    struct {
        const wchar_t* text;
        const wchar_t* expected;
    } const cases[] = {
        {L"%APPDATA%\\x", L"Z:\\srv\\appdata\\x"},
        {L"%appdata%", L"Z:\\srv\\appdata"},
        {L"%USERPROFILE%", L"Z:\\srv\\profile"},
        {L"%HOME%", L"Z:\\home\\ann"},
        {L"[%VERDALUNE_TEST_WORD%]", L"[plain words]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(Platform::ExpandEnvironmentStrings(c.text), c.expected);
    }
}

TEST_F(EnvironmentStrings, UnknownNamesAndLonePercentSignsStayAsWritten)
{
    SetVariable("ALLUSERSPROFILE", std::nullopt);
    SetVariable("VERDALUNE_NO_SUCH_VARIABLE", std::nullopt);
    SetVariable("VERDALUNE_TEST_EMPTY", "");
    struct {
        const wchar_t* text;
        const wchar_t* expected;
    } const cases[] = {
        {L"%VERDALUNE_NO_SUCH_VARIABLE%\\x", L"%VERDALUNE_NO_SUCH_VARIABLE%\\x"},
        // The closing percent sign of an unknown name opens the next one.
        {L"%VERDALUNE_NO_SUCH_VARIABLE%ALLUSERSPROFILE%", L"%VERDALUNE_NO_SUCH_VARIABLEZ:\\var\\lib"},
        {L"%VERDALUNE_NO_SUCH_VARIABLE%%ALLUSERSPROFILE%", L"%VERDALUNE_NO_SUCH_VARIABLE%Z:\\var\\lib"},
        {L"100%", L"100%"},
        {L"50%% done", L"50%% done"},
        {L"%", L"%"},
        {L"%A=B%", L"%A=B%"},
        {L"<%VERDALUNE_TEST_EMPTY%>", L"<>"},
        {L"no variables", L"no variables"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(Platform::ExpandEnvironmentStrings(c.text), c.expected);
    }
}
