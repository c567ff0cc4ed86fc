#pragma once

namespace OpenAL {

// A bank's volume and pitch settings of one wave name; the waves turn them into gain and pitch.
struct WaveParams {
    float volumeOffset = 0.0f;
    float volumeMultiplier = 1.0f;
    float pitchOffset = 0.0f;
    float pitchMultiplier = 1.0f;
};

} // namespace OpenAL
