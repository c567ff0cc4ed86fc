#pragma once
// GetLastError / SetLastError: the error number of the calling thread's last failed platform
// call, with Windows' numbers.

#include <cstdint>

namespace Platform {

inline constexpr std::uint32_t ERROR_SUCCESS = 0;
inline constexpr std::uint32_t ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr std::uint32_t ERROR_INVALID_PARAMETER = 87;
inline constexpr std::uint32_t ERROR_CANNOT_FIND_WND_CLASS = 1407;
inline constexpr std::uint32_t ERROR_CLASS_ALREADY_EXISTS = 1410;
inline constexpr std::uint32_t ERROR_CLASS_DOES_NOT_EXIST = 1411;

std::uint32_t GetLastError();
void SetLastError(std::uint32_t error);

} // namespace Platform
