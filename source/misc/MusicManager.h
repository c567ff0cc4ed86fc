#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/SigSlot.h"

namespace Engine {
class ISound;
namespace XML {
class Node;
}
}

namespace Misc {

class BaseMenuManager;
class MusicChannel;

// The menu music: channels of cues that follow the active menu (MusicChannel). The game loads
// "music.msc" into it, hands it the menu manager once the menus exist and updates it every
// frame. Until it has a menu manager the channels see the menu "NULLMENU".
//
// Everything runs on the update path, on one thread.
class MusicManager : public SigSlot::has_slots {
public:
    // The menu its channels see while no menu manager is set.
    static constexpr const wchar_t* kNoMenu = L"NULLMENU";

    // On the engine's sound back-end (throws Engine::error as the engine does without one).
    MusicManager();
    // On that back-end, which must outlive the manager.
    explicit MusicManager(Engine::ISound& sound);
    ~MusicManager() override;
    MusicManager(const MusicManager&) = delete;
    MusicManager& operator=(const MusicManager&) = delete;

    // A channel per "CHANNEL" child of the music file's root, then every channel by priority,
    // highest first (equal ones keep their order), each told the active menu.
    void Load(const Engine::XML::Node& root);
    // Follows that manager's menu changes from now on; every channel is told its active menu.
    void SetMenuManager(const std::shared_ptr<BaseMenuManager>& menuManager);
    // Passes the change to every channel in order. Returns 0, so the emission goes on.
    int onMenuChanged(const std::wstring& newMenu, const std::wstring& oldMenu);
    // Advances every channel's fade by the elapsed seconds and writes the volumes that changed.
    void Update(float elapsed);

    const std::vector<std::shared_ptr<MusicChannel>>& GetChannels() const { return m_channels; }

private:
    Engine::ISound& m_sound;
    std::shared_ptr<BaseMenuManager> m_menuManager;
    std::vector<std::shared_ptr<MusicChannel>> m_channels;
};

} // namespace Misc
