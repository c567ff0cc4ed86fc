#include "engine/engine/foundation/ValueList.h"

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::wstring>;

TEST(ValueList, SplitDropsEmptyPiecesAndJoinWritesOneDelimiterBetweenValues)
{
    struct {
        const wchar_t* text;
        Strings values;
        const wchar_t* joined;
    } cases[] = {
        {L"a,,b,", {L"a", L"b"}, L"a,b"},
        {L",a", {L"a"}, L"a"},
        {L"one", {L"one"}, L"one"},
        {L"", {}, L""},
        {L",,,", {}, L""},
        {L" x ,y", {L" x ", L"y"}, L" x ,y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        Engine::XML::ValueList list(c.text, L',');
        EXPECT_EQ(list.ToStrings(), c.values);
        EXPECT_EQ(list.Join(), c.joined);
    }
}

TEST(ValueList, BoundListWritesBackWhenDestroyedAndACopyNever)
{
    Engine::XML::Property bound(L"1,,2,");
    Engine::XML::Property source(L"1,,2,");
    {
        Engine::XML::ValueList onBound(bound, L',');
        Engine::XML::ValueList onCopy(source.GetText(), L',');
        onBound.At(0)->SetText(L"7");
        onCopy.At(0)->SetText(L"7");
        EXPECT_EQ(bound.GetText(), L"1,,2,");
    }
    EXPECT_EQ(bound.GetText(), L"7,2");
    EXPECT_EQ(source.GetText(), L"1,,2,");
}

TEST(ValueList, MissingPositionsRepeatTheLastValueOrReadZero)
{
    struct {
        const wchar_t* text;
        bool zeroMissing;
        std::array<float, 4> expected;
    } cases[] = {
        {L"3", false, {3, 3, 3, 3}},
        {L"3", true, {3, 0, 0, 0}},
        {L"", false, {0, 0, 0, 0}},
        {L"1 2.5", false, {1, 2.5f, 2.5f, 2.5f}},
        {L"1 2 3 4 5", true, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(c.text)) << " zeroMissing " << c.zeroMissing);
        Engine::XML::ValueList list(c.text, L' ');
        std::array<float, 4> floats{-1, -1, -1, -1};
        list.GetFloats(floats, c.zeroMissing);
        EXPECT_EQ(floats, c.expected);

        std::array<float, 2> pair{-1, -1};
        list.GetFloats(pair, c.zeroMissing);
        EXPECT_EQ(pair[0], c.expected[0]);
        EXPECT_EQ(pair[1], c.expected[1]);
    }
}

TEST(ValueList, IntegerAndUnsignedForms)
{
    Engine::XML::ValueList list(L"-4", L' ');
    std::array<std::int32_t, 2> ints{};
    list.GetInts(ints, false);
    EXPECT_EQ(ints, (std::array<std::int32_t, 2>{-4, -4}));
    list.GetInts(ints, true);
    EXPECT_EQ(ints, (std::array<std::int32_t, 2>{-4, 0}));

    Engine::XML::ValueList unsignedList(L"4000000000", L' ');
    std::array<std::uint32_t, 2> numbers{9, 9};
    unsignedList.GetULongs(numbers);
    EXPECT_EQ(numbers, (std::array<std::uint32_t, 2>{4000000000u, 0}));
}

TEST(ValueList, AssignAndSetFloatsReplaceTheValues)
{
    Engine::XML::Property bound(L"a;b;c");
    {
        Engine::XML::ValueList list(bound, L';');
        EXPECT_EQ(list.At(3), nullptr);
        const std::array<float, 2> floats{0.5f, 1234567.0f};
        list.SetFloats(floats);
        EXPECT_EQ(list.Join(), L"0.5;1.23457e+06");
        list.Assign({L"x", L"y", L"z"});
        EXPECT_EQ(list.At(2)->GetText(), L"z");
    }
    EXPECT_EQ(bound.GetText(), L"x;y;z");
}

} // namespace
