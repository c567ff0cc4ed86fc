#include "engine/engine/sound/SoundManager.h"

#include <utility>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/sound/ISound.h"
#include "engine/engine/sound/NULLSound.h"

namespace Engine {

namespace {
constinit LogSource s_log(L"SoundManager", L"SOUND");
}

SoundManager::SoundManager()
    : NamedObject(L"SOUNDMANAGER")
{
    InstallSound(std::make_shared<NullS::NULLSound>(&m_baseParams));
    m_nullSoundInstalled = true;
}

SoundManager::~SoundManager()
{
    // A back-end may outlive the manager (its registration holds it too): it lets go of the
    // parameters before they end.
    for (const std::shared_ptr<ISound>& sound : {m_standIn, m_sound}) {
        if (sound)
            sound->ReleaseParams();
    }
    m_standIn.reset();
    m_sound.reset();
}

bool SoundManager::Load(const XML::Node& node)
{
    std::lock_guard guard(m_lock);
    m_baseParams.Load(node);
    return true;
}

void SoundManager::Save(XML::Node& node) const
{
    std::lock_guard guard(m_lock);
    m_baseParams.Save(node);
}

bool SoundManager::Init()
{
    std::shared_ptr<ISound> sound;
    {
        std::lock_guard guard(m_lock);
        sound = m_sound;
    }
    if (!sound)
        throw error(L"No Sound Plugin attached!");

    std::shared_ptr<ISound> standIn;
    bool started = sound->Init();
    if (!started) {
        standIn = std::make_shared<NullS::NULLSound>(&m_baseParams);
        started = standIn->Init();
        if (s_log.IsEnabled(LogSeverity::WARN, LogLevel::L0))
            Log(s_log, LogSeverity::WARN, LogLevel::L0).Get()
                << "Engine::SoundManager::Init" << " " << sound->GetName() << " failed to start; "
                << standIn->GetName() << " stands in, the game runs silent";
    }

    std::lock_guard guard(m_lock);
    if (m_sound == sound)
        m_standIn = std::move(standIn);
    m_initialised = started;
    return started;
}

void SoundManager::PrepareInit()
{
    std::shared_ptr<ISound> sound;
    {
        std::lock_guard guard(m_lock);
        sound = m_sound;
    }
    if (sound)
        sound->PrepareInit();
}

bool SoundManager::IsInitialised() const
{
    std::lock_guard guard(m_lock);
    return m_initialised;
}

ISound* SoundManager::GetSound() const
{
    std::lock_guard guard(m_lock);
    if (!m_sound)
        throw error(L"No Sound assigned");
    return m_standIn ? m_standIn.get() : m_sound.get();
}

bool SoundManager::InstallSound(const std::shared_ptr<ISound>& sound)
{
    if (!sound)
        return false;
    std::shared_ptr<ISound> previous, previousStandIn;
    {
        std::lock_guard guard(m_lock);
        if (m_sound && !m_nullSoundInstalled)
            return false;
        previous = std::exchange(m_sound, sound);
        previousStandIn = std::exchange(m_standIn, nullptr);
        m_nullSoundInstalled = false;
        m_initialised = false;
    }
    if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L1))
        Log(s_log, LogSeverity::INFO, LogLevel::L1).Get()
            << "Engine::SoundManager::InstallSound" << " " << sound->GetName() << " installed!";
    return true;
}

bool SoundManager::UninstallSound(const std::shared_ptr<ISound>& sound)
{
    std::shared_ptr<ISound> removed, removedStandIn;
    {
        std::lock_guard guard(m_lock);
        if (!sound || sound != m_sound)
            return false;
        removed = std::exchange(m_sound, nullptr);
        removedStandIn = std::exchange(m_standIn, nullptr);
        m_nullSoundInstalled = false;
        m_initialised = false;
    }
    // The registration that uninstalls it may keep it past the manager's end.
    removed->ReleaseParams();
    if (removedStandIn)
        removedStandIn->ReleaseParams();
    if (s_log.IsEnabled(LogSeverity::WARN, LogLevel::L0))
        Log(s_log, LogSeverity::WARN, LogLevel::L0).Get()
            << "Engine::SoundManager::UninstallSound" << " " << removed->GetName()
            << " uninstalled! -> No Sound assigned";
    return true;
}

bool SoundManager::IsNullSoundInstalled() const
{
    std::lock_guard guard(m_lock);
    return m_nullSoundInstalled;
}

} // namespace Engine
