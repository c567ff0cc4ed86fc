#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mahjongg/menus/ActionChildOf.h"

namespace Menues {

// Plays the cue (or the wave) "SOUND" names; a playing sound is not stopped.
class PlaySoundActionChild final : public ActionChildOf<PlaySoundActionChild> {
public:
    using ActionChildOf::ActionChildOf;

    // "PREFAB" and the base keys, then "SOUND".
    bool Load(const Engine::XML::Node& node) override;
    // The kind's own settings of another child.
    void CopyFields(const PlaySoundActionChild& other);

    const std::wstring& GetSound() const { return m_sound; }

protected:
    void doStart() override;
    void doStop() override;

private:
    std::wstring m_sound;
};

} // namespace Menues
