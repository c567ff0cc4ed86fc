#include <gtest/gtest.h>

#include "engine/engine/foundation/AlignFlags.h"
#include "engine/engine/foundation/ColorMask.h"
#include "engine/engine/foundation/LogLevel.h"
#include "engine/engine/foundation/LogSeverity.h"
#include "engine/engine/foundation/TransformFlags.h"
#include "engine/engine/foundation/TriState.h"
#include "engine/engine/foundation/VMInstruction.h"
#include "engine/engine/foundation/VMTokenType.h"
#include "engine/engine/foundation/VivSlot.h"
#include "support/EnumMembers.h"

namespace {

std::vector<std::int32_t> Range(std::int32_t first, std::int32_t last)
{
    std::vector<std::int32_t> values;
    for (std::int32_t value = first; value <= last; ++value)
        values.push_back(value);
    return values;
}

} // namespace

// Node files name these members; the name string is the member list exactly as declared, and
// the spelling stays as it is (SUBSTRACT, RELATIV_TO_SIZE).
TEST(FoundationEnumerations, NameStringsAndValuesAreTheDeclaredMemberLists)
{
    TestSupport::ExpectDeclaredMembers({
        {"TriState", Engine::TriState::NameString, Engine::TriState::ValueToName(),
         "T_FALSE = -1, T_NONE = 0, T_TRUE = 1", {-1, 0, 1}},
        {"LogLevel", Engine::LogLevel::NameString, Engine::LogLevel::ValueToName(),
         "OFF, L0, L1, L2, L3, L4", Range(0, 5)},
        {"LogSeverity", Engine::LogSeverity::NameString, Engine::LogSeverity::ValueToName(),
         "ERR, WARN, INFO, DBG", Range(0, 3)},
        {"VivSlot", Engine::VivSlot::NameString, Engine::VivSlot::ValueToName(),
         "VIV1,VIV2,VIV3,VIV4,END", Range(0, 4)},
        {"TransformFlags", Engine::TransformFlags::NameString, Engine::TransformFlags::ValueToName(),
         "RELATIV_TO_SIZE = 1,FROM_SCREEN = 2, MOVE_ROTCENTER_TO_POSITION = 4", {1, 2, 4}},
        {"AlignFlags", Engine::AlignFlags::NameString, Engine::AlignFlags::ValueToName(),
         "LEFT = 1,RIGHT = 2,CENTER = 4,TOP = 8,BOTTOM = 16,VCENTER = 32", {1, 2, 4, 8, 16, 32}},
        {"VMInstruction", Engine::VMInstruction::NameString, Engine::VMInstruction::ValueToName(),
         "NULL_INST, ADD, SUBSTRACT, MULTIPLY, DIVIDE, MOD, SIN, COS, TAN, ASIN, ACOS, ATAN, TO_RAD, "
         "TO_DEG, RETURN, LOAD, IF, ELSE, ENDIF, READ_ENV_VARIABLE, SET_ENV_VARIABLE, NOT, OR, AND, "
         "RAND, TO_INT, INC, DEC, PUSH_VAR, POP_VAR, LERP, GREATER, SMALLER, EQUAL, GREATER_0, "
         "SMALLER_0, IS_ZERO",
         Range(0, 36)},
        {"VMTokenType", Engine::VMTokenType::NameString, Engine::VMTokenType::ValueToName(),
         "ERROR_TYPE, INST_TYPE, VALUE_TYPE", Range(0, 2)},
        {"ColorMask", Engine::ColorMask::NameString, Engine::ColorMask::ValueToName(),
         "USE_COLOR_VALUE = 1, USE_ALPHA_VALUE = 2, R = 4, G = 8, B = 16, A = 32, ONE = 64",
         {1, 2, 4, 8, 16, 32, 64}},
    });
}

TEST(FoundationEnumerations, MembersConvertByName)
{
    struct {
        const char* name;
        std::int32_t actual;
        std::int32_t expected;
    } cases[] = {
        {"FALSE", Engine::TriState::FromString(L"FALSE"), Engine::TriState::T_FALSE},
        {"L0", Engine::LogLevel::FromString(L"L0"), 1},
        {"DBG", Engine::LogSeverity::FromString(L"DBG"), 3},
        {"VivSlot END", Engine::VivSlot::FromString(L"END"), 4},
        {"READ_ENV_VARIABLE", Engine::VMInstruction::FromString(L"READ_ENV_VARIABLE"), 19},
        {"IS_ZERO", Engine::VMInstruction::FromString(L"IS_ZERO"), 36},
        {"an instruction script lower-cased", Engine::VMInstruction::FromString(L"add"),
         Engine::VMInstruction::NULL_INST}, // no name, reads 0, a member
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
    EXPECT_EQ(Engine::LogLevel::ToString(0), L"OFF");
    EXPECT_EQ(Engine::ColorMask::FlagsFromString(L"USE_ALPHA_VALUE R A"), 2 | 4 | 32);
    EXPECT_EQ(Engine::AlignFlags::FlagsToString(Engine::AlignFlags::CENTER | Engine::AlignFlags::VCENTER),
              L"CENTER VCENTER ");
}
