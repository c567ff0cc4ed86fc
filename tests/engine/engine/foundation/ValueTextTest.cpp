#include "engine/engine/foundation/ValueText.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/engine/foundation/Attribute.h"
#include "engine/engine/foundation/Property.h"

namespace {

TEST(ValueText, WritesTheDefaultWideStreamForms)
{
    struct {
        std::wstring written;
        const wchar_t* expected;
    } cases[] = {
        {Engine::XML::ToText(true), L"1"},
        {Engine::XML::ToText(false), L"0"},
        {Engine::XML::ToText(std::int32_t{-42}), L"-42"},
        {Engine::XML::ToText(std::uint32_t{4294967295u}), L"4294967295"},
        {Engine::XML::ToText(1.5), L"1.5"},
        {Engine::XML::ToText(3.0), L"3"},
        {Engine::XML::ToText(0.1f), L"0.1"},
        {Engine::XML::ToText(0.0001), L"0.0001"},
        {Engine::XML::ToText(0.00001), L"1e-05"},
        {Engine::XML::ToText(-2.5e-7), L"-2.5e-07"},
        {Engine::XML::ToText(123456.0), L"123456"},
        {Engine::XML::ToText(1234567.0), L"1.23457e+06"},
        {Engine::XML::ToText(1e100), L"1e+100"},
        {Engine::XML::ToText(L"a b"), L"a b"},
        {Engine::XML::ToText(std::wstring(L" kept ")), L" kept "},
        {Engine::XML::ToText(reinterpret_cast<const void*>(0x1234)), L"0x1234"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.expected)));
        EXPECT_EQ(c.written, c.expected);
    }
}

TEST(ValueText, ReadsTheValueAtTheStartOfTheText)
{
    const auto asFloat = [](const wchar_t* text) { return Engine::XML::Property(text).GetValue<float>(); };
    const auto asInt = [](const wchar_t* text) { return Engine::XML::Property(text).GetValue<std::int32_t>(); };
    EXPECT_FLOAT_EQ(asFloat(L"2.5px"), 2.5f);
    EXPECT_FLOAT_EQ(asFloat(L"  -1e-3"), -0.001f);
    EXPECT_FLOAT_EQ(asFloat(L"abc"), 0.0f);
    EXPECT_EQ(asInt(L"  42xyz"), 42);
    EXPECT_EQ(asInt(L"-7"), -7);
    EXPECT_EQ(asInt(L""), 0);
    EXPECT_EQ(Engine::XML::Property(L"4000000000").GetValue<std::uint32_t>(), 4000000000u);
    EXPECT_DOUBLE_EQ(Engine::XML::Property(L"0.1").GetValue<double>(), 0.1);
    EXPECT_TRUE(Engine::XML::Property(L"1").GetValue<bool>());
    EXPECT_FALSE(Engine::XML::Property(L"0").GetValue<bool>());
    EXPECT_EQ(Engine::XML::Property(L" whole text ").GetValue<std::wstring>(), L" whole text ");
}

TEST(Property, NumberInARadix)
{
    struct {
        std::uint32_t number;
        int radix;
        const wchar_t* expected;
    } cases[] = {
        {255, 16, L"ff"},   {255, 2, L"11111111"},       {0, 10, L"0"},  {35, 36, L"z"},
        {4294967295u, 36, L"1z141z3"}, {4294967295u, 10, L"4294967295"}, {7, 1, L""}, {7, 37, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.number << " radix " << c.radix);
        EXPECT_EQ(Engine::XML::Property(c.number, c.radix).GetText(), c.expected);
    }
}

TEST(Property, WritesItsFileForm)
{
    std::wstring out = L"<A>";
    Engine::XML::Property(L"a|b").Write(out);
    Engine::XML::Attribute(L"SCALE", 0.5f).Write(out);
    EXPECT_EQ(out, L"<A>\"|a|b|\"SCALE=\"0.5\"");
}

TEST(Attribute, FromTokenSplitsAtTheFirstEqualsSign)
{
    struct {
        const wchar_t* token;
        const wchar_t* name;
        const wchar_t* text;
    } cases[] = {
        {L"KEY=\"value\"", L"KEY", L"value"},
        {L"  KEY \t =\"a=b\"", L"KEY \t", L"a=b"},
        {L"KEY=\"\"", L"KEY", L""},
        {L"KEY=\"", L"KEY", L""},
        {L"KEY=bare", L"KEY", L"bare"},
        {L"KEY=\"\"quoted\"\"", L"KEY", L"\"quoted\""},
        {L"=\"v\"", L"", L"v"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.token)));
        const auto attribute = Engine::XML::Attribute::FromToken(c.token);
        EXPECT_EQ(attribute.GetName(), c.name);
        EXPECT_EQ(attribute.GetText(), c.text);
    }
}

} // namespace
