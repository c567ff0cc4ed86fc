#pragma once

#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/sound/LinearMultiInterpolation.h"

namespace Engine {

class ISound;

// A named number with one value for the whole sound system, which can move to a new value over
// time. The back-end advances it every update step and recomputes the cues its mixers affect.
class IGlobalSoundVariable : public NamedObject {
public:
    using Path = LinearMultiInterpolation<float, float>;

    // Named "GlobalVar" until loaded; value 0.
    explicit IGlobalSoundVariable(ISound& owner);

    // The name, then "VAR_VALUE" given at once when present.
    bool Load(const XML::Node& node) override;
    // Told the value after every change. Answers true.
    virtual bool OnValue(float value);

    // Holds the value for `delay` seconds, then moves linearly to the new value in 1 / |speed|
    // seconds, as the update steps advance it; with speed and delay 0 the value changes at
    // once. A change of the value now recomputes the affected cues.
    void SetValue(float value, float speed, float delay);
    float GetValue() const;

    Path& GetPath() { return m_path; }
    ISound& GetOwner() const { return m_owner; }

private:
    Path m_path;
    ISound& m_owner;
};

} // namespace Engine
