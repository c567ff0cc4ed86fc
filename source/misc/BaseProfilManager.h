#pragma once

#include <memory>
#include <string>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/SigSlot.h"

namespace Misc {

class BaseProfil;

// What every profile manager offers whatever its profile type: its signals, a global data node
// "VARIABLES" for state that belongs to the installation rather than to one player, and the
// switch that writes its profile file compressed. The reader takes either form.
class BaseProfilManager {
public:
    using ProfilPtr = std::shared_ptr<BaseProfil>;

    // (new active profile, previous one); either may be empty.
    SigSlot::signal2<ProfilPtr, ProfilPtr> ActiveProfilChanged;
    // Profiles were added, deleted, loaded or cleared.
    SigSlot::signal0 ProfilesChanged;
    // The profile file is about to be built: write the current state into the active profile.
    SigSlot::signal0 BeforeSave;
    // The name of a profile just added.
    SigSlot::signal1<const std::wstring&> ProfilAdded;

    explicit BaseProfilManager(bool saveCompressed = false);
    virtual ~BaseProfilManager();
    BaseProfilManager(const BaseProfilManager&) = delete;
    BaseProfilManager& operator=(const BaseProfilManager&) = delete;

    virtual ProfilPtr GetActiveProfil() const = 0;

    // From the profile file's root: the first "VARIABLES" becomes the global data node, and an
    // attribute "SAVE_COMPRESSED" ("1" or "0") sets the compressed switch over the constructor's.
    // The file writer never writes that attribute: only a hand-edited file sets it.
    void LoadConfig(const Engine::XML::Node& root);

    Engine::XML::Node& GetGlobalVariables() { return m_globalVariables; }
    const Engine::XML::Node& GetGlobalVariables() const { return m_globalVariables; }

    bool IsSaveCompressed() const { return m_saveCompressed; }

private:
    Engine::XML::Node m_globalVariables;
    // Each manager its own: one manager's file never decides how another's is written.
    bool m_saveCompressed;
};

} // namespace Misc
