/*
 * Keeps the stored player profiles, the active one and an optional temporary one, and mirrors them
 * in a file. Names pass through CleanName on their way into the store, so lookups and the file
 * agree. SetActiveProfil swaps the active profile, announces it and normally writes the file;
 * deleting, loading and the temporary profile's steps build on it. SaveNode builds the tree that
 * LoadNode reads back. While a temporary profile exists, m_previous holds the one to return to.
 */
#include "misc/ProfilManager.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/ObjectIdLess.h"
#include "engine/engine/foundation/Property.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/resources/ApplicationParams.h"
#include "engine/engine/resources/IFileSystem.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/resources/PlayerFile.h"
#include "engine/engine/resources/StorableText.h"

namespace Misc {

namespace {

using Engine::Log;
using Engine::LogLevel;
using Engine::LogSeverity;

constinit Engine::LogSource s_log(L"Profil", L"PROFIL");

const std::wstring kRootName = L"PROFILMANAGER";
const std::wstring kProfilChild = L"PROFIL";
const std::wstring kActiveChild = L"ACTIVE_PROFIL";

// "Misc::ProfilManager<class Misc::BaseProfil>::" and the method.
template <class T>
std::wstring MethodName(const wchar_t* method)
{
    return L"Misc::ProfilManager<" + Engine::ReadableTypeName<T>::Get() + L">::" + method;
}

// The player's save folder, where the engine has one; else the first writable file system.
std::shared_ptr<Engine::IFileSystem> SaveFolder()
{
    try {
        return Engine::MyEngine::Instance().GetApplicationParams()->GetSaveFolderFileSystem();
    } catch (const Engine::error&) {
        return nullptr;
    }
}

} // namespace

template <class T>
ProfilManager<T>::ProfilManager(std::int32_t maxProfiles, const std::wstring& fileName, bool saveCompressed)
    : BaseProfilManager(saveCompressed)
    , m_maxProfiles(maxProfiles)
    , m_hasFile(!fileName.empty())
    , m_fileName(fileName)
    , m_file(fileName)
{
    if (m_hasFile)
        LoadFromDisc(m_fileName);
}

template <class T>
ProfilManager<T>::~ProfilManager()
{
    // Written while the store is still filled, since SaveNode reads it; listeners of
    // ProfilesChanged then find the store empty.
    if (m_hasFile)
        SaveToDisc(m_fileName);
    Store::Clear();
    ProfilesChanged.emit();
}

template <class T>
std::wstring ProfilManager<T>::CleanName(const std::wstring& name)
{
    return Engine::XML::MakeStorableText(name, Engine::XML::StoredAs::TextValue);
}

template <class T>
bool ProfilManager<T>::AddToManager(const ItemPtr& profil)
{
    if (!profil)
        return false;
    // Both checks use the cleaned name, and the profile takes it before Store::Add, so it enters
    // the store under its final name.
    const std::wstring name = CleanName(profil->GetName());
    if (name.empty() || Store::Get(name))
        return false;
    if (name != profil->GetName() && !profil->SetName(name))
        return false;
    return Store::Add(profil);
}

// storedName comes in as the requested name and goes out as the one kept; when cleaning leaves
// nothing, the old name stays. It is compared with the request only after the store's own step,
// which receives it by reference.
template <class T>
int ProfilManager<T>::onItemRenamed(Engine::Object& item, const std::wstring& oldName, std::wstring& storedName)
{
    const std::wstring requested = storedName;
    storedName = CleanName(storedName);
    if (storedName.empty())
        storedName = oldName;
    const int result = Store::onItemRenamed(item, oldName, storedName);
    // The profile showed the requested name when it heard of it first.
    if (storedName != requested && m_active && static_cast<Engine::Object*>(m_active.get()) == &item &&
        m_active->IsActive())
        m_active->ShowName();
    return result;
}

template <class T>
bool ProfilManager<T>::AddProfil(bool activate, const ItemPtr& profil)
{
    if (!AddToManager(profil))
        return false;
    // A copy, so ProfilAdded carries the name the profile was stored under even if a listener of
    // ProfilesChanged renames it.
    const std::wstring name = profil->GetName();
    if (s_log.IsEnabled(LogSeverity::DBG, LogLevel::L1))
        Log(s_log, LogSeverity::DBG, LogLevel::L1).Get() << MethodName<T>(L"AddProfil") << " " << name;
    ProfilesChanged.emit();
    ProfilAdded.emit(name);
    if (activate)
        SetActiveProfil(profil);
    return true;
}

template <class T>
bool ProfilManager<T>::DeleteProfil(const ItemPtr& profil)
{
    if (!Store::Remove(profil))
        return false;
    if (s_log.IsEnabled(LogSeverity::DBG, LogLevel::L1))
        Log(s_log, LogSeverity::DBG, LogLevel::L1).Get() << MethodName<T>(L"DeleteProfil");
    ProfilesChanged.emit();
    // Dropping the temporary profile must not bring a deleted player back, nor may the file
    // name one as active.
    if (profil == m_previous)
        m_previous.reset();
    if (profil == m_active)
        SetActiveProfil(nullptr);
    // Needed even after SetActiveProfil(nullptr): with no temporary profile, its test compares two
    // empty pointers, finds them equal and skips the write.
    if (m_hasFile)
        SaveToDisc(m_fileName);
    return true;
}

template <class T>
void ProfilManager<T>::SetActiveProfil(const ItemPtr& profil)
{
    if (profil == m_active)
        return;
    // The copy keeps the old profile alive through Deactivate and the signal, even if m_active was
    // its last owner. By the time Activate runs, m_active is already the new profile.
    const ItemPtr old = m_active;
    if (old)
        old->Deactivate();
    m_active = profil;
    if (profil)
        profil->Activate();
    if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L1))
        Log(s_log, LogSeverity::INFO, LogLevel::L1).Get()
            << MethodName<T>(L"SetActiveProfil") << " " << (profil ? profil->GetName() : L" No Active Profil Set!");
    ActiveProfilChanged.emit(profil, old);
    // Activating the temporary profile never writes the file (nor does clearing the active
    // profile while no temporary profile exists).
    if (m_hasFile && profil != m_temporary)
        SaveToDisc(m_fileName);
}

