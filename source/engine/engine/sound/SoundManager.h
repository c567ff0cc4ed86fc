#pragma once

#include <memory>
#include <mutex>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/Object.h"
#include "engine/engine/sound/SoundBaseParams.h"

namespace Engine {

class ISound;

// Holds the installed sound back-end, the sound settings and the tree of sound parameters.
// When the installed back-end cannot start, the null back-end stands in for it until the
// back-end is uninstalled or another one installed.
class SoundManager : public Object {
public:
    SoundManager();
    ~SoundManager() override;
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // Reads the sound settings of a "SOUND" node. Always true.
    bool Load(const XML::Node& node) override;
    // Writes the sound settings into a "SOUND" node.
    void Save(XML::Node& node) const override;

    // Starts the installed back-end and keeps the result; when it fails, the null back-end
    // takes its place and the game runs silent. Throws Engine::error "No Sound Plugin attached!"
    // when none is installed.
    bool Init();
    bool IsInitialised() const;

    // The installed back-end, or the null one standing in for it. Throws Engine::error
    // "No Sound assigned" when none is installed.
    ISound* GetSound() const;

    // Replaces whatever back-end was installed.
    void InstallSound(const std::shared_ptr<ISound>& sound);
    // Removes the back-end only when it is the installed one, so that dropping an old
    // registration cannot remove its successor; another one is logged as a warning.
    void UninstallSound(const std::shared_ptr<ISound>& sound);

    SoundBaseParams& GetBaseParams() { return m_baseParams; }
    // Filled from the sound parameter file ("sounds.tload") at start-up.
    XML::Node& GetSoundParams() { return m_soundParams; }

private:
    SoundBaseParams m_baseParams;
    XML::Node m_soundParams;
    mutable std::mutex m_lock;
    std::shared_ptr<ISound> m_sound;
    std::shared_ptr<ISound> m_standIn; // the null back-end while m_sound failed to start
    bool m_initialised = false;
};

} // namespace Engine
