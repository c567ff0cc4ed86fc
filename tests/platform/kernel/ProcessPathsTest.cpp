#include "platform/kernel/ProcessPaths.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/kernel/PathConversion.h"

TEST(ProcessPaths, ModuleFileNameIsThisExecutableInWindowsForm)
{
    const std::wstring module = Platform::GetModuleFileName();
    ASSERT_EQ(module.rfind(L"Z:\\", 0), 0u);
    const auto posix = Platform::WindowsToPosixPath(module);
    ASSERT_TRUE(posix);
    EXPECT_TRUE(std::filesystem::equivalent(*posix, "/proc/self/exe"));
    EXPECT_EQ(module.substr(module.rfind(L'\\') + 1), L"platform_kernel_tests");
}

TEST(ProcessPaths, CurrentDirectoryFollowsTheWorkingFolder)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "verdalune-cwd-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string folder = std::filesystem::canonical(pattern).string();
    const std::filesystem::path nested = std::filesystem::path(folder) / "Sub Folder";
    std::filesystem::create_directory(nested);

    struct {
        std::string posix;
        std::wstring windows;
    } const cases[] = {
        {"/", L"Z:\\"},
        {folder, L"Z:" + std::wstring(folder.begin(), folder.end())},
        {nested.string(), L"Z:" + std::wstring(folder.begin(), folder.end()) + L"/Sub Folder"},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.posix);
        std::replace(c.windows.begin(), c.windows.end(), L'/', L'\\');
        ASSERT_EQ(chdir(c.posix.c_str()), 0);
        EXPECT_EQ(Platform::GetCurrentDirectory(), c.windows);
    }

    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
}
