/*
 * Moves a control point by the forces gathered on its mass during one step. IntegrateForce turns
 * force into acceleration, then velocity, then position, limiting the first two and damping the
 * velocity before it is used. It divides by nothing but relies on inverseMass, so a mass must be
 * changed through SetMass to keep both fields in step.
 */
#include "engine/engine/rendering/FFD_PointMass.h"

#include <algorithm>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/rendering/FFD.h"

namespace Engine {
namespace {

bool ReportsCapWarning()
{
    return Log::IsReported(LogSeverity::WARN, LogLevel::L1) && Log::IsConsoleEnabled(L"GUI");
}

} // namespace

void FFD_PointMass::SetMass(float newMass)
{
    mass = newMass;
    inverseMass = newMass == 0.0f ? 0.0f : 1.0f / newMass;
}

void FFD_PointMass::IntegrateForce(const double& step, const float& accelerationCap, const float& velocityCap,
                                   const float& damping)
{
    // A pinned mass ignores its forces, but they must still be cleared or they would pile up until
    // it gets a mass again.
    if (inverseMass == 0.0f) {
        controlPoint->current = controlPoint->rest;
        force.zero();
        return;
    }
    const FFD::GlobalParams& global = FFD::GetGlobalParams();

    cml::vector2f acceleration = force * inverseMass;
    const float accelerationLimit = std::min(accelerationCap, global.maxAcceleration.load());
    const float accelerationLength = acceleration.length();
    // Scales the length and keeps the direction: (300, 400) has length 500 and becomes (60, 80)
    // under a limit of 100.
    if (accelerationLength > accelerationLimit) {
        acceleration = acceleration / accelerationLength * accelerationLimit;
        if (ReportsCapWarning())
            Log(LogSeverity::WARN, LogLevel::L1).Get(nullptr)
                << "Engine::FFD_PointMass::IntegrateForce" << " Acceleration " << accelerationLength
                << L"px/s\u00b2 out of Bounds! -> clamping to " << accelerationLimit << L" px / s\u00b2 ";
    }

    const float singleStep = static_cast<float>(step);
    velocity += acceleration * singleStep;
    const float velocityLimit = std::min(velocityCap, global.maxVelocity.load());
    const float velocityLength = velocity.length();
    if (velocityLength > velocityLimit) {
        velocity = velocity / velocityLength * velocityLimit;
        if (ReportsCapWarning())
            Log(LogSeverity::WARN, LogLevel::L1).Get(nullptr)
                << "Engine::FFD_PointMass::IntegrateForce" << " Velocity " << velocityLength
                << "px/s out of Bounds! -> clamping to " << velocityLimit << " px / s ";
    }

    const float usedDamping = damping >= 0.0f ? damping : global.damping.load();
    // With a step of 0.02, damping 5 keeps 0.9 of the velocity. Damping 60 would give -0.2; the
    // clamp makes that 0, so strong damping stops the mass instead of reversing it.
    const float keep = std::clamp(1.0f - singleStep * usedDamping, 0.0f, 1.0f);
    velocity *= keep;

    controlPoint->current += velocity * singleStep;
    force.zero();
}

} // namespace Engine