template <class T>
void ProfilManager<T>::SetActiveProfilByName(const std::wstring& name)
{
    if (const ItemPtr profil = Store::Get(CleanName(name)))
        SetActiveProfil(profil);
}

template <class T>
bool ProfilManager<T>::SetTemporaryProfil(const ItemPtr& profil)
{
    if (!profil) {
        RemoveTemporaryProfil();
        return true;
    }
    if (m_temporary) {
        if (s_log.IsEnabled(LogSeverity::WARN, LogLevel::L1))
            Log(s_log, LogSeverity::WARN, LogLevel::L1).Get()
                << MethodName<T>(L"SetTemporaryProfil") << " Temporary Profil already set! New will be ignored!";
        return false;
    }
    m_previous = m_active;
    // Set before SetActiveProfil, which recognises the temporary profile by this member and then
    // leaves the file alone.
    m_temporary = profil;
    if (s_log.IsEnabled(LogSeverity::DBG, LogLevel::L1))
        Log(s_log, LogSeverity::DBG, LogLevel::L1).Get() << MethodName<T>(L"SetTemporaryProfil");
    SetActiveProfil(profil);
    return true;
}

template <class T>
bool ProfilManager<T>::MakeTemporaryToProfil(const std::wstring& name, bool activate)
{
    if (!m_temporary)
        return false;
    const std::wstring cleaned = CleanName(name);
    if (cleaned.empty() || Store::Get(cleaned))
        return false;
    if (s_log.IsEnabled(LogSeverity::DBG, LogLevel::L1))
        Log(s_log, LogSeverity::DBG, LogLevel::L1).Get() << MethodName<T>(L"MakeTemporaryToProfil");
    m_temporary->SetName(cleaned);
    // Both members are emptied before AddProfil, so that a save from here on names the active
    // profile instead of the remembered one.
    ItemPtr temporary = std::move(m_temporary);
    ItemPtr previous = std::move(m_previous);
    m_temporary.reset();
    m_previous.reset();
    if (!AddProfil(activate, temporary)) {
        m_temporary = std::move(temporary);
        m_previous = std::move(previous);
        return false;
    }
    if (!activate)
        SetActiveProfil(previous);
    // With activate true the profile is normally active already, and SetActiveProfil returns
    // before its write; this save then puts the newly stored profile into the file.
    if (m_hasFile)
        SaveToDisc(m_fileName);
    return true;
}

template <class T>
void ProfilManager<T>::RemoveTemporaryProfil()
{
    if (!m_temporary)
        return;
    // Cleared first, so SetActiveProfil compares against an empty m_temporary. If A was active
    // before temporary T, then T is deactivated, A is activated and the file names A.
    m_temporary.reset();
    ItemPtr previous = std::move(m_previous);
    m_previous.reset();
    if (s_log.IsEnabled(LogSeverity::DBG, LogLevel::L1))
        Log(s_log, LogSeverity::DBG, LogLevel::L1).Get() << MethodName<T>(L"RemoveTemporaryProfil");
    SetActiveProfil(previous);
}

