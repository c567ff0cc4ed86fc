#include "platform/kernel/Console.h"

#include <gtest/gtest.h>

namespace {

using Platform::ConsoleWrite;

TEST(Console, AnsiColourSequenceFollowsTheWindowsAttributeBits)
{
    struct {
        std::uint16_t attributes;
        const char* sequence;
    } cases[] = {
        {0x0000, "\x1b[30m"},
        {Platform::FOREGROUND_RED, "\x1b[31m"},
        {Platform::FOREGROUND_RED | Platform::FOREGROUND_GREEN, "\x1b[33m"},
        {Platform::FOREGROUND_GREEN, "\x1b[32m"},
        {Platform::FOREGROUND_RED | Platform::FOREGROUND_BLUE, "\x1b[35m"},
        {Platform::FOREGROUND_BLUE, "\x1b[34m"},
        {Platform::kDefaultConsoleAttributes, "\x1b[37m"},
        {0x0007 | Platform::FOREGROUND_INTENSITY, "\x1b[97m"},
        {0x0007 | Platform::BACKGROUND_RED, "\x1b[37;41m"},
        {0x0002 | Platform::BACKGROUND_BLUE | Platform::BACKGROUND_INTENSITY, "\x1b[32;104m"},
        {Platform::BACKGROUND_INTENSITY, "\x1b[30;100m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        EXPECT_EQ(Platform::AnsiColourSequence(c.attributes), c.sequence);
    }
}

TEST(Console, AWriteKeepsTheAttributesSetLastUntilTheyAreSetAgain)
{
    Platform::ConsoleCapture capture;
    Platform::SetConsoleTextAttribute(Platform::FOREGROUND_GREEN);
    Platform::WriteConsole(L"one\n");
    Platform::WriteConsole(L"two\n");
    Platform::SetConsoleTextAttribute(Platform::FOREGROUND_RED);
    Platform::WriteConsole(L"Grüße\n");
    Platform::SetConsoleTextAttribute(Platform::kDefaultConsoleAttributes);

    const std::vector<ConsoleWrite> expected = {
        {Platform::FOREGROUND_GREEN, L"one\n"},
        {Platform::FOREGROUND_GREEN, L"two\n"},
        {Platform::FOREGROUND_RED, L"Grüße\n"},
    };
    EXPECT_EQ(capture.Writes(), expected);
}

TEST(Console, CapturesSeeOnlyWritesMadeDuringTheirLifetime)
{
    Platform::WriteConsole(L"before\n");
    Platform::ConsoleCapture outer;
    {
        Platform::ConsoleCapture inner;
        Platform::WriteConsole(L"inner\n");
        ASSERT_EQ(inner.Writes().size(), 1u);
        EXPECT_EQ(inner.Writes()[0].text, L"inner\n");
    }
    Platform::WriteConsole(L"after\n");
    ASSERT_EQ(outer.Writes().size(), 2u);
    EXPECT_EQ(outer.Writes()[1].text, L"after\n");
    outer.Clear();
    EXPECT_TRUE(outer.Writes().empty());
}

} // namespace
