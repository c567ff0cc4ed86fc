#include "engine/engine/foundation/Color.h"

#include <cmath>
#include <cstdint>
#include <cwchar>
#include <string>

#include <gtest/gtest.h>

namespace {

using cml::vector4f;

void ExpectColor(const vector4f& actual, const vector4f& expected)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-6f) << "component " << i;
}

TEST(Color, PackingClampsAndRounds)
{
    struct Case {
        vector4f color;
        std::uint32_t argb, abgr;
    };
    const Case cases[] = {
        {{1, 0.5f, 0, 1}, 0xFFFF8000u, 0xFF0080FFu},
        {{2, -1, 0.999f, 1}, 0xFFFF00FFu, 0xFFFF00FFu},
        {{0, 0, 0, 0}, 0, 0},
        {{0.1f, 0.2f, 0.3f, 0.4f}, 0x661A334Du, 0x664D331Au},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.color[0] << "," << c.color[1] << "," << c.color[2] << "," << c.color[3]);
        EXPECT_EQ(Engine::ColorToARGB(c.color), c.argb);
        EXPECT_EQ(Engine::ColorToABGR(c.color), c.abgr);
    }
    ExpectColor(Engine::ColorFromARGB(0x80FF4000u), {1, 64 / 255.0f, 0, 128 / 255.0f});
    EXPECT_EQ(Engine::ColorToARGB(Engine::ColorFromARGB(0x12345678u)), 0x12345678u);
}

TEST(Color, ParseReadsBothForms)
{
    struct Case {
        const wchar_t* text;
        vector4f expected;
    };
    const vector4f start(0.2f, 0.4f, 0.6f, 0.8f);
    const Case cases[] = {
        {L"RGB255Af0.5", {1, 1, 1, 0.5f}},
        {L"R128", {128 / 255.0f, 0.4f, 0.6f, 0.8f}},
        {L"0xFF00", {0, 1, 0, 0}},
        {L"0x80ff0000", {1, 0, 0, 128 / 255.0f}},
        {L"ff00", {0, 1, 0, 0}},
        {L"FFAA0000", {0.2f, 0.4f, 0.6f, 0}}, // holds A, so it is the channel form
        {L"R 51 G 102", {0.2f, 0.4f, 0.6f, 0.8f}},
        {L"Bf2 Rf-1", {-1, 0.4f, 2, 0.8f}},
        {L"GA", start},           // letters without a number change nothing
        {L"R10GB", {10 / 255.0f, 0.4f, 0.6f, 0.8f}},
        {L"colour: A0", {0.2f, 0.4f, 0.6f, 0}},
        {L"Rz", {0, 0.4f, 0.6f, 0.8f}}, // an unreadable number counts as 0
        {L"0x1ffffffff", {1, 1, 1, 1}},
        {L"", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + std::wcslen(c.text)));
        vector4f color = start;
        Engine::ParseColor(c.text, color);
        ExpectColor(color, c.expected);
    }
}

TEST(Color, ToTextWritesHexOrChannelsAndReadsBack)
{
    struct Case {
        vector4f color;
        const wchar_t* text;
    };
    const Case cases[] = {
        {{0, 1, 0, 0}, L"0xff00"},
        {{0, 0, 0, 0}, L"0x0"},
        {{1, 1, 1, 1}, L"0xffffffff"},
        {{1, 1, 1, 2}, L"RGB255Af2"},
        {{2, 0.5f, 2, 0.2f}, L"RBf2Gf0.5A51"},
        {{-0.25f, 0.3f, 0, 1}, L"Rf-0.25Gf0.3B0A255"},
        {{1.5f, 1234567.0f, 0, 1}, L"Rf1.5Gf1.23457e+06B0A255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.color[0] << "," << c.color[1] << "," << c.color[2] << "," << c.color[3]);
        EXPECT_EQ(Engine::ColorToText(c.color), c.text);
        vector4f parsed(9, 9, 9, 9);
        Engine::ParseColor(c.text, parsed);
        // Whole 255ths and six significant digits are all the text keeps.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(parsed[i], c.color[i], 1.0f / 255 + std::fabs(c.color[i]) * 1e-5f) << "component " << i;
    }
}

TEST(Color, ComponentOperations)
{
    const vector4f color = Engine::MakeColor(0.5f, 1, 0.25f, 0);
    ExpectColor(color, {0.5f, 1, 0.25f, 0});
    ExpectColor(Engine::MultiplyColors(color, {2, 0.5f, 4, 1}), {1, 0.5f, 1, 0});
    EXPECT_TRUE(Engine::ColorsEqual(color, {0.5f, 1, 0.25f, 0}));
    EXPECT_FALSE(Engine::ColorsDiffer(color, {0.5f, 1, 0.25f, 0}));
    EXPECT_TRUE(Engine::ColorsDiffer(color, {0.5f, 1, 0.25f, 0.001f}));
    EXPECT_FALSE(Engine::ColorsEqual(color, {0.5f, 1, 0.25f, 0.001f}));
}

} // namespace
