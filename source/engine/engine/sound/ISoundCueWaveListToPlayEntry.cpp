/*
 * Fills an entry's wave name either from an XML node or from a string that the caller hands over.
 */
#include "engine/engine/sound/ISoundCueWaveListToPlayEntry.h"

#include <utility>

#include "engine/engine/foundation/Node.h"

namespace Engine {

ISoundCueWaveListToPlayEntry::ISoundCueWaveListToPlayEntry(const XML::Node& node)
{
    node.GetAttribute(m_waveName, L"WAVE");
}

ISoundCueWaveListToPlayEntry::ISoundCueWaveListToPlayEntry(std::wstring waveName)
    : m_waveName(std::move(waveName))
{
}

} // namespace Engine
