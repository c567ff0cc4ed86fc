/*
 * Keeps one system-wide number as a path of points, so that a change can be immediate or spread
 * over time. SetValue rebuilds the path, and the sound owner's update step advances it later. Both
 * work under the owner's lock.
 */
#include "engine/engine/sound/IGlobalSoundVariable.h"

#include <cmath>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/sound/ISound.h"

namespace Engine {

IGlobalSoundVariable::IGlobalSoundVariable(ISound& owner)
    : NamedObject(L"GlobalVar")
    , m_owner(owner)
{
    m_path.AppendPoint(0.0f, 0.0f);
    m_path.AppendPoint(0.0f, 0.0f);
    m_path.SetEnabled(true);
}

bool IGlobalSoundVariable::Load(const XML::Node& node)
{
    Object::Load(node);
    float value = 0.0f;
    if (node.GetAttribute(value, L"VAR_VALUE"))
        SetValue(value, 0.0f, 0.0f);
    return true;
}

bool IGlobalSoundVariable::OnValue(float)
{
    return true;
}

float IGlobalSoundVariable::GetValue() const
{
    const std::lock_guard guard(m_owner.GetLock());
    return m_path.GetValue();
}

void IGlobalSoundVariable::SetValue(float value, float speed, float delay)
{
    const std::lock_guard guard(m_owner.GetLock());
    // Read before the points are cleared: a move interrupted halfway continues from the value
    // reached so far.
    const float old = m_path.GetValue();
    m_path.ClearPoints();
    if (speed != 0.0f || delay != 0.0f) {
        m_path.AppendPoint(old, 0.0f);
        // A negative time would fold the path back on itself.
        if (delay != 0.0f)
            m_path.AppendPoint(old, std::fabs(delay));
        // Speed 0.5 and delay 3 append the times 0, 3 and 2.
        m_path.AppendPoint(value, speed != 0.0f ? 1.0f / std::fabs(speed) : 0.0f);
        m_path.SetPosition(0.0f);
    } else {
        m_path.AppendPoint(old, 0.0f);
        m_path.AppendPoint(value, 1.0f);
        m_path.SetPosition(1.0f);
    }
    // A timed change still stands at the old value here, so the cues are left to the update steps.
    // OnValue runs either way.
    if (m_path.GetValue() != old)
        m_owner.OnVariableChanged(GetName());
    OnValue(m_path.GetValue());
}

} // namespace Engine
