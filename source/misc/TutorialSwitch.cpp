/*
 * Keeps the check boxes and one stored value in step. A tick enters through the inherited
 * OnCheckBoxChanged, which sets the value, and Apply carries it back to the boxes.
 */
#include "misc/TutorialSwitch.h"

#include "engine/engine/gui/GUICheckBoxButton.h"
#include "misc/OptionWindow.h"

namespace Misc {

template <class Profil>
TutorialSwitch<Profil>::TutorialSwitch(const std::wstring& variableName,
                                       const std::array<std::wstring, kBoxes>& checkBoxNames)
    : ValueManager<bool, Profil>(variableName, true)
{
    for (std::size_t i = 0; i < kBoxes; ++i) {
        // A name without a matching box leaves its slot empty, and Apply skips it like a box
        // destroyed since.
        if (const auto box = FindOptionWindow<Engine::GUICheckBoxButton>(checkBoxNames[i])) {
            m_boxes[i] = box;
            box->signalChanged.connect(this, &TutorialSwitch::OnCheckBoxChanged, SigSlot::kDefaultPriority);
        }
    }
    // During construction this runs the Apply of this class, not an override in a further
    // subclass.
    Apply();
}

template <class Profil>
void TutorialSwitch<Profil>::Apply()
{
    if (m_applying)
        return;
    m_applying = true;
    for (const auto& weak : m_boxes) {
        // Read each time: a box's answer may have set the value again.
        if (const auto box = weak.lock())
            box->SetChecked(this->GetValue());
    }
    m_applying = false;
}

template class TutorialSwitch<BaseProfil>;

} // namespace Misc
