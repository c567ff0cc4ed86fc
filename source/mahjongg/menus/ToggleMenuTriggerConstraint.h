#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mahjongg/menus/MenuTriggerConstraint.h"

namespace Menues {

// A trigger that flips on each rising edge of its condition and holds between: one press of
// its combination turns it on, the next turns it off. While it is off it watches the activation
// combinations, while it is on the deactivation ones; arming and disarming may set it.
class ToggleMenuTriggerConstraint final : public MenuTriggerConstraint {
public:
    using MenuTriggerConstraint::MenuTriggerConstraint;
    ~ToggleMenuTriggerConstraint() override;

    // A toggle prefab's toggle part first, then the base keys, "CHANGE_TRIGGER_ONACTIVATE",
    // "CHANGE_TRIGGER_ONDEACTIVATE", "INPUTCOMBO_ACTIVATION" and "INPUTCOMBO_DEACTIVATION";
    // empty activation combos take "INPUTCOMBO"'s, empty deactivation combos the activation ones.
    bool Load(const Engine::XML::Node& node) override;
    std::shared_ptr<MenuTriggerConstraint> CloneConstraint() const override;
    void Activate() override;
    void Deactivate() override;
    bool Evaluate(std::wstring& id) override;

    bool GetToggleState() const { return m_toggle; }
    const std::vector<Combo>& GetActivationCombos() const { return m_activationCombos; }
    const std::vector<Combo>& GetDeactivationCombos() const { return m_deactivationCombos; }

private:
    void CopyToggleFrom(const ToggleMenuTriggerConstraint& other);
    void ApplyChange(std::int32_t change);

    std::vector<Combo> m_deactivationCombos;
    std::vector<Combo> m_activationCombos;
    std::int32_t m_changeOnActivate = 0;
    std::int32_t m_changeOnDeactivate = 0;
    bool m_previousRaw = false;
    bool m_toggle = false;
};

} // namespace Menues