template <class T>
std::vector<typename ProfilManager<T>::ItemPtr> ProfilManager<T>::GetProfilesSorted() const
{
    std::vector<ItemPtr> profiles = Store::GetAll();
    std::stable_sort(profiles.begin(), profiles.end(), Engine::ObjectIdLess());
    return profiles;
}

template <class T>
void ProfilManager<T>::Save()
{
    if (m_hasFile)
        SaveToDisc(m_fileName);
}

template <class T>
std::wstring ProfilManager<T>::WriteFile(const std::wstring& fileName)
{
    // SaveNode is inside the try because it emits BeforeSave and calls the profiles; an error
    // thrown there becomes the returned reason. An empty result means success.
    try {
        Engine::XML::Node root(kRootName);
        SaveNode(root);
        if (!Engine::XML::NodeFile::Save(root, fileName, IsSaveCompressed() ? 1 : 0, true, SaveFolder()))
            return L"no writable file system";
    } catch (const Engine::error& error) {
        return error.message;
    } catch (const std::exception& error) {
        return Engine::ToWideString(error.what(), 65001);
    }
    return {};
}

template <class T>
void ProfilManager<T>::SaveToDisc(const std::wstring& fileName)
{
    std::wstring failure;
    // The MayWrite check covers only the manager's own file; a different name goes straight to
    // WriteFile.
    if (fileName == m_file.GetName() && !m_file.MayWrite())
        failure = L"the file could not be read and is kept";
    else
        failure = WriteFile(fileName);
    if (!failure.empty()) {
        if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
            Log(s_log, LogSeverity::ERR, LogLevel::L0).Get()
                << MethodName<T>(L"SaveToDisc") << " " << fileName << " not saved, the file stays as it was: "
                << failure;
        return;
    }
    if (s_log.IsEnabled(LogSeverity::DBG, LogLevel::L0))
        Log(s_log, LogSeverity::DBG, LogLevel::L0).Get() << MethodName<T>(L"SaveToDisc");
}

template <class T>
void ProfilManager<T>::SaveNode(Engine::XML::Node& root)
{
    // Emitted before the profiles are read, so what listeners change in them now is still saved.
    BeforeSave.emit();
    for (const ItemPtr& profil : GetProfilesSorted())
        profil->Save(root.AddChild(Engine::XML::Node(kProfilChild)));
    // With A active before temporary T, A is written as the active name. If there is nothing to
    // remember, the node is left out.
    const ItemPtr& remembered = m_temporary ? m_previous : m_active;
    if (remembered)
        root.AddChild(Engine::XML::Node(kActiveChild)).GetProperties().emplace_back(remembered->GetName());
    root.AddChild(GetGlobalVariables());
}

template <class T>
void ProfilManager<T>::LoadFromDisc(const std::wstring& fileName)
{
    Engine::PlayerFile file(fileName);
    Engine::XML::Node root;
    file.Load(root);
    const Engine::XML::Node::ValuesFrom valuesFrom(fileName);
    LoadNode(root);
    // Only loading the manager's own file replaces m_file; reading another one does not change
    // whether its own may be written.
    if (fileName == m_file.GetName())
        m_file = std::move(file);
    if (s_log.IsEnabled(LogSeverity::DBG, LogLevel::L0))
        Log(s_log, LogSeverity::DBG, LogLevel::L0).Get() << MethodName<T>(L"LoadFromDisc");
}

// Adds to what is stored instead of replacing it. Taken names are refused, so of two new PROFIL
// nodes both named Max the first stays.
template <class T>
void ProfilManager<T>::LoadNode(const Engine::XML::Node& root)
{
    bool added = false;
    for (const Engine::XML::Node* child : root.GetChildren(kProfilChild)) {
        auto profil = std::make_shared<T>();
        profil->Load(*child);
        // AddToManager stands left of || so that it runs for each child; the other way round, the
        // first success would keep the rest from being added.
        added = AddToManager(profil) || added;
    }
    if (added)
        ProfilesChanged.emit();
    // Runs before activation, because activating a profile can write the file from what the
    // manager holds at that moment.
    LoadConfig(root);
    if (const Engine::XML::Node* active = root.GetChild(kActiveChild); active && !active->GetProperties().empty())
        SetActiveProfilByName(active->GetProperties().front().GetText());
}

template class ProfilManager<BaseProfil>;

} // namespace Misc
