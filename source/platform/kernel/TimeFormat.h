#pragma once
// Stand-in for GetTimeFormatW with a picture of its own (the user's default locale).

#include <optional>
#include <string>
#include <string_view>

#include "platform/kernel/Clock.h"

namespace Platform {

// Formats the time of day by a Windows time picture: "h"/"hh" hours 1-12, "H"/"HH" hours 0-23,
// "m"/"mm" minutes, "s"/"ss" seconds (the doubled forms with a leading zero), "t" and "tt" the
// first letter of or the whole AM/PM marker; text in single quotes is copied as it stands (two
// quotes inside it give one), any other character is copied too. Empty when the time is not a
// valid time of day, where Windows fails.
std::optional<std::wstring> GetTimeFormat(const LocalTime& time, std::wstring_view picture);

} // namespace Platform
