#pragma once

#include <cstdint>
#include <string>

#include "engine/engine/sound/IWave.h"
#include "engine/plugins/openal/WaveParams.h"

class CWaves;

namespace OpenAL {

class OALWavebank;

// One play of a bank's WAV wave: an AL source with its own AL buffer, made when the bank plays
// the wave and deleted with the wave. Its gain is (volume offset + volume) x volume multiplier,
// its pitch (pitch + 1 + pitch offset) x pitch multiplier, with the bank's settings of the name.
class OALWave : public Engine::IWave {
public:
    // An AL name that is none.
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    OALWave(OALWavebank& bank, const std::wstring& name);
    ~OALWave() override;
    OALWave(const OALWave&) = delete;
    OALWave& operator=(const OALWave&) = delete;

    // Uploads the slot's PCM data into a new buffer on a new source. False, with nothing left
    // behind, for an empty slot, a format OpenAL lacks or an AL error.
    bool Init(std::int32_t slot, const CWaves& waves, const WaveParams& params);
    // Polls the source: a pause, a resume or the end that the device reached is reported through
    // the wave's signals. The bank calls it once per update.
    virtual void UpdateStates();

    std::uint32_t GetSource() const { return m_source; }
    const WaveParams& GetWaveParams() const { return m_params; }
    bool IsInitialised() const { return m_initialised; }

protected:
    void pauseImpl(bool pause) override;
    // False without a source, when already stopped, or when OpenAL refuses: the flags stay.
    bool stopImpl() override;
    // False without a source or when OpenAL refuses: the flags stay.
    bool playImpl() override;
    void setVolumeImpl(float volume) override;
    void setPitchImpl(float pitch) override;

    // The source's state as the device reports it, taken over into the flags; `method` names
    // the caller in an error line.
    void PollSourceState(const wchar_t* method);
    // Reports a paused or playing source; false for any other state.
    bool TakePausedOrPlaying(std::int32_t state);
    // The end: stopped, not playing, paused 1, and Stopped once.
    void MarkEnded();

    std::uint32_t m_source = kNone;
    std::uint32_t m_buffer = kNone;
    OALWavebank& m_bank;
    bool m_initialised = false;
    WaveParams m_params;
};

} // namespace OpenAL
