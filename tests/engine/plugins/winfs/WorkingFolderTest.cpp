/*
 * Checks that the last entry of the file system registry is a WinFS one with an empty root that
 * refuses writing. The factory is registered by a namespace-scope constant, so that happens before
 * the test body first asks for the list.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/engine/resources/FileSystems.h"
#include "engine/plugins/winfs/WinFileSystem.h"

namespace {

// As the game's start-up does: the NATIVE factory is there before the registry is first used.
const bool s_nativeFactoryRegistered =
    Engine::FileSystems::RegisterFactory(std::make_shared<WinFS::WinFileSystem>());

} // namespace

TEST(WorkingFolder, IsSearchedLastAndNeverWritten)
{
    ASSERT_TRUE(s_nativeFactoryRegistered);
    const auto& fileSystems = Engine::FileSystems::Instance().GetFileSystems();
    ASSERT_FALSE(fileSystems.empty());
    const auto workingFolder = std::dynamic_pointer_cast<WinFS::WinFileSystem>(fileSystems.back());
    // Null means the last entry has another type; the assertion stops the test before the pointer
    // is used.
    ASSERT_NE(workingFolder, nullptr);
    // No int32 is greater, so no other entry can have a higher number than this one.
    EXPECT_EQ(workingFolder->GetInfo().PRIORITY, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(workingFolder->GetRoot(), L"");
    EXPECT_FALSE(workingFolder->IsWritable());
    EXPECT_EQ(workingFolder->GetSelf(), workingFolder);
}
