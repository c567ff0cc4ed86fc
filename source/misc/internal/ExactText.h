#pragma once

#include <array>
#include <charconv>
#include <string>

namespace Misc::Internal {

// The shortest text that reads back as the same double. The stream's six significant digits
// would turn 1234567 into 1.23457e+06; for the small integers and short fractions most values
// are, this is the same text as the stream's, and every reader of number texts reads it.
inline std::wstring ExactText(double value)
{
    std::array<char, 32> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    return std::wstring(digits.data(), result.ptr);
}

} // namespace Misc::Internal
