#include "platform/kernel/DebugOutput.h"

#include <gtest/gtest.h>

TEST(DebugOutput, CapturesSeeOnlyTextsWrittenDuringTheirLifetime)
{
    Platform::OutputDebugString(L"before");
    Platform::DebugOutputCapture outer;
    Platform::OutputDebugString(L"one ");
    {
        Platform::DebugOutputCapture inner;
        Platform::OutputDebugString(L"two");
        EXPECT_EQ(inner.Text(), L"two");
    }
    Platform::OutputDebugString(L"three");
    EXPECT_EQ(outer.Text(), L"one twothree");
}
