#pragma once

#include <string>

namespace Engine {

// The one exception type of the engine and the game. The message is written to the debug
// output as soon as the error is made, so a failure that a caller catches and swallows still
// leaves a trace.
class error {
public:
    explicit error(std::wstring message);

    std::wstring message;
};

} // namespace Engine
