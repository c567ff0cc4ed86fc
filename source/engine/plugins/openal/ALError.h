#pragma once
// The error lines of the OpenAL back-end: after each AL call whose error it reports, the
// back-end reads the AL error and writes one line with the method name, the error's name and its
// number.

#include <cstdint>
#include <string_view>

namespace OpenAL {

// "AL_NO_ERROR", "AL_INVALID_NAME" ... or "no such error code".
const wchar_t* ALErrorName(std::int32_t error);

// Reads (and so clears) the AL error. True when there was one; its line is written when errors
// are reported and the log's console output is on.
bool ReportALError(std::wstring_view method);

} // namespace OpenAL
