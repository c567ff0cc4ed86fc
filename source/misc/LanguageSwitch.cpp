/*
 * Holds the chosen language name as an option value and passes it on to the language manager, the
 * config file and the bound choose panels. A selection in a panel sets the value by the chosen
 * window's name, and Apply then brings all three in line with it. Panels are held weakly and one
 * that has expired is skipped.
 */
#include "misc/LanguageSwitch.h"

#include <algorithm>

#include "engine/engine/foundation/error.h"
#include "engine/engine/gui/GUIChoosePanel.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/text/LanguageManager.h"
#include "misc/OptionWindow.h"

namespace Misc {
namespace {

std::wstring ActiveLanguageName()
{
    const Engine::LanguageManager* languages = FindEnginePart(&Engine::MyEngine::GetLanguageManager);
    return languages != nullptr ? languages->GetActiveLanguageName() : Engine::LanguageManager::kDefaultLanguage;
}

} // namespace

template <class Profil>
LanguageSwitch<Profil>::LanguageSwitch(const std::wstring& variableName)
    : ValueManager<std::wstring, Profil>(variableName, ActiveLanguageName())
    , m_configLanguage(this->GetValue())
{
    // m_configLanguage equals the value at this point, so this call requests the language but does
    // not save the config.
    Apply();
}

template <class Profil>
LanguageSwitch<Profil>::~LanguageSwitch()
{
    this->disconnect_all();
}

template <class Profil>
void LanguageSwitch<Profil>::BindChoosePanel(const std::wstring& windowName)
{
    const auto panel = FindOptionWindow<Engine::GUIChoosePanel>(windowName);
    if (!panel)
        return;
    // Dropping an earlier connection first keeps a panel that is bound twice from reporting each
    // selection twice.
    panel->signalSelected.disconnect(this);
    panel->signalSelected.connect(this, &LanguageSwitch::OnChoosePanelChanged, SigSlot::kDefaultPriority);
    const bool bound = std::any_of(m_panels.begin(), m_panels.end(),
                                   [&panel](const auto& held) { return held.lock() == panel; });
    if (!bound)
        m_panels.push_back(panel);
    Apply();
}

template <class Profil>
int LanguageSwitch<Profil>::OnChoosePanelChanged(Engine::GUIChoosePanel*, std::shared_ptr<Engine::GUIWindow>& chosen,
                                                 std::uint32_t)
{
    // A panel without entries chooses nothing.
    if (chosen)
        this->SetValueFromWidget(chosen->GetName());
    return 0;
}

template <class Profil>
void LanguageSwitch<Profil>::Apply()
{
    // SelectByName below can lead back here through OnChoosePanelChanged; the flag ends such a
    // nested call at once.
    if (m_applying)
        return;
    m_applying = true;
    const std::wstring name = this->GetValue();
    if (Engine::LanguageManager* languages = FindEnginePart(&Engine::MyEngine::GetLanguageManager))
        languages->RequestLanguage(name);
    // Each write forces the file to disk: the start and every panel bound would write the
    // same file again.
    if (name != m_configLanguage) {
        // m_configLanguage moves on only after a successful save, so after a false result or an
        // Engine::error the next Apply with this name tries again.
        try {
            if (Engine::MyEngine::Instance().SaveConfig())
                m_configLanguage = name;
        } catch (const Engine::error&) {
            // SaveConfig reports its own failures; an engine without one has nothing to write.
        }
    }
    for (const auto& weak : m_panels) {
        if (const auto panel = weak.lock())
            panel->SelectByName(name);
    }
    m_applying = false;
}

template class LanguageSwitch<BaseProfil>;

} // namespace Misc
