/*
 * Gives a sound variable a separate value on each cue by binding a cue, reading or storing through
 * it, and unbinding it again. The binding is a single field of the variable, so the owner's lock
 * is held over the whole sequence. A successful store is then reported to the owner, which
 * recomputes the mix of that cue.
 */
#include "engine/engine/sound/ICueSoundVariable.h"

#include <mutex>
#include <optional>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/sound/ISound.h"
#include "engine/engine/sound/ISoundCue.h"

namespace Engine {

ICueSoundVariable::ICueSoundVariable(ISound& owner)
    : NamedObject(L"CueVar")
    , m_owner(owner)
{
}

bool ICueSoundVariable::Load(const XML::Node& node)
{
    Object::Load(node);
    float value = 0.0f;
    if (node.GetAttribute(value, L"VAR_VALUE")) {
        m_defaultValue = value;
        // The default kind has no cue bound here, so its StoreValue answers false and the owner
        // isn't told. INIT_VALUE is read last so that it wins: 0.5 here and 0.8 there leave 0.8.
        if (StoreValue(value))
            m_owner.OnVariableChanged(GetName());
    }
    node.GetAttribute(m_defaultValue, L"INIT_VALUE");
    return true;
}

float ICueSoundVariable::GetBoundValue() const
{
    return m_defaultValue;
}

bool ICueSoundVariable::SetValueForCue(float value, ISoundCue* cue)
{
    const std::lock_guard guard(m_owner.GetLock());
    BindCue(cue);
    const bool stored = StoreValue(value);
    // Unbound before the owner is told, so the recomputation starts with no cue left bound and may
    // bind one itself.
    UnbindCue();
    if (stored)
        m_owner.OnCueVariableChanged(GetName(), cue);
    return stored;
}

float ICueSoundVariable::GetValueForCue(ISoundCue* cue)
{
    const std::lock_guard guard(m_owner.GetLock());
    BindCue(cue);
    const float value = GetBoundValue();
    UnbindCue();
    return value;
}

bool ICueSoundVariable::SetValueForCue(float value, const std::shared_ptr<ISoundCue>& cue)
{
    const std::lock_guard guard(m_owner.GetLock());
    BindCue(cue);
    const bool stored = StoreValue(value);
    UnbindCue();
    // A refused store leaves the mix as it is. This overload hands over the shared pointer, which
    // spares the owner the search that a raw pointer needs.
    if (stored)
        m_owner.OnCueVariableChanged(GetName(), cue);
    return stored;
}

float ICueSoundVariable::GetValueForCue(const std::shared_ptr<ISoundCue>& cue)
{
    const std::lock_guard guard(m_owner.GetLock());
    BindCue(cue);
    const float value = GetBoundValue();
    UnbindCue();
    return value;
}

bool ICueSoundVariable::StoreValue(float)
{
    return true;
}

ICueSoundVariableDefault::ICueSoundVariableDefault(ISound& owner)
    : ICueSoundVariable(owner)
{
}

void ICueSoundVariableDefault::BindCue(ISoundCue* cue)
{
    m_boundCue = cue;
}

void ICueSoundVariableDefault::BindCue(const std::shared_ptr<ISoundCue>& cue)
{
    // Only the address is kept; the caller's shared pointer keeps the cue alive until UnbindCue.
    m_boundCue = cue.get();
}

float ICueSoundVariableDefault::GetBoundValue() const
{
    if (m_boundCue == nullptr)
        return m_defaultValue;
    return m_boundCue->GetVariableValue(GetID()).value_or(m_defaultValue);
}

void ICueSoundVariableDefault::UnbindCue()
{
    m_boundCue = nullptr;
}

bool ICueSoundVariableDefault::StoreValue(float value)
{
    // False here makes SetValueForCue skip the recomputation.
    return m_boundCue != nullptr && m_boundCue->StoreVariable(value, *this);
}

} // namespace Engine
