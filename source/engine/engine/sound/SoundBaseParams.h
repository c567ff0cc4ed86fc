#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/engine/foundation/Node.h"

namespace Engine {

class Object;

// The sound part of the configuration ("SOUND"): the description of the sound list file, the
// two volumes and the parameter objects that back-ends register, which load from the child of
// their name. The last node loaded is kept, so an object registered later still finds its
// settings.
class SoundBaseParams {
public:
    SoundBaseParams();
    virtual ~SoundBaseParams();
    SoundBaseParams(const SoundBaseParams&) = delete;
    SoundBaseParams& operator=(const SoundBaseParams&) = delete;

    // "SOUNDPARAMSFILE" (first child), "USE_3D", "SOUND_VOLUME", "MUSIC_VOLUME", then each
    // registered object from its child; missing keys keep their values.
    virtual void Load(const XML::Node& node);
    // Appends the settings to the node: "SOUNDPARAMSFILE" when the description is not empty, the
    // three attributes, a child per registered object.
    virtual void Save(XML::Node& node) const;

    // Loads the object at once from the last node when that has a child of its name.
    void RegisterParams(const std::shared_ptr<Object>& params);
    // Removes every entry of the object.
    void UnregisterParams(const Object* params);

    // The description of the sound list file, as a file is described by a node. Filled from
    // the configuration and from the sound parameter file at start-up.
    XML::Node& GetSoundParams() { return m_soundParams; }
    const XML::Node& GetSoundParams() const { return m_soundParams; }
    // Stored and saved; nothing plays in 3D yet.
    bool GetUse3D() const { return m_use3D.load(std::memory_order_relaxed); }
    float GetSoundVolume() const { return m_soundVolume.load(std::memory_order_relaxed); }
    void SetSoundVolume(float volume) { m_soundVolume.store(volume, std::memory_order_relaxed); }
    float GetMusicVolume() const { return m_musicVolume.load(std::memory_order_relaxed); }
    void SetMusicVolume(float volume) { m_musicVolume.store(volume, std::memory_order_relaxed); }

private:
    XML::Node m_soundParams;
    std::atomic<bool> m_use3D{false};
    std::atomic<float> m_soundVolume{50.0f};
    std::atomic<float> m_musicVolume{50.0f};
    std::vector<std::shared_ptr<Object>> m_registered;
    XML::Node m_lastNode;
    // The list and the last node: back-ends register from the plug-in registration.
    mutable std::recursive_mutex m_lock;
};

} // namespace Engine
