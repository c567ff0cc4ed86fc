#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/BaseManagerSharedPtr.h"
#include "engine/engine/resources/PlayerFile.h"
#include "misc/BaseProfil.h"
#include "misc/BaseProfilManager.h"

namespace Misc {

// Every stored player profile by name, the active one, a temporary profile for a player being
// set up, and the profile file that holds them all.
//
// The file (read at construction, written by the destructor and after each change of the
// active or stored profiles) is a node "PROFILMANAGER": a "PROFIL" per stored profile in
// creation order, "ACTIVE_PROFIL" with the name of the profile to activate at the next start,
// and the global "VARIABLES". The temporary profile is never written.
//
// Names are kept as the node writer stores text values (Engine::XML::MakeStorableText): a name
// is cleaned when it enters the store or is changed there, an empty result is refused, and no
// two stored profiles share a cleaned name, so every profile reads back under the name it has.
// The maximum count is kept for the game's screens, not enforced here.
//
// Records go to "Logs\Profil.log" (category "PROFIL") and the main log. Main thread only.
template <class T>
class ProfilManager : public BaseProfilManager, public Engine::BaseManagerSharedPtr<T> {
public:
    using ItemPtr = std::shared_ptr<T>;

    // Reads the file when a name is given, which may already activate a profile. saveCompressed:
    // the file is written as a zlib stream (a file's "SAVE_COMPRESSED" decides over it); a file
    // in either form reads.
    ProfilManager(std::int32_t maxProfiles, const std::wstring& fileName, bool saveCompressed = false);
    // Writes the file when there is one; then empties the store and emits ProfilesChanged.
    ~ProfilManager() override;

    // The store's add: false for an empty pointer, for a name that is empty once cleaned and for
    // a cleaned name that is stored already; otherwise the profile takes the cleaned name.
    bool AddToManager(const ItemPtr& profil);
    bool Add(const ItemPtr& profil) override { return AddToManager(profil); }

    // Stores the profile (announced by ProfilesChanged, then ProfilAdded) and, when asked,
    // activates it. False, with nothing announced, when AddToManager refuses it.
    bool AddProfil(bool activate, const ItemPtr& profil);
    // False when it is not stored. Deleting the active profile leaves none active; deleting the
    // one remembered while a temporary profile is active leaves none to go back to.
    bool DeleteProfil(const ItemPtr& profil);
    // Deactivates the active profile, activates this one (may be empty) and announces both with
    // ActiveProfilChanged (new, old); then writes the file unless it activated the temporary
    // profile. Nothing happens for the profile that is active already.
    void SetActiveProfil(const ItemPtr& profil);
    // The stored profile of that name as the store keeps it (cleaned); nothing when none.
    void SetActiveProfilByName(const std::wstring& name);
    ProfilPtr GetActiveProfil() const override { return m_active; }

    // Activates a profile that is not stored, remembering the active one. Refused (false, with a
    // warning) while a temporary profile exists; an empty pointer drops the temporary profile.
    bool SetTemporaryProfil(const ItemPtr& profil);
    // Stores the temporary profile under the name (cleaned) and activates it or, when activate is
    // false, the profile remembered before it. False, with everything unchanged, without a
    // temporary profile or when the name is empty once cleaned or taken.
    bool MakeTemporaryToProfil(const std::wstring& name, bool activate);
    // Drops the temporary profile and activates the one remembered before it.
    void RemoveTemporaryProfil();
    const ItemPtr& GetTemporaryProfil() const { return m_temporary; }

    // Every stored profile in the order they were made (object id).
    std::vector<ItemPtr> GetProfilesSorted() const;

    // SaveToDisc of the file, when there is one.
    void Save();
    // A write that fails is logged as an error and leaves the file as it was; it never throws.
    // The manager's own file is not written while a damaged one it could not set aside is there.
    void SaveToDisc(const std::wstring& fileName);
    // Loads what the file holds, without following includes; a file that does not read whole
    // is set aside (Engine::PlayerFile) and the manager goes on with what could be read.
    void LoadFromDisc(const std::wstring& fileName);
    void SaveNode(Engine::XML::Node& root);
    void LoadNode(const Engine::XML::Node& root);

    std::int32_t GetMaxProfiles() const { return m_maxProfiles; }
    const std::wstring& GetFileName() const { return m_fileName; }

    // The name as the store keeps it.
    static std::wstring CleanName(const std::wstring& name);

protected:
    int onItemRenamed(Engine::Object& item, const std::wstring& oldName, std::wstring& storedName) override;

private:
    using Store = Engine::BaseManagerSharedPtr<T>;

    // Writes the file; the reason when it could not.
    std::wstring WriteFile(const std::wstring& fileName);

    std::int32_t m_maxProfiles;
    bool m_hasFile;
    std::wstring m_fileName;
    Engine::PlayerFile m_file;
    ItemPtr m_active;
    ItemPtr m_temporary;
    ItemPtr m_previous;
};

extern template class ProfilManager<BaseProfil>;

} // namespace Misc
