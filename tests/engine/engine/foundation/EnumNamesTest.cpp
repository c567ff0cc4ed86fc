#include "engine/engine/foundation/EnumNames.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/engine/foundation/LogLevel.h"
#include "engine/engine/foundation/TriState.h"

namespace {

// Member lists of enumerations that later subsystems own, as examples of the rules.
struct MouseButton : Engine::EnumNames<MouseButton> {
    ENGINE_ENUM_MEMBERS(LEFT = 0, RIGHT, MIDDLE, MB_4, MB_5, MB_6, MB_7, MB_8, END);
    static constexpr bool ShortNames = true;
};

struct JoyButton : Engine::EnumNames<JoyButton> {
    ENGINE_ENUM_MEMBERS(
        JB_1, JB_2, JB_3, JB_4, JB_5, JB_6, JB_7, JB_8, JB_9, JB_10, JB_11, JB_12, JB_13, JB_14, JB_15,
        JB_16, JB_17, JB_18, JB_19, JB_20, XBOX_A = 0, XBOX_B = 1, XBOX_X = 2, XBOX_Y = 3, XBOX_LB = 4,
        XBOX_RB = 5, XBOX_UP = 6, XBOX_DOWN = 7, XBOX_LEFT = 8, XBOX_RIGHT = 9, XBOX_LS = 10,
        XBOX_RS = 11, XBOX_START = 12, XBOX_BACK = 13, END = 20);
    static constexpr bool ShortNames = true;
};

struct VirtualKeyCode : Engine::EnumNames<VirtualKeyCode> {
    ENGINE_ENUM_MEMBERS(VKC_CONTROL = 0x11, VKC_STRG = 0x11, VKC_LWIN = 0x5B ,VKC_WINL = 0x5B,
                        VKC_OEM_PLUS = 0xBB);
    static constexpr bool ShortNames = true;
};

struct AxisName : Engine::EnumNames<AxisName> {
    ENGINE_ENUM_MEMBERS(X,Y,Z = 2,WHEEL = 2,W,A,B,C,D,XBOX_LSTICK_X = 0,XBOX_LSTICK_Y = 1,
                        XBOX_RSTICK_X = 4,XBOX_RSTICK_Y = 5,XBOX_LT = 2,XBOX_RT = 6,END = 8);
};

struct TextAlign : Engine::EnumNames<TextAlign> {
    ENGINE_ENUM_MEMBERS(LEFT = 0, TOP = 0, RIGHT = 1, BOTTOM = 2, HCENTER = 4, VCENTER = 8, CENTER = 12,
                        HBLOCK = 16, VBLOCK = 32, BLOCK = 48, TRIM_SPACE = 64, WORDBREAK = 128,
                        CLIP = 256, NO_PIXEL_ACC = 512, HBLOCK_IGNORE_NEWLINE = 1024);
};

struct CpuAccess : Engine::EnumNames<CpuAccess> {
    ENGINE_ENUM_MEMBERS(NONE = 0, CPU_READ = 4, CPU_WRITE = 8, CPU_READ_WRITE = 12);
};

template <class Scope>
std::int32_t From(std::wstring_view text)
{
    return Scope::FromString(text);
}

constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();

} // namespace

