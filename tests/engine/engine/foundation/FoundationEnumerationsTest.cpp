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

TEST(FoundationEnumerations, MembersHaveTheirDeclaredValues)
{
    struct {
        const char* name;
        std::int32_t actual;
        std::int32_t expected;
    } cases[] = {
        {"T_FALSE", Engine::TriState::FromString(L"FALSE"), Engine::TriState::T_FALSE},
        {"L4", Engine::LogLevel::FromString(L"L4"), 5},
        {"DBG", Engine::LogSeverity::FromString(L"DBG"), 3},
        {"VivSlot END", Engine::VivSlot::FromString(L"END"), 4},
        {"MOVE_ROTCENTER_TO_POSITION", Engine::TransformFlags::FromString(L"MOVE_ROTCENTER_TO_POSITION"), 4},
        {"VCENTER", Engine::AlignFlags::FromString(L"VCENTER"), 32},
        {"SUBSTRACT", Engine::VMInstruction::FromString(L"SUBSTRACT"), 2},
        {"READ_ENV_VARIABLE", Engine::VMInstruction::FromString(L"READ_ENV_VARIABLE"), 19},
        {"IS_ZERO", Engine::VMInstruction::FromString(L"IS_ZERO"), 36},
        {"VALUE_TYPE", Engine::VMTokenType::FromString(L"VALUE_TYPE"), 2},
        {"ONE", Engine::ColorMask::FromString(L"ONE"), 64},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
    EXPECT_EQ(Engine::ColorMask::FlagsFromString(L"USE_ALPHA_VALUE R A"), 2 | 4 | 32);
    EXPECT_EQ(Engine::AlignFlags::FlagsToString(Engine::AlignFlags::CENTER | Engine::AlignFlags::VCENTER),
              L"CENTER VCENTER ");
}
