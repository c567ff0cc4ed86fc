#pragma once

#include "engine/engine/sound/ISound.h"

namespace NullS {

// The back-end that plays nothing: stands in when the installed back-end cannot start, so the
// game runs silent.
class NullSound final : public Engine::ISound {
public:
    NullSound();

    bool Init() override { return true; }
    void SetFocus(const bool&) override {}
};

} // namespace NullS