TEST(EnumNames, FromStringTakesNamesThenMemberNumbersThenTheLastName)
{
    struct {
        const char* scope;
        std::int32_t (*fromString)(std::wstring_view);
        const wchar_t* text;
        std::int32_t expected;
    } cases[] = {
        {"LogLevel", &From<Engine::LogLevel>, L"OFF", 0},
        {"LogLevel", &From<Engine::LogLevel>, L"L0", 1},
        {"LogLevel", &From<Engine::LogLevel>, L"L4", 5},
        {"TriState", &From<Engine::TriState>, L"TRUE", 1},
        {"TriState", &From<Engine::TriState>, L"T_TRUE", 1},
        {"TriState", &From<Engine::TriState>, L"FALSE", -1},
        {"TriState", &From<Engine::TriState>, L"NONE", 0},
        {"TriState", &From<Engine::TriState>, L"-1", -1},
        {"TriState", &From<Engine::TriState>, L"true", 0},   // no name, reads 0, a member
        {"TriState", &From<Engine::TriState>, L"7", 1},      // T_TRUE sorts last
        {"MouseButton", &From<MouseButton>, L"4", 3},        // the short name of MB_4 beats the number
        {"MouseButton", &From<MouseButton>, L"MB_4", 3},
        {"MouseButton", &From<MouseButton>, L"2", 2},        // a member number
        {"MouseButton", &From<MouseButton>, L"9", 1},        // RIGHT sorts last
        {"MouseButton", &From<MouseButton>, L"END", 8},
        {"JoyButton", &From<JoyButton>, L"1", 0},
        {"JoyButton", &From<JoyButton>, L"A", 0},
        {"JoyButton", &From<JoyButton>, L"20", 19},          // JB_20's short name, not END
        {"JoyButton", &From<JoyButton>, L"END", 20},
        {"VirtualKeyCode", &From<VirtualKeyCode>, L"OEM_PLUS", 0xBB},
        {"VirtualKeyCode", &From<VirtualKeyCode>, L"LWIN", 0x5B},
        {"VirtualKeyCode", &From<VirtualKeyCode>, L"CONTROL", 0x11},
        {"AxisName", &From<AxisName>, L"W", 3},              // Z = 2, WHEEL = 2, then W
        {"AxisName", &From<AxisName>, L"D", 7},
        {"AxisName", &From<AxisName>, L"XBOX_RT", 6},
        {"TextAlign", &From<TextAlign>, L"LEFT", 0},
        {"TextAlign", &From<TextAlign>, L"TOP", 0},
        {"TextAlign", &From<TextAlign>, L"CENTER", 12},
        {"TextAlign", &From<TextAlign>, L" 48", 48},         // leading white space, a member number
        {"TextAlign", &From<TextAlign>, L"+64x", 64},        // digits up to the first other character
        {"MouseButton", &From<MouseButton>, L" END", 0},     // names are not trimmed; no number is 0
        // TriState tells 0 (T_NONE) from the fallback 1 (T_TRUE, the name that sorts last).
        {"TriState", &From<Engine::TriState>, L"\v\f-1", -1},      // all stream white space
        {"TriState", &From<Engine::TriState>, L"2147483648", 0},  // out of range reads 0
        {"TriState", &From<Engine::TriState>, L"-99999999999", 0},
        {"TriState", &From<Engine::TriState>, L"- 1", 0},         // a sign alone is no number
        {"TriState", &From<Engine::TriState>, L"0x1", 0},         // decimal only
        {"TriState", &From<Engine::TriState>, L"2", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scope << " " << testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(c.fromString(c.text), c.expected);
    }
}

TEST(EnumNames, ToStringNamesTheLastMemberDeclaredWithTheValue)
{
    struct {
        std::wstring actual;
        std::wstring expected;
    } cases[] = {
        {Engine::TriState::ToString(1), L"T_TRUE"},          // never a short name
        {Engine::LogLevel::ToString(Engine::LogLevel::L4), L"L4"},
        {JoyButton::ToString(0), L"XBOX_A"},
        {TextAlign::ToString(0), L"TOP"},
        {AxisName::ToString(2), L"XBOX_LT"},
        {VirtualKeyCode::ToString(0x11), L"VKC_STRG"},
        {VirtualKeyCode::ToString(0x5B), L"VKC_WINL"},
        {MouseButton::ToString(9), L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << "for " << testing::PrintToString(c.expected);
}

TEST(EnumNames, ALookupOfAValueWithoutMemberAddsNothing)
{
    EXPECT_EQ(MouseButton::ToString(9), L"");
    EXPECT_EQ(MouseButton::ToString(9), L"");
    EXPECT_EQ(MouseButton::FromString(L"9"), MouseButton::RIGHT);
    EXPECT_FALSE(MouseButton::ValueToName().contains(9));
}

TEST(EnumNames, TheTablesAgreeWithTheEnumeratedType)
{
    for (const auto& [value, name] : JoyButton::ValueToName())
        EXPECT_EQ(JoyButton::NameToValue().at(name), value) << name;
    EXPECT_EQ(JoyButton::FromString(L"XBOX_BACK"), JoyButton::XBOX_BACK);
    EXPECT_EQ(JoyButton::FromString(L"JB_20"), JoyButton::JB_20);
    EXPECT_EQ(VirtualKeyCode::FromString(L"VKC_OEM_PLUS"), VirtualKeyCode::VKC_OEM_PLUS);
    EXPECT_EQ(AxisName::FromString(L"D"), AxisName::D);
}

TEST(EnumNames, FlagsToStringListsEveryMemberWhoseBitsAreAllSet)
{
    struct {
        std::int32_t flags;
        std::wstring text;
        std::vector<std::wstring> list;
    } cases[] = {
        {12, L"NONE CPU_READ CPU_WRITE CPU_READ_WRITE ", {L"NONE", L"CPU_READ", L"CPU_WRITE", L"CPU_READ_WRITE"}},
        {4, L"NONE CPU_READ ", {L"NONE", L"CPU_READ"}},
        {0, L"NONE ", {L"NONE"}},
        {16, L"NONE ", {L"NONE"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(CpuAccess::FlagsToString(c.flags), c.text);
        EXPECT_EQ(CpuAccess::FlagsToList(c.flags), c.list);
    }
    EXPECT_EQ(MouseButton::FlagsToString(0), L"LEFT ");
    EXPECT_EQ(AxisName::FlagsToString(0x40), L"XBOX_LSTICK_X ");
    EXPECT_EQ(Engine::TriState::FlagsToString(1), L"T_NONE T_TRUE ");
    EXPECT_EQ(Engine::TriState::FlagsToString(-1), L"T_FALSE T_NONE T_TRUE ");
}

TEST(EnumNames, ParseEnumItemReadsTheValueText)
{
    struct {
        const wchar_t* item;
        std::int32_t runningValue;
        const wchar_t* name;
        std::int32_t value;
    } cases[] = {
        {L"RIGHT", 1, L"RIGHT", 1},
        {L"A = 12", 7, L"A", 12},
        {L"A=12", 7, L"A", 12},
        {L"A \t=\t 12", 7, L"A", 12},
        {L"END = 0xff", 0, L"END", 255},
        {L"A = 0X1F", 0, L"A", 31},
        {L"A = 0x08", 0, L"A", 8},
        {L"A = 1F", 0, L"A", 1},           // hexadecimal digits without an x read as decimal
        {L"A = FF", 0, L"A", 0},
        {L"A = x10", 0, L"A", 0},          // hexadecimal, but only 0x is a prefix
        {L"A = 12x", 0, L"A", 18},         // an x anywhere makes the digits hexadecimal
        {L"A = -1", 0, L"A", -1},
        {L"A = -0x10", 0, L"A", -16},
        {L"A = +5", 0, L"A", 5},
        {L"A = 12abc", 0, L"A", 12},
        {L"A =", 9, L"A", 0},
        {L"A = 1 = 2", 0, L"A", 1},        // cut at the first '='
        {L"A = 99999999999", 0, L"A", kInt32Max},
        {L"A = -99999999999", 0, L"A", kInt32Min},
        {L"A = 0xFFFFFFFF", 0, L"A", kInt32Max},
        {L"A = -2147483648", 0, L"A", kInt32Min},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.item)));
        const Engine::EnumItem item = Engine::ParseEnumItem(c.item, c.runningValue);
        EXPECT_EQ(item.name, c.name);
        EXPECT_EQ(item.value, c.value);
    }
}

TEST(EnumNames, StripEnumPrefixCutsAtTheFirstUnderscore)
{
    struct {
        const wchar_t* name;
        std::optional<std::wstring> shortName;
    } cases[] = {
        {L"VKC_OEM_PLUS", L"OEM_PLUS"},
        {L"T_TRUE", L"TRUE"},
        {L"MB_4", L"4"},
        {L"_X", L"X"},
        {L"LEFT", std::nullopt},
        {L"END_", std::nullopt},
        {L"END_ \t", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Engine::StripEnumPrefix(c.name), c.shortName) << testing::PrintToString(std::wstring(c.name));
}

TEST(EnumNames, AnEarlierNameKeepsItsValueAgainstALaterShortName)
{
    struct {
        const char* nameString;
        std::int32_t valueOfX;
    } cases[] = {
        {"A_X = 1, X = 2", 2},   // a later full name always overwrites
        {"X = 2, A_X = 1", 2},   // a short name never overwrites
        {"A_X = 1, B_X = 2", 1}, // the first short name stays
        {"X = 1, X = 2", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nameString);
        EXPECT_EQ(Engine::BuildEnumNameValues(c.nameString, true).at(L"X"), c.valueOfX);
    }
    EXPECT_FALSE(Engine::BuildEnumNameValues("A_X = 1", false).contains(L"X"));
}

TEST(EnumNames, TablesOrderNamesByCodeUnitAndValuesBySign)
{
    const auto names = Engine::BuildEnumNameValues("b, A_, A, _x, 9, AB", false);
    std::vector<std::wstring> order;
    for (const auto& entry : names)
        order.push_back(entry.first);
    EXPECT_EQ(order, (std::vector<std::wstring>{L"9", L"A", L"AB", L"A_", L"_x", L"b"}));

    const auto values = Engine::BuildEnumValueNames("A = 3, B = -2, C = 0, D = -2");
    std::vector<std::pair<std::int32_t, std::wstring>> entries(values.begin(), values.end());
    EXPECT_EQ(entries, (std::vector<std::pair<std::int32_t, std::wstring>>{{-2, L"D"}, {0, L"C"}, {3, L"A"}}));
}

TEST(EnumNames, EmptyPiecesOfTheNameStringDeclareNoMember)
{
    const auto names = Engine::BuildEnumNameValues("A, , B,", false);
    EXPECT_EQ(names.size(), 2u);
    EXPECT_EQ(names.at(L"B"), 1);
    EXPECT_TRUE(Engine::BuildEnumValueNames("").empty());
    EXPECT_EQ(Engine::EnumTables("", false).FromString(L"X"), 0);
}
