/*
 * Loads a bank's waves, streams and cue prefabs from XML, makes a new wave or cue object for each
 * play and drops those that have stopped. Loading fills maps keyed by name; PlayWave and PlayCue
 * look names up there and add the new object to an active list, which keeps it alive while callers
 * get weak pointers. Update works on copies of these lists, first the waves and then the cues, and
 * removes the finished ones afterwards. One lock guards the active lists, another the shared bytes
 * of the streams.
 */
#include "engine/plugins/openal/OALWavebank.h"

#include <cstdint>
#include <limits>
#include <utility>

#include "engine/engine/resources/File.h"
#include "engine/engine/resources/FileBuffer.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/sound/ISoundCuePrefab.h"
#include "engine/plugins/openal/OALSound.h"
#include "engine/plugins/openal/OALSoundCue.h"
#include "engine/plugins/openal/OALSoundCueWaveListToPlayEntry.h"
#include "engine/plugins/openal/OALStreamWave.h"
#include "engine/plugins/openal/OALWave.h"

namespace OpenAL {

namespace {

// Drops from `active` the items of `updated` that `finished` names, keeping the rest in order.
// The update's copy is a subsequence of the active list: plays only append, and only the update
// removes.
template <class T, class Finished>
void Prune(std::vector<std::shared_ptr<T>>& active, const std::vector<std::shared_ptr<T>>& updated,
           Finished finished)
{
    // Walks both lists in step. With active A, B, C, D, updated A, B, C and B finished, the result
    // is A, C, D. D was added during the update and stays whatever its state, as it has not been
    // updated yet.
    std::size_t next = 0;
    auto keep = active.begin();
    for (auto item = active.begin(); item != active.end(); ++item) {
        const bool wasUpdated = next < updated.size() && updated[next] == *item;
        if (wasUpdated)
            ++next;
        if (wasUpdated && finished(**item))
            continue;
        if (keep != item)
            *keep = std::move(*item);
        ++keep;
    }
    active.erase(keep, active.end());
}

} // namespace

OALWavebank::OALWavebank(OALSound& sound)
    : m_sound(sound)
{
    EnsureName();
}

OALWavebank::~OALWavebank() = default;

// The order matters: the automatic cue setting and the default cue are read first because
// ReadEntry needs both for each wave.
bool OALWavebank::LoadBank(const Engine::XML::Node& node)
{
    Object::Load(node);
    node.GetAttribute(m_autoCreateCues, L"AUTO_CREATE_CUES");
    // Only the reading uses it: the automatic cues are copies.
    std::unique_ptr<Engine::ISoundCuePrefab> defaultCue;
    if (const Engine::XML::Node* cueNode = node.GetChild(L"DEFAULT_CUE"))
        defaultCue = std::make_unique<Engine::ISoundCuePrefab>(*cueNode, m_sound);

    for (const Engine::XML::Node* entry : node.GetChildren(L"WAVE_ENTRY"))
        ReadEntry(*entry, false, defaultCue.get());
    for (const Engine::XML::Node* entry : node.GetChildren(L"STREAM_WAVE_ENTRY"))
        ReadEntry(*entry, true, defaultCue.get());
    // Read after the waves, so a cue written out in the file replaces an automatic one of the same
    // name.
    for (const Engine::XML::Node* cueNode : node.GetChildren(L"CUE_ENTRY")) {
        auto prefab = std::make_shared<Engine::ISoundCuePrefab>(*cueNode, m_sound);
        // The name is copied out before the prefab is moved into the map.
        const std::wstring name = prefab->GetName();
        m_cuePrefabs[name] = std::move(prefab);
    }
    return true;
}

void OALWavebank::ReadEntry(const Engine::XML::Node& entry, bool streamed, const Engine::ISoundCuePrefab* defaultCue)
{
    std::wstring name;
    entry.GetAttribute(name, L"NAME");
    Engine::File file;
    // An entry whose file cannot be loaded is skipped and the remaining entries are still read.
    if (!file.Load(entry))
        return;
    const std::shared_ptr<Engine::FileBuffer> contents = file.TakeBuffer();
    if (!contents)
        return;

    // The name is searched in lower case, so a plain wave entry for "Song.MP3" is streamed as
    // well.
    if (streamed || Engine::ToLower(file.GetFileName()).find(L".mp3") != std::wstring::npos) {
        // Empty contents never reach a decoder.
        if (contents->GetSize() == 0)
            return;
        if (contents->GetSize() > std::numeric_limits<std::uint32_t>::max() - OALStreamWave::kDecoderGuardBytes)
            return;
        // The stream keeps a copy of the XML entry rather than the bytes just loaded; StreamBytes
        // reads the file again from it when the stream is played.
        m_streams[name] = Stream{std::make_shared<const Engine::XML::Node>(entry), {}};
    } else {
        std::int32_t slot = -1;
        if (m_waves.LoadFromBuffer(contents, slot) != CWaves::OK)
            return;
        m_waveSlots[name] = slot;
    }

    WaveParams params;
    entry.GetAttribute(params.volumeOffset, L"VOLUME_OFFSET");
    entry.GetAttribute(params.volumeMultiplier, L"VOLUME_MULTIPLIER");
    entry.GetAttribute(params.pitchOffset, L"PITCH_OFFSET");
    entry.GetAttribute(params.pitchMultiplier, L"PITCH_MULTIPLIER");
    // Reached only by entries that loaded, so a failed one leaves neither settings nor an
    // automatic cue behind. A repeated name replaces the earlier settings.
    m_waveParams[name] = params;

    if (m_autoCreateCues && defaultCue != nullptr) {
        // The entry carries this bank's own name because a cue finds the bank of each wave by
        // name.
        auto waveEntry = std::make_shared<OALSoundCueWaveListToPlayEntry>(name, GetName());
        m_cuePrefabs[name] = std::make_shared<Engine::ISoundCuePrefab>(*defaultCue, waveEntry);
    }
}

// On failure nothing is added to the active list and the caller's weak pointer is left untouched.
// A name known both as a plain wave and as a stream plays the plain one.
bool OALWavebank::PlayWave(const std::wstring& name, const float& delay, std::weak_ptr<Engine::IWave>& wave)
{
    const auto paramsFound = m_waveParams.find(name);
    const WaveParams params = paramsFound == m_waveParams.end() ? WaveParams() : paramsFound->second;
    std::shared_ptr<OALWave> made;
    if (const auto slot = m_waveSlots.find(name); slot != m_waveSlots.end()) {
        auto plain = std::make_shared<OALWave>(*this, name);
        if (!plain->Init(slot->second, m_waves, params))
            return false;
        made = std::move(plain);
    } else if (const auto stream = m_streams.find(name); stream != m_streams.end()) {
        auto streamed = std::make_shared<OALStreamWave>(*this, name);
        if (!streamed->Init(params, StreamBytes(stream->second)))
            return false;
        made = std::move(streamed);
    } else {
        return false;
    }
    {
        const std::lock_guard guard(m_lock);
        // From here the list holds the wave, so it survives the return although the caller gets
        // only a weak pointer.
        m_activeWaves.push_back(made);
    }
    wave = made;
    if (delay >= 0.0f)
        made->Play(delay);
    return true;
}

bool OALWavebank::PlayCue(const std::wstring& name, const float& delay, std::weak_ptr<Engine::ISoundCue>& cue)
{
    const auto prefab = m_cuePrefabs.find(name);
    if (prefab == m_cuePrefabs.end())
        return false;
    // The constructor already selects the first wave, which may call PlayWave on this bank and
    // take m_lock, so the cue must be made before the lock is taken below.
    auto made = std::make_shared<OALSoundCue>(m_sound, *this, prefab->second);
    made->SetName(name);
    {
        const std::lock_guard guard(m_lock);
        m_activeCues.push_back(made);
    }
    cue = made;
    m_sound.UpdateCueMixing(made);
    if (delay >= 0.0f)
        made->Play(delay);
    return true;
}

// Plays that overlap share one padded copy, held weakly here and strongly by the waves; when the
// last of them is gone the bytes are freed and the next play reads the file again. The lock is
// held during loading so that two plays starting together do not both read it. Null makes the
// wave's Init fail.
std::shared_ptr<const Engine::FileBuffer> OALWavebank::StreamBytes(Stream& stream)
{
    const std::lock_guard guard(m_streamLock);
    if (std::shared_ptr<const Engine::FileBuffer> held = stream.bytes.lock())
        return held;
    Engine::File file;
    if (!file.Load(*stream.entry))
        return nullptr;
    std::shared_ptr<Engine::FileBuffer> contents = file.TakeBuffer();
    if (!contents || contents->GetSize() == 0)
        return nullptr;
    std::shared_ptr<const Engine::FileBuffer> padded = OALStreamWave::PadForDecoder(std::move(contents));
    stream.bytes = padded;
    return padded;
}

void OALWavebank::Update()
{
    {
        const std::lock_guard guard(m_lock);
        // The waves are updated from a copy without the lock, because their signals may lead a
        // handler back into PlayWave, which takes it.
        m_updateWaves = m_activeWaves;
    }
    for (const std::shared_ptr<OALWave>& wave : m_updateWaves)
        wave->UpdateStates();
    {
        const std::lock_guard guard(m_lock);
        Prune(m_activeWaves, m_updateWaves, [](const OALWave& wave) { return wave.IsStopped(); });
    }
    // The last references of dropped waves go here, outside the lock.
    m_updateWaves.clear();

    {
        // Cues come after the waves, so a wave of this bank that ended just above is followed by
        // its cue's next one in the same update.
        const std::lock_guard guard(m_lock);
        m_updateCues = m_activeCues;
    }
    for (const std::shared_ptr<OALSoundCue>& cue : m_updateCues) {
        const std::shared_ptr<Engine::IWave>& wave = cue->GetCurrentWave();
        // A cue that is not playing, or has no current wave, is not moved on here.
        if (cue->IsPlaying() && wave && wave->IsStopped())
            cue->ContinueAfterWave();
    }
    {
        const std::lock_guard guard(m_lock);
        Prune(m_activeCues, m_updateCues, [](const OALSoundCue& cue) { return cue.IsStopped(); });
    }
    m_updateCues.clear();
}

// Returns a copy, so the caller can walk it without the lock while plays and updates change the
// active list.
OALWavebank::WaveList OALWavebank::GetActiveWaves() const
{
    const std::lock_guard guard(m_lock);
    return WaveList(m_activeWaves.begin(), m_activeWaves.end());
}

OALWavebank::CueList OALWavebank::GetActiveCues() const
{
    const std::lock_guard guard(m_lock);
    return m_activeCues;
}

// The maps are read without m_lock, here and in the play methods, so loading must be over before
// other threads use the bank.
bool OALWavebank::HasCue(const std::wstring& name) const
{
    return m_cuePrefabs.contains(name);
}

bool OALWavebank::HasWave(const std::wstring& name) const
{
    return m_waveSlots.contains(name) || m_streams.contains(name);
}

} // namespace OpenAL
