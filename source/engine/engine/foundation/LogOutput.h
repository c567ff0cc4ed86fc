#pragma once

#include <string_view>

namespace Engine {

// A destination of finished log lines. The log writes one line at a time, under its own lock,
// so an output needs no lock of its own and must not log itself.
class LogOutput {
public:
    virtual ~LogOutput() = default;

    // One finished line, its line end included.
    virtual void Output(std::wstring_view line) = 0;
};

} // namespace Engine
