#pragma once

#include <string>

#include "engine/engine/sound/ISoundCueWaveListToPlayEntry.h"

namespace OpenAL {

// A candidate wave of an OpenAL cue: the wave's name and the bank it is played from. An entry
// without a bank is skipped when the cue plays.
class OALSoundCueWaveListToPlayEntry final : public Engine::ISoundCueWaveListToPlayEntry {
public:
    // "WAVE" and "WAVEBANK", each empty when absent.
    explicit OALSoundCueWaveListToPlayEntry(const Engine::XML::Node& node);
    OALSoundCueWaveListToPlayEntry(const std::wstring& waveName, const std::wstring& bankName);

    const std::wstring& GetBankName() const { return m_bankName; }

private:
    std::wstring m_bankName;
};

} // namespace OpenAL
