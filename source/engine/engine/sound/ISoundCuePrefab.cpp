/*
 * Builds cue templates: one constructor reads the mix values, wave lists and mixer names from XML
 * and registers the template's name with its mixers, the other derives a template that uses a
 * single wave entry throughout.
 */
#include "engine/engine/sound/ISoundCuePrefab.h"

#include <utility>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/sound/ISound.h"
#include "engine/engine/sound/ISoundCueWaveListToPlayEntry.h"
#include "engine/engine/sound/ISoundMixer.h"

namespace Engine {

ISoundCuePrefab::ISoundCuePrefab() = default;

ISoundCuePrefab::ISoundCuePrefab(const XML::Node& node, ISound& sound)
    : NamedObject(std::wstring())
{
    // Has to precede the mixer loop below, which hands out GetName().
    Object::Load(node);
    node.GetAttribute(m_volumeOffset, L"VOLUME_OFFSET");
    node.GetAttribute(m_volumeMultiplier, L"VOLUME_MULTIPLIER");
    node.GetAttribute(m_pitchOffset, L"PITCH_OFFSET");
    node.GetAttribute(m_pitchMultiplier, L"PITCH_MULTIPLIER");
    node.GetAttribute(m_loop, L"LOOP");
    node.GetAttribute(m_newWaveEveryLoop, L"NEW_WAVE_EVERY_LOOP");

    for (const XML::Node* listNode : node.GetChildren(L"WAVES_TO_PLAY")) {
        WaveList& list = m_waveLists.emplace_back();
        for (const XML::Node* waveNode : listNode->GetChildren(L"WAVE")) {
            // Entries the back-end could not make are dropped, so a list holds no null pointers
            // but may end up empty; the play list passes over empty lists.
            if (Entry entry = sound.CreateWaveListEntry(*waveNode))
                list.push_back(std::move(entry));
        }
    }
    if (const XML::Node* mixers = node.GetChild(L"MIXER")) {
        for (const XML::Property& name : mixers->GetProperties())
            m_mixerNames.push_back(name.GetText());
    }
    for (const std::wstring& mixerName : m_mixerNames) {
        if (const std::shared_ptr<ISoundMixer> mixer = sound.FindMixer(mixerName))
            mixer->AddTemplate(GetName());
    }
}

// Keeps the number and sizes of the lists: two lists of 3 and 2 entries become five pointers to
// the same entry object. Mixers are not told again.
ISoundCuePrefab::ISoundCuePrefab(const ISoundCuePrefab& prefab, const Entry& entry)
    : ISoundCuePrefab(prefab)
{
    for (WaveList& list : m_waveLists) {
        for (Entry& each : list)
            each = entry;
    }
}

} // namespace Engine
