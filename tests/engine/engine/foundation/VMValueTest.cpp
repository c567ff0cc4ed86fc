#include "engine/engine/foundation/VMValue.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace {

using Engine::VMValue;

TEST(VMValue, NumbersAreWrittenWithSixSignificantDigits)
{
    struct {
        VMValue value;
        const wchar_t* expected;
    } cases[] = {
        {VMValue(1234567.0), L"1.23457e+06"},
        {VMValue(0.5), L"0.5"},
        {VMValue(3.0), L"3"},
        {VMValue(-2.0), L"-2"},
        {VMValue(0.0001), L"0.0001"},
        {VMValue(0.00001234), L"1.234e-05"},
        {VMValue(123456.4), L"123456"},
        {VMValue(1e100), L"1e+100"},
        {VMValue(std::numeric_limits<double>::infinity()), L"inf"},
        {VMValue(-std::numeric_limits<double>::infinity()), L"-inf"},
        {VMValue(-std::numeric_limits<double>::quiet_NaN()), L"nan"},
        {VMValue(std::int32_t{-2147483647 - 1}), L"-2147483648"},
        {VMValue(std::uint32_t{4294967295u}), L"4294967295"},
        {VMValue(L"text"), L"text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.expected)));
        EXPECT_EQ(c.value.GetText(), c.expected);
        EXPECT_EQ(c.value.GetKind(), Engine::VMTokenType::VALUE_TYPE);
    }
}

TEST(VMValue, SettersMakeAValueOfAnyEntry)
{
    VMValue entry = VMValue::Instruction(Engine::VMInstruction::ADD);
    EXPECT_TRUE(entry.IsInstruction(Engine::VMInstruction::ADD));
    EXPECT_EQ(entry.GetText(), L"");
    entry.SetBool(true);
    EXPECT_EQ(entry, VMValue(L"1"));
    entry.SetInt(-12);
    EXPECT_EQ(entry, VMValue(L"-12"));
    entry.SetUnsigned(12345u);
    EXPECT_EQ(entry, VMValue(L"12345"));
    entry.SetDouble(2.5);
    EXPECT_EQ(entry, VMValue(L"2.5"));
    EXPECT_EQ(VMValue().GetKind(), Engine::VMTokenType::ERROR_TYPE);
}

TEST(VMValue, ReadsNumbersIntegersAndTruthFromTheStartOfTheText)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct {
        const wchar_t* text;
        double number;
        std::int32_t integer;
        bool truth;
    } cases[] = {
        {L"3.7", 3.7, 3, true},
        {L"1.23457e+06", 1234570, 1, true},
        {L"-2.5E-1xyz", -0.25, -2, true},
        {L"+.5", 0.5, 0, false},
        {L"7.", 7, 7, true},
        {L"2e", 2, 2, true},
        {L"2e+", 2, 2, true},
        {L" \t42", 42, 42, true},
        {L"0", 0, 0, false},
        {L"00", 0, 0, false},
        {L"0.9", 0.9, 0, false},
        {L"-1", -1, -1, true},
        {L"", 0, 0, false},
        {L"abc", 0, 0, false},
        {L"-", 0, 0, false},
        {L".", 0, 0, false},
        {L"inf", inf, 0, false},
        {L"-inf", -inf, 0, false},
        {L"1e999", inf, 1, true},
        {L"-1e999", -inf, -1, true},
        {L"123e-999", 0, 123, true},
        {L"0.000001e-320", 0, 0, false},
        {L"99999999999", 99999999999.0, 2147483647, true},
        {L"-99999999999", -99999999999.0, -2147483647 - 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        const VMValue value(c.text);
        EXPECT_EQ(value.GetDouble(), c.number);
        EXPECT_EQ(value.GetInt(), c.integer);
        EXPECT_EQ(value.GetBool(), c.truth);
    }
    EXPECT_TRUE(std::isnan(VMValue(L"nan").GetDouble()));
    EXPECT_EQ(VMValue(L"0.1").GetDouble(), 0.1) << "the nearest double, as a stream reads it";
}

} // namespace

namespace {

TEST(VMValue, FloatsAreWrittenLikeDoubles)
{
    struct {
        float number;
        const wchar_t* expected;
    } cases[] = {{0.25f, L"0.25"}, {1234567.0f, L"1.23457e+06"}, {0.1f, L"0.1"}, {-3.0f, L"-3"}};
    for (const auto& c : cases) {
        VMValue value = VMValue::Instruction(Engine::VMInstruction::ADD);
        value.SetFloat(c.number);
        EXPECT_EQ(value.GetText(), c.expected);
        EXPECT_EQ(value.GetKind(), Engine::VMTokenType::VALUE_TYPE);
        EXPECT_FALSE(value.IsInstruction());
    }
}

} // namespace
