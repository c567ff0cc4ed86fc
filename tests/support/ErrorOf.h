#pragma once
// What an engine error a call throws says.

#include <functional>
#include <string>

#include "engine/engine/foundation/error.h"

namespace TestSupport {

// The message of the engine error the call throws; "(nothing thrown)" when it throws none.
inline std::wstring ErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const Engine::error& e) {
        return e.message;
    }
    return L"(nothing thrown)";
}

} // namespace TestSupport
