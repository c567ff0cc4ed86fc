#pragma once

#include <array>

namespace Engine {

// Three floats: a place, a direction or a speed in the sound's space.
using SoundVector = std::array<float, 3>;

// Where the listener is, where it looks, which way is up and how fast it moves.
struct ListenerParams {
    SoundVector Position{0.0f, 0.0f, 0.0f};
    SoundVector Target{0.0f, 0.0f, 1.0f};
    SoundVector Up{0.0f, 1.0f, 0.0f};
    SoundVector Velocity{0.0f, 0.0f, 0.0f};

    friend bool operator==(const ListenerParams&, const ListenerParams&) = default;
};

} // namespace Engine
