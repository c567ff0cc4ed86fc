#pragma once

#include <memory>
#include <string>
#include <vector>

#include "misc/ValueManager.h"

namespace Engine {
class GUIChoosePanel;
class GUIWindow;
}

namespace Misc {

// The language of the texts, picked in choose panels whose entries are named after the
// languages. The choice goes to the engine's language manager (or waits there as the pending
// language until a language of that name is loaded) and into the engine's configuration file
// at once, so it survives a restart without any profile. Applied at construction.
template <class Profil>
class LanguageSwitch : public ValueManager<std::wstring, Profil> {
public:
    // The default is the active language, or the language manager's default name.
    explicit LanguageSwitch(const std::wstring& variableName);
    ~LanguageSwitch() override;

    // A choose panel that shows and sets the language, when the window is one; binding a panel
    // again connects it once.
    void BindChoosePanel(const std::wstring& windowName);

    // Activates or requests the language, writes the configuration file when the language is
    // not the one it holds already, and selects the entry of that name in every bound panel.
    // The panels' answers find Apply running and stop there.
    void Apply() override;

    // Slot of a bound panel's signalSelected: the chosen entry's name. Returns 0.
    int OnChoosePanelChanged(Engine::GUIChoosePanel* panel, std::shared_ptr<Engine::GUIWindow>& chosen,
                             std::uint32_t index);

private:
    std::vector<std::weak_ptr<Engine::GUIChoosePanel>> m_panels;
    // The language the configuration holds: the start's, or the last one written.
    std::wstring m_configLanguage;
    bool m_applying = false;
};

extern template class LanguageSwitch<BaseProfil>;

} // namespace Misc
