#include "engine/engine/gui/GUISystem.h"

#include <gtest/gtest.h>

TEST(GUISystem, ANewSystemReportsCachingOff)
{
    const Engine::GUISystem system;
    EXPECT_EQ(system.GetCachingStatusText(), L"GUI Caching off!");
}
