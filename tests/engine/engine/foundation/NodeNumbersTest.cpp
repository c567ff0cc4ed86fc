// Numbers read from node files, which may hold anything: one that does not fit its type is
// refused with a warning naming the key, and the value keeps what it had.

#include "engine/engine/foundation/Node.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/LogTestSupport.h"
#include "engine/engine/foundation/StringUtils.h"

namespace {

using Engine::XML::Attribute;
using Engine::XML::Node;

// What the attribute holds, the value it is read into (set to a default first), and what the
// value is afterwards; refused reads leave the default.
using Value = std::variant<std::int32_t, std::uint32_t, float, double>;

struct NumberCase {
    const wchar_t* text;
    Value before;
    Value after;
    bool refused;
};

class NodeNumbers : public testing::Test {
protected:
    NodeNumbers()
    {
        Engine::Log::ReportingLevel(Engine::LogSeverity::WARN) = Engine::LogLevel::L0;
    }
    std::vector<std::wstring> Warnings() const
    {
        std::vector<std::wstring> lines;
        for (const std::wstring& line : capture.Lines()) {
            if (const std::size_t at = line.find(L"Engine::XML::Node::GetAttribute"); at != std::wstring::npos)
                lines.push_back(line.substr(at, line.find_last_not_of(L"\n") + 1 - at));
        }
        return lines;
    }

    LogTest::SettingsGuard settings;
    Engine::LogCapture capture;
};

TEST_F(NodeNumbers, ANumberThatDoesNotFitItsTypeIsRefusedAndTheDefaultKept)
{
    const NumberCase cases[] = {
        {L"2147483647", std::int32_t{7}, std::int32_t{2147483647}, false},
        {L"2147483648", std::int32_t{7}, std::int32_t{7}, true},
        {L"-2147483649", std::int32_t{7}, std::int32_t{7}, true},
        {L"nan", std::int32_t{7}, std::int32_t{7}, true},
        {L"12px", std::int32_t{7}, std::int32_t{12}, false},
        // Text that is no number reads as 0, as it always did.
        {L"abc", std::int32_t{7}, std::int32_t{0}, false},
        {L"4294967295", std::uint32_t{7}, std::uint32_t{4294967295u}, false},
        {L"4294967296", std::uint32_t{7}, std::uint32_t{7}, true},
        {L"TITLE", std::uint32_t{7}, std::uint32_t{0}, false},
        {L" +inf", std::uint32_t{7}, std::uint32_t{7}, true},
        {L"3e38", 7.0f, 3e38f, false},
        {L"1e39", 7.0f, 7.0f, true},
        {L"-1e39", 7.0f, 7.0f, true},
        {L"NaN", 7.0f, 7.0f, true},
        {L"-Infinity", 7.0f, 7.0f, true},
        {L"1e308", 7.0, 1e308, false},
        {L"1e309", 7.0, 7.0, true},
        {L"nan", 7.0, 7.0, true},
        {L"inf", 7.0, 7.0, true},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.text) + " as type " + std::to_string(c.before.index()));
        capture.Clear();
        Node node(L"MODE");
        node.AddAttribute(Attribute(L"KEY", std::wstring(c.text)));
        Value value = c.before;
        const bool taken = std::visit([&node](auto& read) { return node.GetAttribute(read, L"KEY"); }, value);
        EXPECT_EQ(taken, !c.refused);
        EXPECT_EQ(value, c.after);
        EXPECT_EQ(Warnings().size(), c.refused ? 1u : 0u);
    }
}

TEST_F(NodeNumbers, TheWarningNamesTheKeyTheTextAndTheFile)
{
    Node node(L"ACTUAL_MODE");
    node.AddAttribute(Attribute(L"REFRESH_RATE", std::wstring(L"1e999")));
    node.AddAttribute(Attribute(L"LONG", L"9" + std::wstring(60, L'9')));
    float rate = 60.0f;
    std::int32_t number = 1;
    {
        const Node::ValuesFrom from(L"config.cfg");
        node.GetAttribute(rate, L"REFRESH_RATE");
    }
    node.GetAttribute(number, L"LONG");
    EXPECT_EQ(rate, 60.0f);
    EXPECT_EQ(number, 1);
    EXPECT_EQ(Warnings(), (std::vector<std::wstring>{
                              L"Engine::XML::Node::GetAttribute REFRESH_RATE=\"1e999\" does not fit, the value is kept "
                              L"as it was (config.cfg)",
                              L"Engine::XML::Node::GetAttribute LONG=\"" + std::wstring(40, L'9') +
                                  L"...\" does not fit, the value is kept as it was",
                          }));
}

TEST_F(NodeNumbers, AListWithANumberThatDoesNotFitIsRefusedWhole)
{
    Node node(L"DIMENSIONS");
    node.AddAttribute(Attribute(L"SIZE", std::wstring(L"1.5 nan")));
    node.AddAttribute(Attribute(L"RESOLUTION", std::wstring(L"1024 99999999999")));
    node.AddAttribute(Attribute(L"FITS", std::wstring(L"1024 768")));
    float size[2] = {1.0f, 2.0f};
    EXPECT_FALSE(node.GetFloatValues(L"SIZE", size, true));
    EXPECT_EQ(size[0], 1.0f);
    EXPECT_EQ(size[1], 2.0f);
    std::uint32_t resolution[2] = {640, 480};
    EXPECT_FALSE(node.GetULongValues(L"RESOLUTION", resolution));
    EXPECT_EQ(resolution[0], 640u);
    EXPECT_TRUE(node.GetULongValues(L"FITS", resolution));
    EXPECT_EQ(resolution[1], 768u);
    EXPECT_EQ(Warnings(), (std::vector<std::wstring>{
                              L"Engine::XML::Node::GetAttribute SIZE=\"1.5 nan\" does not fit, the value is kept as it was",
                              L"Engine::XML::Node::GetAttribute RESOLUTION=\"1024 99999999999\" does not fit, the value "
                              L"is kept as it was",
                          }));
}

} // namespace
