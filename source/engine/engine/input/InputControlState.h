#pragma once

#include <cstdint>
#include <string>

#include "engine/engine/input/ProcessedList.h"

namespace Engine {

class InputControl;

// What an input control knows of its input: whether it is active, how strong, where its axis
// stands, and when it last started and stopped. Times are the system tick count in
// milliseconds, frames the input frame counter.
struct InputControlState {
    explicit InputControlState(InputControl* owner, const std::wstring& ownerName)
        : owner(owner)
        , processed(ownerName)
    {
    }
    InputControlState(const InputControlState&) = delete;
    InputControlState& operator=(const InputControlState&) = delete;

    bool active = false;
    // Signed response of largest magnitude.
    float value = 0.0f;
    // Largest unsigned response.
    float strength = 0.0f;
    // Absolute axis position.
    float position = 0.0f;
    wchar_t typedCharacter = 0;
    // 255: none.
    std::int32_t keyCode = 255;
    std::uint64_t startFrame = UINT64_MAX;
    std::uint64_t stopFrame = UINT64_MAX;
    std::uint32_t startTime = 0;
    std::uint32_t previousStartTime = 0;
    std::uint32_t stopTime = 0;
    std::uint32_t previousStopTime = 0;
    // Seconds since the last start and since the last stop.
    double activeDuration = 0.0;
    double inactiveDuration = 0.0;
    InputControl* owner;
    // Emptied at every start, stop and hold step, so that each receiver can take each step of
    // the control once.
    ProcessedList processed;
};

} // namespace Engine
