#pragma once

#include <memory>

#include "engine/engine/foundation/NamedObject.h"

namespace Engine {

class ISound;
class ISoundCue;

// A named number with a value per cue and a default for cues without one. A kind binds a cue
// for the length of one call and stores the value on it.
class ICueSoundVariable : public NamedObject {
public:
    // Named "CueVar" until loaded; default 0.
    explicit ICueSoundVariable(ISound& owner);

    // The name, then "VAR_VALUE" (the default, also stored on a bound cue) and "INIT_VALUE"
    // (the default; wins over "VAR_VALUE").
    bool Load(const XML::Node& node) override;

    virtual void BindCue(ISoundCue* cue) = 0;
    virtual void BindCue(const std::shared_ptr<ISoundCue>& cue) = 0;
    // The bound cue's value, else the default. The base binds nothing and gives the default.
    virtual float GetBoundValue() const;
    virtual void UnbindCue() = 0;
    // Stores the value on the cue; when stored, that cue is recomputed if the variable's mixers
    // affect it (no other cue's mix reads this cue's value).
    virtual bool SetValueForCue(float value, ISoundCue* cue);
    virtual float GetValueForCue(ISoundCue* cue);
    virtual bool SetValueForCue(float value, const std::shared_ptr<ISoundCue>& cue);
    virtual float GetValueForCue(const std::shared_ptr<ISoundCue>& cue);
    // Stores the value on the bound cue. The base stores nothing and answers true.
    virtual bool StoreValue(float value);

    float GetDefaultValue() const { return m_defaultValue; }
    ISound& GetOwner() const { return m_owner; }

protected:
    float m_defaultValue = 0.0f;
    ISound& m_owner;
};

// The kind the sound list makes: stores values on the bound cue.
class ICueSoundVariableDefault : public ICueSoundVariable {
public:
    explicit ICueSoundVariableDefault(ISound& owner);

    void BindCue(ISoundCue* cue) override;
    void BindCue(const std::shared_ptr<ISoundCue>& cue) override;
    // The bound cue's value for this variable (by id), else the default.
    float GetBoundValue() const override;
    void UnbindCue() override;
    // False without a bound cue, and while that cue is already storing a value: the cue's
    // SetVariable may hand the value straight back here.
    bool StoreValue(float value) override;

private:
    ISoundCue* m_boundCue = nullptr;
};

} // namespace Engine
