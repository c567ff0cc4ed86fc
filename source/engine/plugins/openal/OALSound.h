#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/engine/foundation/Utf16.h"
#include "engine/engine/sound/ISound.h"
#include "engine/engine/sound/ListenerParams.h"

namespace Engine {
class MyEngine;
class SoundBaseParams;
} // namespace Engine

namespace OpenAL {

class OALSoundParams;
class OALWavebank;

// The OpenAL sound back-end, "OALSound": it opens the default output device, reads the sound
// list file that the sound parameters name, owns the wave banks by name and plays cues and waves
// from them, the default bank first. The sound and music volumes and the window focus reach the
// sound only through global sound variables, which drive the gains through the mixers.
//
// Every operation holds the back-end's lock (ISound::GetLock); the banks lock their own lists.
class OALSound final : public Engine::ISound {
public:
    // The OpenAL listener as last computed, sent to OpenAL by the next update that finds it
    // changed: OpenAL recomputes every playing source's gains and panning after each change.
    struct ListenerState {
        Engine::SoundVector position{0.0f, 0.0f, 0.0f};
        Engine::SoundVector at{0.0f, 0.0f, 1.0f};
        Engine::SoundVector up{0.0f, 1.0f, 0.0f};
        Engine::SoundVector velocity{0.0f, 0.0f, 0.0f};
        bool operator==(const ListenerState&) const = default;
    };

    // Opens nothing yet; registers "OALSoundParams" with the sound parameters. `engine` may be
    // null (tools and tests): the window then counts as focused.
    OALSound(Engine::MyEngine* engine, Engine::SoundBaseParams& baseParams);
    // The banks go while the context is current, then the context and the device.
    ~OALSound() override;

    // Opens the device and a context, then reads the sound list file. True also when the list
    // is missing or has no "OPENAL_PARAMS" (no banks); false when OpenAL cannot start. A second
    // call after success does nothing.
    bool Init() override;
    // Opens the device and the context ahead of Init, silently; Init then reports it.
    void PrepareInit() override;
    // Reads an "OPENAL_PARAMS" node: mixers, wave banks (the first of a name stays), the
    // default bank, variables, the three variable names and "BUFFER_N_SECONDS"; then applies the
    // volumes and the focus. False without a context.
    bool load(const Engine::XML::Node& node);

    // Sends the listener, advances the global variables and updates the banks in name order.
    void Update(const float& elapsed) override;
    // "WAVE" and "WAVEBANK".
    std::shared_ptr<Engine::ISoundCueWaveListToPlayEntry> CreateWaveListEntry(const Engine::XML::Node& node) override;
    // The listener looks from Position at Target with Up as up. A view that cannot be
    // normalised (Target at Position, Up along the view, a value that is no number) keeps the
    // last valid vectors.
    void SetListenerParams(const Engine::ListenerParams& params) override;
    // From the default bank, else from the first other bank by name that has the name. The
    // position and the option are not used.
    std::weak_ptr<Engine::ISoundCue> PlayCue(const std::wstring& name, const float& delay,
                                             const Engine::SoundVector& position, std::int32_t option) override;
    std::weak_ptr<Engine::IWave> PlayWave(const std::wstring& name, const float& delay, std::int32_t waveOption,
                                          std::int32_t option) override;
    // Also set the volume variable at once.
    void SetSoundVolume(float volume) override;
    void SetMusicVolume(float volume) override;
    // Pauses or resumes every active wave; cues follow their waves.
    void PauseAll() override;
    void ResumeAll() override;
    // The focus variable becomes 100 (focused) or 0.
    void SetFocus(const bool& focused) override;
    CueList GetAllCues() override;

    // The bank of that name, or none.
    std::shared_ptr<OALWavebank> GetWavebank(const std::wstring& name) const;
    std::shared_ptr<OALWavebank> GetDefaultWavebank() const;
    // Where every new cue stands.
    const Engine::ListenerParams& GetDefaultPlacement() const { return m_defaultPlacement; }
    ListenerState GetListenerState() const;
    const std::wstring& GetFocusVariableName() const { return m_focusVariable; }
    const std::wstring& GetSoundVolumeVariableName() const { return m_soundVolumeVariable; }
    const std::wstring& GetMusicVolumeVariableName() const { return m_musicVolumeVariable; }

    // "BUFFER_N_SECONDS" of the last list read, shared by every stream of the process.
    static float GetStreamBufferFactor();
    static void SetStreamBufferFactor(float factor);

    // Output other than the default device, chosen before Init. A loopback device
    // (ALC_SOFT_loopback) mixes 16-bit stereo at the given rate only when RenderSamples asks,
    // for tests and tools; a named device is opened by its name.
    void UseLoopbackDevice(std::int32_t frequency);
    void SelectDevice(const std::string& name);
    // Mixes interleaved stereo frames on a loopback device; false on any other device.
    bool RenderSamples(std::span<std::int16_t> frames);

protected:
    void OnParamsReleased(Engine::SoundBaseParams& params) override;

private:
    struct Device;
    using BankMap = std::map<std::wstring, std::shared_ptr<OALWavebank>, Engine::Utf16Less>;

    // Reports the outcome in the log when asked.
    bool OpenDevice(bool report);
    void SetVariableNow(const std::wstring& name, float value);

    Engine::MyEngine* m_engine;
    std::unique_ptr<Device> m_device;
    // The device was opened by PrepareInit and Init has not reported it yet.
    bool m_openedAhead = false;
    ListenerState m_listenerState;
    // What the current context's listener was last given; none for a fresh context.
    std::optional<ListenerState> m_sentListener;
    Engine::ListenerParams m_defaultPlacement;
    BankMap m_banks;
    std::shared_ptr<OALWavebank> m_defaultBank;
    std::shared_ptr<OALSoundParams> m_params;
    // Null once the parameters' owner let the back-end go.
    Engine::SoundBaseParams* m_registeredWith;
    std::wstring m_focusVariable = L"SOUND_FOCUS";
    std::wstring m_soundVolumeVariable = L"SOUND_VOLUME";
    std::wstring m_musicVolumeVariable = L"MUSIC_VOLUME";
};

} // namespace OpenAL
