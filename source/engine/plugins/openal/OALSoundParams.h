#pragma once

#include "engine/engine/sound/ISoundParams.h"

namespace OpenAL {

// The OpenAL back-end's settings in the configuration, "OALSoundParams": it has none yet, so it
// reads and writes nothing.
class OALSoundParams final : public Engine::ISoundParams {
public:
    OALSoundParams()
        : Engine::ISoundParams(L"OALSoundParams")
    {
    }

    void Save(Engine::XML::Node&) const override {}
    bool Load(const Engine::XML::Node&) override { return true; }
};

} // namespace OpenAL
