/*
 * Keeps the list of music channels and passes them menu changes and frame time. Load and
 * SetMenuManager may come in either order, since each tells the channels present the active menu,
 * with an empty old name. From then on the menu manager's signal drives onMenuChanged.
 */
#include "misc/MusicManager.h"

#include <algorithm>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/MyEngine.h"
#include "misc/BaseMenuManager.h"
#include "misc/MusicChannel.h"

namespace Misc {

MusicManager::MusicManager()
    : MusicManager(*Engine::MyEngine::Instance().GetSound())
{
}

MusicManager::MusicManager(Engine::ISound& sound)
    : m_sound(sound)
{
}

MusicManager::~MusicManager()
{
    // The channels silence their variables before the menu manager and the back-end may go.
    disconnect_all();
    m_channels.clear();
}

void MusicManager::Load(const Engine::XML::Node& root)
{
    for (const Engine::XML::Node* node : root.GetChildren(L"CHANNEL"))
        m_channels.push_back(std::make_shared<MusicChannel>(*node, m_sound));
    // Channels are told of menus in this order, so where two set the same variable, the lower
    // priority writes last. A second Load adds channels and sorts them all again.
    std::stable_sort(m_channels.begin(), m_channels.end(),
                     [](const auto& a, const auto& b) { return a->GetPriority() > b->GetPriority(); });
    const std::wstring menu = m_menuManager ? m_menuManager->GetActiveMenuName() : std::wstring(kNoMenu);
    for (const auto& channel : m_channels)
        channel->OnMenuChanged(menu, std::wstring());
}

void MusicManager::SetMenuManager(const std::shared_ptr<BaseMenuManager>& menuManager)
{
    // Leaving the old manager first keeps its menu changes from reaching the channels. With an
    // empty pointer the channels stay as they are.
    if (m_menuManager)
        m_menuManager->SignalMenuChanged.disconnect(this);
    m_menuManager = menuManager;
    if (!m_menuManager)
        return;
    m_menuManager->SignalMenuChanged.connect(this, &MusicManager::onMenuChanged, SigSlot::kDefaultPriority);
    const std::wstring menu = m_menuManager->GetActiveMenuName();
    for (const auto& channel : m_channels)
        channel->OnMenuChanged(menu, std::wstring());
}

int MusicManager::onMenuChanged(const std::wstring& newMenu, const std::wstring& oldMenu)
{
    for (const auto& channel : m_channels)
        channel->OnMenuChanged(newMenu, oldMenu);
    return 0;
}

void MusicManager::Update(float elapsed)
{
    for (const auto& channel : m_channels)
        channel->Update(elapsed);
}

} // namespace Misc
