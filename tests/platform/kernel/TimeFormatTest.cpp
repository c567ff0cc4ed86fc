#include "platform/kernel/TimeFormat.h"

#include <gtest/gtest.h>

TEST(TimeFormat, PicturesAsWindowsReadsThem)
{
    const Platform::LocalTime morning{2017, 3, 0, 5, 9, 7, 3, 250};
    const Platform::LocalTime evening{2017, 3, 0, 5, 21, 45, 59, 0};
    const Platform::LocalTime midnight{2017, 3, 0, 5, 0, 0, 0, 0};
    struct {
        const Platform::LocalTime& time;
        const wchar_t* picture;
        const wchar_t* expected;
    } const cases[] = {
        {morning, L"mm':'ss", L"07:03"},
        {morning, L"HH:mm:ss", L"09:07:03"},
        {morning, L"H:m:s", L"9:7:3"},
        {evening, L"hh:mm tt", L"09:45 PM"},
        {evening, L"h t", L"9 P"},
        {midnight, L"h tt", L"12 AM"},
        {midnight, L"HH", L"00"},
        {morning, L"'It''s' H 'o''clock'", L"It's 9 o'clock"},
        {morning, L"'mm' mm", L"mm 07"},
        {morning, L"'open", L"open"},
        {morning, L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.picture)));
        EXPECT_EQ(Platform::GetTimeFormat(c.time, c.picture), std::wstring(c.expected));
    }
}

TEST(TimeFormat, FailsForATimeThatIsNoTimeOfDay)
{
    const Platform::LocalTime cases[] = {
        {2017, 3, 0, 5, 24, 0, 0, 0},
        {2017, 3, 0, 5, 0, 60, 0, 0},
        {2017, 3, 0, 5, 0, 0, 60, 0},
        {2017, 3, 0, 5, 0, 0, 0, 1000},
    };
    for (const auto& time : cases)
        EXPECT_EQ(Platform::GetTimeFormat(time, L"mm':'ss"), std::nullopt);
}
