#include "engine/engine/foundation/error.h"

#include <gtest/gtest.h>

#include "platform/kernel/DebugOutput.h"

TEST(EngineError, WritesItsMessageToTheDebugOutputWhenMade)
{
    Platform::DebugOutputCapture capture;
    try {
        throw Engine::error(L"No Default GUISystem created!");
    } catch (const Engine::error& e) {
        EXPECT_EQ(e.message, L"No Default GUISystem created!");
    }
    EXPECT_EQ(capture.Text(), L"No Default GUISystem created!");
}
