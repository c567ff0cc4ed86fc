#pragma once
// An enumeration's name string and values checked against its member list as declared: init
// files, node files and the command line name the members by that string.

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/EnumNames.h"

namespace TestSupport {

struct DeclaredMembers {
    // The enumeration's name, for the failure's trace.
    const char* scope;
    std::string_view nameString;
    const Engine::EnumValueToName& valueToName;
    std::string_view expectedNameString;
    std::vector<std::int32_t> expectedValues;
};

// The values of the table, in their order.
inline std::vector<std::int32_t> EnumValues(const Engine::EnumValueToName& table)
{
    std::vector<std::int32_t> values;
    for (const auto& entry : table)
        values.push_back(entry.first);
    return values;
}

inline void ExpectDeclaredMembers(std::initializer_list<DeclaredMembers> enumerations)
{
    for (const DeclaredMembers& enumeration : enumerations) {
        SCOPED_TRACE(enumeration.scope);
        EXPECT_EQ(enumeration.nameString, enumeration.expectedNameString);
        EXPECT_EQ(EnumValues(enumeration.valueToName), enumeration.expectedValues);
    }
}

} // namespace TestSupport
