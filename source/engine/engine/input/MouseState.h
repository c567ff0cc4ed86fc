#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/Object.h"
#include "engine/engine/input/AxisPair.h"
#include "engine/engine/input/MouseButton.h"

namespace Engine {

using MouseButtonList = std::span<const MouseButton::Enumeration>;

// What a mouse plug-in knows about the pointer and the buttons of one bank, to be asked at any
// time. The plug-in writes it while it processes an event, on the thread that pumps the window
// or in the input step; the input controls read it from the input step, so every field is
// atomic.
//
// Positions: client pixels of the window; render pixels, the engine's unit for the pointer; and
// the client position relative to the client size. A pass is one run of the plug-in over its
// events: the last deltas are those of the last event, the pass sums those of the pass.
class MouseState : public Object {
public:
    // The change of x, y and the wheel.
    struct Deltas {
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t wheel = 0;

        friend bool operator==(const Deltas&, const Deltas&) = default;
    };

    MouseState();
    MouseState(const MouseState&) = delete;
    MouseState& operator=(const MouseState&) = delete;
    ~MouseState() override;

    // A button outside LEFT..MB_8 is never down: it reads as up.
    virtual bool IsButtonDown(MouseButton::Enumeration button) const = 0;
    virtual bool IsAnyButtonDown() const = 0;
    virtual bool IsButtonUp(MouseButton::Enumeration button) const = 0;
    virtual bool AreAllButtonsUp() const = 0;
    // Went down since the start of the current pass.
    virtual bool WentDown(MouseButton::Enumeration button) const = 0;
    virtual bool AnyWentDown() const = 0;
    // Every listed button down; with exact also no other button down.
    virtual bool AreButtonsDown(MouseButtonList buttons, const bool& exact) const = 0;
    // As AreButtonsDown, and at least one listed button went down.
    virtual bool AreButtonsDownOneWentDown(MouseButtonList buttons, const bool& exact) const = 0;
    // No listed button down; with exact also as many buttons up as listed.
    virtual bool AreButtonsUp(MouseButtonList buttons, const bool& exact) const = 0;
    // Outputs, seeded by the caller: smallest signed, largest signed, smallest magnitude, largest
    // magnitude, position. True when a pair matched the pass sums (ComputeAxisValues).
    virtual bool GetAxisValues(AxisList axes, float* smallest, float* largest, float* smallestMagnitude,
                               float* largestMagnitude, float* position) const = 0;
    // True when a pair matches the last deltas (ComputeAxisMoving).
    virtual bool IsAxisMoving(AxisList axes) const = 0;

    cml::vector2i GetClientPosition() const;
    void SetClientPosition(const cml::vector2i& position);
    cml::vector2i GetRenderPosition() const;
    void SetRenderPosition(const cml::vector2i& position);
    cml::vector2f GetRelativePosition() const;
    void SetRelativePosition(const cml::vector2f& position);

    Deltas GetLastDeltas() const;
    void SetLastDeltas(const Deltas& deltas);
    Deltas GetPassSums() const;
    // Sets the last deltas and adds them to the pass sums.
    void AddDeltas(const Deltas& deltas);
    // Last deltas and pass sums back to 0, as at the start of a pass.
    void ClearDeltas();

protected:
    // The axis algorithms on this state's fields, for the implementations of GetAxisValues and
    // IsAxisMoving. Only X, Y and WHEEL are read; other axes are skipped.
    bool ComputeAxisValues(AxisList axes, float* smallest, float* largest, float* smallestMagnitude,
                           float* largestMagnitude, float* position) const;
    bool ComputeAxisMoving(AxisList axes) const;

private:
    std::atomic<std::int32_t> m_clientX{0};
    std::atomic<std::int32_t> m_clientY{0};
    std::atomic<std::int32_t> m_renderX{0};
    std::atomic<std::int32_t> m_renderY{0};
    std::atomic<float> m_relativeX{0.0f};
    std::atomic<float> m_relativeY{0.0f};
    std::atomic<std::int32_t> m_lastDeltaX{0};
    std::atomic<std::int32_t> m_lastDeltaY{0};
    std::atomic<std::int32_t> m_lastDeltaWheel{0};
    std::atomic<std::int32_t> m_passSumX{0};
    std::atomic<std::int32_t> m_passSumY{0};
    std::atomic<std::int32_t> m_passSumWheel{0};
};

} // namespace Engine
