#pragma once

#include <array>
#include <memory>
#include <string>

#include "misc/ValueManager.h"

namespace Engine {
class GUICheckBoxButton;
}

namespace Misc {

// Whether the tutorials show: three check boxes on different screens show the one value, so
// ticking any of them ticks the other two. The tutorials read the same profile variable.
// Applied at construction.
template <class Profil>
class TutorialSwitch : public ValueManager<bool, Profil> {
public:
    static constexpr std::size_t kBoxes = 3;

    // The boxes are set in the order given.
    TutorialSwitch(const std::wstring& variableName, const std::array<std::wstring, kBoxes>& checkBoxNames);

    // Every box found shows the value. The boxes' answers to it find Apply running and stop there.
    void Apply() override;

private:
    std::array<std::weak_ptr<Engine::GUICheckBoxButton>, kBoxes> m_boxes;
    bool m_applying = false;
};

extern template class TutorialSwitch<BaseProfil>;

} // namespace Misc
