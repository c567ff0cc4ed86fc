#pragma once

#include <string>

namespace Engine {
namespace XML {
class Node;
}

// One candidate wave of a cue's wave list. Back-ends make their own kinds (a bank to look in).
class ISoundCueWaveListToPlayEntry {
public:
    // The wave name from the attribute "WAVE"; empty without it.
    explicit ISoundCueWaveListToPlayEntry(const XML::Node& node);
    explicit ISoundCueWaveListToPlayEntry(std::wstring waveName);
    virtual ~ISoundCueWaveListToPlayEntry() = default;

    const std::wstring& GetWaveName() const { return m_waveName; }

private:
    std::wstring m_waveName;
};

} // namespace Engine
