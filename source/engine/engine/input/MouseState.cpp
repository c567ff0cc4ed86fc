#include "engine/engine/input/MouseState.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Engine {
namespace {

// The value of an axis the mouse has; nothing for the others.
std::optional<std::int32_t> AxisValue(AxisName::Enumeration axis, const MouseState::Deltas& deltas)
{
    switch (axis) {
    case AxisName::X:
        return deltas.x;
    case AxisName::Y:
        return deltas.y;
    case AxisName::WHEEL:
        return deltas.wheel;
    default:
        return std::nullopt;
    }
}

} // namespace

MouseState::MouseState() = default;

MouseState::~MouseState() = default;

cml::vector2i MouseState::GetClientPosition() const
{
    return cml::vector2i(m_clientX.load(), m_clientY.load());
}

void MouseState::SetClientPosition(const cml::vector2i& position)
{
    m_clientX.store(position[0]);
    m_clientY.store(position[1]);
}

cml::vector2i MouseState::GetRenderPosition() const
{
    return cml::vector2i(m_renderX.load(), m_renderY.load());
}

void MouseState::SetRenderPosition(const cml::vector2i& position)
{
    m_renderX.store(position[0]);
    m_renderY.store(position[1]);
}

cml::vector2f MouseState::GetRelativePosition() const
{
    return cml::vector2f(m_relativeX.load(), m_relativeY.load());
}

void MouseState::SetRelativePosition(const cml::vector2f& position)
{
    m_relativeX.store(position[0]);
    m_relativeY.store(position[1]);
}

MouseState::Deltas MouseState::GetLastDeltas() const
{
    return Deltas{m_lastDeltaX.load(), m_lastDeltaY.load(), m_lastDeltaWheel.load()};
}

void MouseState::SetLastDeltas(const Deltas& deltas)
{
    m_lastDeltaX.store(deltas.x);
    m_lastDeltaY.store(deltas.y);
    m_lastDeltaWheel.store(deltas.wheel);
}

MouseState::Deltas MouseState::GetPassSums() const
{
    return Deltas{m_passSumX.load(), m_passSumY.load(), m_passSumWheel.load()};
}

void MouseState::AddDeltas(const Deltas& deltas)
{
    SetLastDeltas(deltas);
    m_passSumX.fetch_add(deltas.x);
    m_passSumY.fetch_add(deltas.y);
    m_passSumWheel.fetch_add(deltas.wheel);
}

void MouseState::ClearDeltas()
{
    SetLastDeltas(Deltas{});
    m_passSumX.store(0);
    m_passSumY.store(0);
    m_passSumWheel.store(0);
}

bool MouseState::ComputeAxisValues(AxisList axes, float* smallest, float* largest, float* smallestMagnitude,
                                   float* largestMagnitude, float* position) const
{
    const Deltas sums = GetPassSums();
    const cml::vector2i render = GetRenderPosition();
    bool matched = false;
    for (const AxisPair& pair : axes) {
        const std::optional<std::int32_t> sum = AxisValue(pair.axis, sums);
        if (!sum || !pair.Matches(*sum))
            continue;
        float value = static_cast<float>(*sum);
        // The wheel has no position of its own: it reports 0.
        float at = pair.axis == AxisName::X ? static_cast<float>(render[0])
                   : pair.axis == AxisName::Y ? static_cast<float>(render[1])
                                              : 0.0f;
        if (pair.IsReversed()) {
            value = -value;
            at = -at;
        }
        if (std::fabs(value) <= std::fabs(*smallest))
            *smallest = value;
        if (std::fabs(*largest) <= std::fabs(value))
            *largest = value;
        *smallestMagnitude = std::min(*smallestMagnitude, std::fabs(value));
        *largestMagnitude = std::max(*largestMagnitude, std::fabs(value));
        *position = at;
        matched = true;
    }
    return matched;
}

bool MouseState::ComputeAxisMoving(AxisList axes) const
{
    const Deltas deltas = GetLastDeltas();
    return std::any_of(axes.begin(), axes.end(), [&](const AxisPair& pair) {
        const std::optional<std::int32_t> delta = AxisValue(pair.axis, deltas);
        return delta && pair.Matches(*delta);
    });
}

} // namespace Engine
