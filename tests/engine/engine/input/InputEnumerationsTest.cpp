/*
 * Checks how the input enumerations turn names into numbers and numbers back into names. Each
 * wrapper offers a name string listing its members, a reader that accepts full and shortened
 * names, and a writer that picks one name where several share a value. The tests go through tables
 * of pairs, so a changed number or a reordered alias shows up as a single traced case. The
 * expected numbers are written as literals, since comparing a member with itself would not notice
 * a shift.
 */
#include <algorithm>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "engine/engine/input/AxisMode.h"
#include "engine/engine/input/AxisName.h"
#include "engine/engine/input/JoyButton.h"
#include "engine/engine/input/MouseButton.h"
#include "engine/engine/foundation/VirtualKeyCode.h"

namespace {

using Engine::VirtualKeyCode;

// Counts the commas and adds one, so "LEFT = 0, RIGHT" gives 2. The list must not end in a comma,
// and an empty string would still count as 1.
std::size_t CountMembers(std::string_view nameString)
{
    return static_cast<std::size_t>(std::count(nameString.begin(), nameString.end(), ',')) + 1;
}

TEST(VirtualKeyCode, HasAllMembersWithTheirWindowsValues)
{
    // Counts names, not distinct values: VKC_BACK and VKC_BACKSPACE share 0x08 and count as two.
    EXPECT_EQ(CountMembers(VirtualKeyCode::NameString), 211u);
    EXPECT_TRUE(VirtualKeyCode::NameString.starts_with("VKC_BACK = 0x08, VKC_BACKSPACE = 0x08, VKC_TAB = 0x09"));
    const struct {
        const wchar_t* name;
        std::int32_t value;
    } cases[] = {
        {L"VKC_BACK", 0x08},        {L"VKC_CLEAR", 0x0C},         {L"VKC_JUNJA", 0x17},
        {L"VKC_MODECHANGE", 0x1F},  {L"VKC_HELP", 0x2F},          {L"VKC_0", 0x30},
        {L"VKC_9", 0x39},           {L"VKC_A", 0x41},             {L"VKC_Z", 0x5A},
        {L"VKC_APPS", 0x5D},        {L"VKC_SLEEP", 0x5F},         {L"VKC_NUMPAD0", 0x60},
        {L"VKC_NUMPAD9", 0x69},     {L"VKC_DIVIDE", 0x6F},        {L"VKC_F1", 0x70},
        {L"VKC_F24", 0x87},         {L"VKC_NUMLOCK", 0x90},       {L"VKC_OEM_NEC_EQUAL", 0x92},
        {L"VKC_OEM_FJ_ROYA", 0x96}, {L"VKC_LSHIFT", 0xA0},        {L"VKC_BROWSER_BACK", 0xA6},
        {L"VKC_LAUNCH_APP2", 0xB7}, {L"VKC_OEM_1", 0xBA},         {L"VKC_OEM_3", 0xC0},
        {L"VKC_OEM_4", 0xDB},       {L"VKC_OEM_5", 0xDC},         {L"VKC_OEM_8", 0xDF},
        {L"VKC_OEM_AX", 0xE1},      {L"VKC_PACKET", 0xE7},        {L"VKC_OEM_RESET", 0xE9},
        {L"VKC_OEM_BACKTAB", 0xF5}, {L"VKC_OEM_CLEAR", 0xFE},     {L"VKC_NULLPTR", 0xFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        EXPECT_EQ(VirtualKeyCode::FromString(c.name), c.value);
    }
}

TEST(VirtualKeyCode, AValueIsWrittenAsTheLaterOfItsNames)
{
    // Where two names share a value, reading accepts both but writing has to choose one, so 0x08
    // comes back as VKC_BACKSPACE even if it was read from VKC_BACK. The last row is a value
    // without a name, which is written as empty text.
    const struct {
        std::int32_t value;
        const wchar_t* name;
    } cases[] = {
        {0x08, L"VKC_BACKSPACE"}, {0x0D, L"VKC_ENTER"},  {0x10, L"VKC_UMSCHALT"},     {0x11, L"VKC_STRG"},
        {0x12, L"VKC_ALT"},       {0x15, L"VKC_HANGUL"}, {0x19, L"VKC_KANJI"},        {0x1B, L"VKC_ESC"},
        {0x23, L"VKC_ENDE"},      {0x24, L"VKC_POS1"},   {0x5B, L"VKC_WINL"},         {0x5C, L"VKC_WINR"},
        {0x92, L"VKC_OEM_FJ_JISHO"}, {0xA0, L"VKC_UMSCHALTL"}, {0xA1, L"VKC_UMSCHALTR"}, {0xA2, L"VKC_STRGL"},
        {0xA3, L"VKC_STRGR"},     {0xA4, L"VKC_ALTL"},   {0xA5, L"VKC_ALTR"},         {0x20, L"VKC_SPACE"},
        {0x0A, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(VirtualKeyCode::ToString(c.value), c.name);
    }
}

TEST(VirtualKeyCode, NamesMayDropThePrefix)
{
    // The short text "0" is matched as the name VKC_0 and gives 0x30, not the number 0.
    const struct {
        const wchar_t* text;
        std::int32_t value;
    } cases[] = {
        {L"SHIFT", 0x10}, {L"VKC_SHIFT", 0x10}, {L"UMSCHALT", 0x10}, {L"CONTROL", 0x11}, {L"ESCAPE", 0x1B},
        {L"F1", 0x70},    {L"OEM_5", 0xDC},     {L"A", 0x41},        {L"0", 0x30},       {L"NUMPAD7", 0x67},
        {L"NULLPTR", 0xFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(VirtualKeyCode::FromString(c.text), c.value);
    }
}

TEST(InputEnumerations, ButtonsAndAxesByNameShortNameAndValue)
{
    using Engine::AxisMode;
    using Engine::AxisName;
    using Engine::JoyButton;
    using Engine::MouseButton;

    // The digit is the tail of the name, not the value: counting from LEFT = 0, MB_4 is 3.
    EXPECT_EQ(MouseButton::FromString(L"4"), MouseButton::MB_4);
    EXPECT_EQ(MouseButton::FromString(L"MIDDLE"), 2);
    EXPECT_EQ(MouseButton::ToString(8), L"END");
    EXPECT_EQ(MouseButton::NameString, "LEFT = 0, RIGHT, MIDDLE, MB_4, MB_5, MB_6, MB_7, MB_8, END");

    EXPECT_EQ(CountMembers(JoyButton::NameString), 35u);
    // Joystick names count from one and values from zero, so "1" is 0 and "JB_20" is 19.
    EXPECT_EQ(JoyButton::FromString(L"1"), 0);
    EXPECT_EQ(JoyButton::FromString(L"JB_20"), 19);
    EXPECT_EQ(JoyButton::FromString(L"LB"), 4);
    // Value 0 can be read from "1" but is written with its XBOX name. Value 19 keeps its numbered
    // name.
    EXPECT_EQ(JoyButton::ToString(0), L"XBOX_A");
    EXPECT_EQ(JoyButton::ToString(19), L"JB_20");
    EXPECT_EQ(JoyButton::END, 20);

    EXPECT_EQ(CountMembers(AxisName::NameString), 16u);
    EXPECT_EQ(AxisName::FromString(L"WHEEL"), AxisName::Z);
    EXPECT_EQ(AxisName::FromString(L"W"), 3);
    EXPECT_EQ(AxisName::ToString(2), L"XBOX_LT");
    EXPECT_EQ(AxisName::END, 8);

    // Flags are read by combining the listed words, so PLUS and REVERSE together equal PLUS_R.
    // Writing lists the combined name after its single flags, with a space after each name, the
    // last one included.
    EXPECT_EQ(AxisMode::FlagsFromString(L"PLUS REVERSE"), AxisMode::PLUS_R);
    EXPECT_EQ(AxisMode::FlagsToString(AxisMode::MINUS_R), L"MINUS REVERSE MINUS_R ");
    EXPECT_EQ(AxisMode::FromString(L"PLUS_MINUS"), 3);
}

} // namespace
