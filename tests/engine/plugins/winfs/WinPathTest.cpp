/*
 * Runs the WinFS path helpers over tables of literal inputs, one for normalisation and one for the
 * split into folder and file name. Each row is checked under a SCOPED_TRACE holding the narrowed
 * path, so a failure names the row it came from.
 */
#include "engine/plugins/winfs/WinPath.h"

#include <gtest/gtest.h>

#include "support/Narrow.h"

using TestSupport::Narrow;

TEST(WinPath, Normalise)
{
    struct {
        const wchar_t* path;
        const wchar_t* normalised;
    } cases[] = {
        {L"", L""},
        {L"\\", L""},
        {L"\\\\\\", L""},
        {L"foo.txt", L"foo.txt"},
        {L"Data/Sub/Foo.TXT", L"Data\\Sub\\Foo.TXT"},
        {L"Data\\\\\\Foo.txt", L"Data\\Foo.txt"},
        {L"\\\\Data\\Foo.txt", L"Data\\Foo.txt"},
        {L"Data", L"Data\\"},
        {L"Data\\", L"Data\\"},
        {L"Data.d/", L"Data.d\\"},
        {L"Data.d\\\\", L"Data.d\\"},
        {L"Data.d\\Sub", L"Data.d\\Sub\\"},
        {L"Z:\\home\\user\\save\\", L"Z:\\home\\user\\save\\"},
        {L"Z:\\home\\user\\Init.ini", L"Z:\\home\\user\\Init.ini"},
        {L"Logs\\", L"Logs\\"},
        {L".hidden", L".hidden"},
        {L"Data\\b*", L"Data\\b*"},
        {L"Data/?", L"Data\\?"},
        {L"Data*\\", L"Data*\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.path));
        EXPECT_EQ(WinFS::NormalisePath(c.path), c.normalised);
    }
}

TEST(WinPath, FolderAndFileNameParts)
{
    struct {
        const wchar_t* path;
        const wchar_t* folder;
        const wchar_t* fileName;
    } cases[] = {
        {L"", L"", L""},
        {L"foo.txt", L"", L"foo.txt"},
        {L"Data\\Foo.txt", L"Data\\", L"Foo.txt"},
        {L"Data\\Sub\\Foo.tar.gz", L"Data\\Sub\\", L"Foo.tar.gz"},
        {L"Data\\", L"Data\\", L""},
        {L"Z:\\tmp\\a.b\\", L"Z:\\tmp\\a.b\\", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.path));
        EXPECT_EQ(WinFS::FolderPart(c.path), c.folder);
        EXPECT_EQ(WinFS::FileNamePart(c.path), c.fileName);
    }
}
