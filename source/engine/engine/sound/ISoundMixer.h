#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/sound/SoundMixerControl.h"

namespace Engine {

class ISound;
class ISoundCue;

// Turns sound variables into a cue's volume and pitch: each control in order maps its variable
// through its curve and combines the result into its target; then the mixer clamps both.
class ISoundMixer : public NamedObject {
public:
    // Reads "NAME" (else the name is empty), one control per "VARIABLES" child ("CONTROLS",
    // "OPERATION", "VARIABLE" and the curve from the same node) and the limits "MIN_VOLUME",
    // "MAX_VOLUME", "MIN_PITCH", "MAX_PITCH".
    ISoundMixer(const XML::Node& node, ISound& sound);

    // A control's input is the global variable of its name, else the cue's own value of that
    // name, else the cue variable's value for the cue; a control with no input, or whose curve
    // has no points, is skipped.
    void Apply(float& volume, float& pitch, const std::shared_ptr<ISoundCue>& cue) const;

    bool HasControlOn(const std::wstring& variable) const;

    // Cue templates that name this mixer, by name: only the names are kept, since a template
    // may go before the mixer (a bank's default cue lives only while the bank reads).
    void AddTemplate(const std::wstring& prefabName);
    bool HasTemplate(const std::wstring& prefabName) const;

    const std::vector<SoundMixerControl>& GetControls() const { return m_controls; }
    float GetMinVolume() const { return m_minVolume; }
    float GetMaxVolume() const { return m_maxVolume; }
    float GetMinPitch() const { return m_minPitch; }
    float GetMaxPitch() const { return m_maxPitch; }

private:
    std::vector<SoundMixerControl> m_controls;
    std::set<std::wstring, std::less<>> m_templates;
    ISound& m_sound;
    float m_minVolume;
    float m_maxVolume;
    float m_minPitch = -1.0f;
    float m_maxPitch = 1.0f;
};

} // namespace Engine
