/*
 * Turns a condition that is true or false at each evaluation into a switch that flips when the
 * condition becomes true. Load fills one combination list for each position of the switch, and
 * Evaluate tests the list of the current position. m_previousRaw carries the last result over to
 * the next evaluation, so a held combination flips once. Activate and Deactivate can force the
 * position before the base class does its part.
 */
#include "mahjongg/menus/ToggleMenuTriggerConstraint.h"

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/TriState.h"
#include "engine/engine/input/InputFrameCounter.h"
#include "mahjongg/menus/MenuManager.h"

namespace Menues {

ToggleMenuTriggerConstraint::~ToggleMenuTriggerConstraint() = default;

void ToggleMenuTriggerConstraint::CopyToggleFrom(const ToggleMenuTriggerConstraint& other)
{
    m_deactivationCombos = other.m_deactivationCombos;
    m_activationCombos = other.m_activationCombos;
    m_changeOnActivate = other.m_changeOnActivate;
    m_changeOnDeactivate = other.m_changeOnDeactivate;
    // The live position is copied along with the settings, so a clone of a switched-on trigger
    // starts switched on.
    m_previousRaw = other.m_previousRaw;
    m_toggle = other.m_toggle;
}

bool ToggleMenuTriggerConstraint::Load(const Engine::XML::Node& node)
{
    std::wstring prefab;
    if (m_manager != nullptr && node.GetAttribute(prefab, L"PREFAB")) {
        // A prefab of another trigger kind gives null here, and its toggle part is skipped.
        const auto source = std::dynamic_pointer_cast<ToggleMenuTriggerConstraint>(m_manager->GetTriggerPrefab(prefab));
        if (source)
            CopyToggleFrom(*source);
    }
    MenuTriggerConstraint::Load(node);
    std::wstring change;
    if (node.GetAttribute(change, L"CHANGE_TRIGGER_ONACTIVATE"))
        m_changeOnActivate = Engine::TriState::FromString(change);
    if (node.GetAttribute(change, L"CHANGE_TRIGGER_ONDEACTIVATE"))
        m_changeOnDeactivate = Engine::TriState::FromString(change);
    ReadCombos(node, L"INPUTCOMBO_ACTIVATION", m_activationCombos);
    ReadCombos(node, L"INPUTCOMBO_DEACTIVATION", m_deactivationCombos);
    // Must follow the base Load and both reads, as it fills only lists that are still empty;
    // combinations taken from a prefab stay. The activation list comes first, so INPUTCOMBO alone
    // can serve both directions.
    if (m_activationCombos.empty())
        m_activationCombos = m_combos;
    if (m_deactivationCombos.empty())
        m_deactivationCombos = m_activationCombos;
    return true;
}

std::shared_ptr<MenuTriggerConstraint> ToggleMenuTriggerConstraint::CloneConstraint() const
{
    auto clone = std::make_shared<ToggleMenuTriggerConstraint>(m_manager);
    SetupClone(*clone);
    clone->CopyToggleFrom(*this);
    return clone;
}

void ToggleMenuTriggerConstraint::ApplyChange(std::int32_t change)
{
    // Any other value leaves the switch as it is.
    if (change == Engine::TriState::T_TRUE)
        m_toggle = true;
    else if (change == Engine::TriState::T_FALSE)
        m_toggle = false;
}

void ToggleMenuTriggerConstraint::Activate()
{
    ApplyChange(m_changeOnActivate);
    MenuTriggerConstraint::Activate();
}

void ToggleMenuTriggerConstraint::Deactivate()
{
    ApplyChange(m_changeOnDeactivate);
    MenuTriggerConstraint::Deactivate();
}

bool ToggleMenuTriggerConstraint::Evaluate(std::wstring& id)
{
    if (!IsArmed())
        return false;
    if (Engine::InputFrameCounter.load(std::memory_order_acquire) == m_lastEvaluationFrame) {
        if (m_state)
            id = m_lastId;
        return m_state;
    }
    std::wstring working;
    const bool raw = EvaluateCondition(working, m_toggle ? m_deactivationCombos : m_activationCombos);
    // With the same combinations in both lists, results of false, true, true, false, true give
    // off, on, on, on, off.
    if (raw && !m_previousRaw)
        m_toggle = !m_toggle;
    m_previousRaw = raw;
    // While off, id and m_lastId stay untouched.
    if (m_toggle) {
        id = working;
        m_lastId = working;
    }
    return m_toggle;
}

} // namespace Menues
