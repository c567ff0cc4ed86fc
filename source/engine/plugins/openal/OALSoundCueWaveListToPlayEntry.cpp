/*
 * Pairs a wave name, kept by the base class, with the name of the bank to play it from, taken from
 * an XML node or given directly.
 */
#include "engine/plugins/openal/OALSoundCueWaveListToPlayEntry.h"

#include "engine/engine/foundation/Node.h"

namespace OpenAL {

OALSoundCueWaveListToPlayEntry::OALSoundCueWaveListToPlayEntry(const Engine::XML::Node& node)
    : Engine::ISoundCueWaveListToPlayEntry(node)
{
    node.GetAttribute(m_bankName, L"WAVEBANK");
}

OALSoundCueWaveListToPlayEntry::OALSoundCueWaveListToPlayEntry(const std::wstring& waveName,
                                                               const std::wstring& bankName)
    : Engine::ISoundCueWaveListToPlayEntry(waveName)
    , m_bankName(bankName)
{
}

} // namespace OpenAL
