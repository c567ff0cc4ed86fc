#include "platform/kernel/LastError.h"

namespace Platform {
namespace {

thread_local std::uint32_t s_lastError = ERROR_SUCCESS;

} // namespace

std::uint32_t GetLastError()
{
    return s_lastError;
}

void SetLastError(std::uint32_t error)
{
    s_lastError = error;
}

} // namespace Platform
