#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/foundation/Utf16.h"
#include "engine/plugins/openal/CWaves.h"
#include "engine/plugins/openal/WaveParams.h"

namespace Engine {
class FileBuffer;
class ISoundCue;
class ISoundCuePrefab;
class IWave;
} // namespace Engine

namespace OpenAL {

class OALSound;
class OALSoundCue;
class OALWave;

// A named set of sounds from one "WAVE_BANK" node of the sound list: WAV files decoded once
// into PCM, MP3 files read whole for streaming while a play of them lasts (read again by a play
// that finds none running), volume and pitch settings per wave name, and cue
// templates. Every play makes a new wave or cue; the bank keeps the active ones, updates them
// every step and drops those that stopped.
class OALWavebank : public Engine::NamedObject {
public:
    using WaveList = std::vector<std::shared_ptr<Engine::IWave>>;
    using CueList = std::vector<std::shared_ptr<OALSoundCue>>;

    // Named after its id until it reads "NAME".
    explicit OALWavebank(OALSound& sound);
    ~OALWavebank() override;
    OALWavebank(const OALWavebank&) = delete;
    OALWavebank& operator=(const OALWavebank&) = delete;

    // Reads "NAME", "AUTO_CREATE_CUES" with "DEFAULT_CUE", the "WAVE_ENTRY",
    // "STREAM_WAVE_ENTRY" and "CUE_ENTRY" children. An entry whose file is missing or unusable
    // is skipped. Always true.
    bool LoadBank(const Engine::XML::Node& node);

    // A new wave of that name (a loaded WAV before a stream of the same name), started with the
    // delay unless it is negative. False when the bank has no such wave or it cannot be made.
    bool PlayWave(const std::wstring& name, const float& delay, std::weak_ptr<Engine::IWave>& wave);
    // A new cue from the template of that name, named so, mixed, then started with the delay
    // unless it is negative. False when the bank has no such template.
    bool PlayCue(const std::wstring& name, const float& delay, std::weak_ptr<Engine::ISoundCue>& cue);
    // Polls the active waves, moves cues on whose wave ended, and drops what stopped.
    void Update();

    // The active waves and cues, in the order they were started.
    WaveList GetActiveWaves() const;
    CueList GetActiveCues() const;
    bool HasCue(const std::wstring& name) const;
    bool HasWave(const std::wstring& name) const;

    OALSound& GetSound() const { return m_sound; }
    const CWaves& GetWaves() const { return m_waves; }

private:
    template <class T>
    using NameMap = std::map<std::wstring, T, Engine::Utf16Less>;

    // An MP3 entry: what names its file, and its bytes padded for the decoder while plays hold
    // them.
    struct Stream {
        std::shared_ptr<const Engine::XML::Node> entry;
        std::weak_ptr<const Engine::FileBuffer> bytes;
    };

    // One "WAVE_ENTRY" or "STREAM_WAVE_ENTRY": its file is read whole; a missing, unreadable or
    // rejected file skips the entry.
    void ReadEntry(const Engine::XML::Node& entry, bool streamed, const Engine::ISoundCuePrefab* defaultCue);
    // The stream's file padded for the decoder: the bytes a running play holds, else read again;
    // null when the file can no longer be read.
    std::shared_ptr<const Engine::FileBuffer> StreamBytes(Stream& stream);

    // Every one an OALWave or an OALStreamWave.
    std::vector<std::shared_ptr<OALWave>> m_activeWaves;
    CueList m_activeCues;
    NameMap<std::shared_ptr<Engine::ISoundCuePrefab>> m_cuePrefabs;
    OALSound& m_sound;
    bool m_autoCreateCues = false;
    // Guards the two active lists: plays append from any thread while the update runs.
    mutable std::mutex m_lock;
    CWaves m_waves;
    NameMap<std::int32_t> m_waveSlots;
    // The music pieces are megabytes each, and one or two play at a time: a piece's bytes are
    // held by its plays only, and plays at once share them.
    NameMap<Stream> m_streams;
    // Guards the streams' bytes: plays come from any thread.
    std::mutex m_streamLock;
    NameMap<WaveParams> m_waveParams;
    // Scratch lists of the update, kept so that a step allocates nothing.
    std::vector<std::shared_ptr<OALWave>> m_updateWaves;
    CueList m_updateCues;
};

} // namespace OpenAL
