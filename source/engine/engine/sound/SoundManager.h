#pragma once

#include <memory>
#include <mutex>

#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/sound/SoundBaseParams.h"

namespace Engine {

class ISound;

// Holds the one sound back-end and the sound part of the configuration. It starts with the
// null back-end installed, which one real back-end may replace. When the installed back-end
// cannot start, the null back-end stands in for it until it is uninstalled, and the game runs
// silent.
class SoundManager : public NamedObject {
public:
    // Named "SOUNDMANAGER"; installs the null back-end.
    SoundManager();
    ~SoundManager() override;
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // Reads the "SOUND" part of the configuration into the parameters. Always true.
    bool Load(const XML::Node& node) override;
    void Save(XML::Node& node) const override;

    // Starts the installed back-end and keeps the result; when it fails, the null back-end takes
    // its place (logged) and the start succeeds silent. Throws Engine::error "No Sound Plugin
    // attached!" when none is installed.
    bool Init();
    // The installed back-end's slow start-up work, ahead of Init and on any thread; Init runs
    // after it returned. Nothing without a back-end.
    void PrepareInit();
    bool IsInitialised() const;

    // The installed back-end, or the null one standing in for it. Throws Engine::error
    // "No Sound assigned" when none is installed.
    ISound* GetSound() const;

    // Refused (false) for an empty pointer and while a back-end other than the null one is
    // installed; otherwise the new one replaces the installed one.
    bool InstallSound(const std::shared_ptr<ISound>& sound);
    // Only the installed back-end can go (true); afterwards none is installed.
    bool UninstallSound(const std::shared_ptr<ISound>& sound);
    bool IsNullSoundInstalled() const;

    SoundBaseParams& GetBaseParams() { return m_baseParams; }
    // The description of the sound list file, filled from the sound parameter file
    // ("sounds.tload") at start-up.
    XML::Node& GetSoundParams() { return m_baseParams.GetSoundParams(); }

private:
    // Declared first so that it outlives the back-ends, which may deregister from it.
    SoundBaseParams m_baseParams;
    mutable std::mutex m_lock;
    std::shared_ptr<ISound> m_sound;
    std::shared_ptr<ISound> m_standIn; // the null back-end while m_sound failed to start
    bool m_initialised = false;
    bool m_nullSoundInstalled = false;
};

} // namespace Engine
