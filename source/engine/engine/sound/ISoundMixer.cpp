/*
 * Computes a cue's volume and pitch from sound variables. Apply walks the controls in the order
 * they were loaded: InputOf finds the variable's value, the control's curve maps it, and Combine
 * merges the result into the running volume or pitch. The limits act once, after the last control.
 */
#include "engine/engine/sound/ISoundMixer.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/sound/ICueSoundVariable.h"
#include "engine/engine/sound/IGlobalSoundVariable.h"
#include "engine/engine/sound/ISound.h"
#include "engine/engine/sound/ISoundCue.h"

namespace Engine {
namespace {

float Combine(SoundControlTarget::Enumeration target, SoundControlOperation::Enumeration operation, float value,
              float x)
{
    switch (operation) {
    case SoundControlOperation::DEFAULT:
        // By default pitch adds and volume multiplies: x 0.5 turns pitch 0.2 into 0.7, but volume
        // 0.8 into 0.4.
        return target == SoundControlTarget::PITCH ? value + x : value * x;
    case SoundControlOperation::ADD:
        return value + x;
    case SoundControlOperation::MULTIPLY:
        return value * x;
    case SoundControlOperation::MINIMIZE:
        return std::min(value, x);
    case SoundControlOperation::MAXIMIZE:
        return std::max(value, x);
    case SoundControlOperation::SET:
        return x;
    }
    // Reached only by a value outside the listed operations, which leaves the target unchanged.
    return value;
}

std::optional<float> InputOf(ISound& sound, const std::wstring& variable, const std::shared_ptr<ISoundCue>& cue)
{
    // A global variable hides a cue's own value of the same name. An expired pointer locks to null
    // and the search goes on.
    if (const std::shared_ptr<IGlobalSoundVariable> global = sound.GetGlobalVariable(variable).lock())
        return global->GetValue();
    // The cue may be null; the cue variable is then asked with a null cue.
    if (cue) {
        if (const std::optional<float> own = cue->GetVariableValue(variable))
            return own;
    }
    if (const std::shared_ptr<ICueSoundVariable> cueVariable = sound.GetCueVariable(variable).lock())
        return cueVariable->GetValueForCue(cue);
    return std::nullopt;
}

} // namespace

// The volume limits start at the ends of the float range, so a node without them leaves volume
// unclamped. It has to be lowest(), because min() is the smallest positive float.
ISoundMixer::ISoundMixer(const XML::Node& node, ISound& sound)
    : NamedObject(std::wstring())
    , m_sound(sound)
    , m_minVolume(std::numeric_limits<float>::lowest())
    , m_maxVolume(std::numeric_limits<float>::max())
{
    Object::Load(node);
    for (const XML::Node* controlNode : node.GetChildren(L"VARIABLES")) {
        SoundMixerControl& control = m_controls.emplace_back();
        control.curve.Load(*controlNode);
        std::wstring text;
        if (controlNode->GetAttribute(text, L"CONTROLS"))
            control.target = SoundControlTarget::FromString(text);
        if (controlNode->GetAttribute(text, L"OPERATION"))
            control.operation = SoundControlOperation::FromString(text);
        controlNode->GetAttribute(control.variable, L"VARIABLE");
    }
    node.GetAttribute(m_minVolume, L"MIN_VOLUME");
    node.GetAttribute(m_maxVolume, L"MAX_VOLUME");
    node.GetAttribute(m_minPitch, L"MIN_PITCH");
    node.GetAttribute(m_maxPitch, L"MAX_PITCH");
}

void ISoundMixer::Apply(float& volume, float& pitch, const std::shared_ptr<ISoundCue>& cue) const
{
    for (const SoundMixerControl& control : m_controls) {
        const std::optional<float> input = InputOf(m_sound, control.variable, cue);
        if (!input)
            continue;
        const std::optional<float> x = control.curve.Evaluate(*input);
        if (!x)
            continue;
        // A reference, so each control works on what the earlier ones left and their order counts:
        // from volume 1, multiplying by 0.5 and then adding 0.2 gives 0.7, the other way round
        // 0.6.
        float& target = control.target == SoundControlTarget::PITCH ? pitch : volume;
        target = Combine(control.target, control.operation, target, *x);
    }
    // Values may pass the limits between controls. The maximum is applied last and wins if the two
    // limits cross. With the default pitch limits, 1.3 becomes 1.
    volume = std::min(m_maxVolume, std::max(volume, m_minVolume));
    pitch = std::min(m_maxPitch, std::max(pitch, m_minPitch));
}

bool ISoundMixer::HasControlOn(const std::wstring& variable) const
{
    return std::any_of(m_controls.begin(), m_controls.end(),
                       [&](const SoundMixerControl& control) { return control.variable == variable; });
}

void ISoundMixer::AddTemplate(const std::wstring& prefabName)
{
    // A set, so registering the same name twice changes nothing.
    m_templates.insert(prefabName);
}

bool ISoundMixer::HasTemplate(const std::wstring& prefabName) const
{
    return m_templates.contains(prefabName);
}

} // namespace Engine
