#pragma once

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine/foundation/LinearInterpolation.h"
#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/foundation/TriState.h"

namespace Engine {
class ICueSoundVariable;
class IGlobalSoundVariable;
class ISound;
class ISoundCue;
}

namespace Misc {

// One channel of the menu music: cues that start when the channel is made and keep running,
// and a volume from 0 to 100 that fades towards 100 in the menus the channel plays in and
// towards 0 in those it is muted in. The volume reaches the cues through a per-cue sound
// variable and a global one; the cues pause while it is 0. A channel may restart its cues on
// given menu changes and set further global sound variables when given menus are entered or
// left.
//
// The keys of its "CHANNEL" node: "NAME", "CUE", "CUES", "VOLUME_CUE", "VOLUME", "PLAY_MP3",
// "PRIORITY", "PLAY_IN_MENU", "MUTE_IN_MENU" (with "ALL" and "!" + menu), "RESTART_ON_CHANGE"
// and "CHANGE_VARIABLE_ON". Missing keys keep their defaults; unknown cue and variable names
// leave empty references that every operation skips.
class MusicChannel : public Engine::NamedObject {
public:
    static constexpr float kFullVolume = 100.0f;

    struct VariableChange {
        std::wstring variable;
        float value = 0.0f;
        // Handed to the variable as its transition ("SPEED"; 0: at once).
        float speed = 0.0f;
        std::set<std::wstring> startMenus;
        std::set<std::wstring> endMenus;
        // NONE: always; TRUE: only while the channel is audible; FALSE: only while it is silent.
        Engine::TriState::Enumeration activeState = Engine::TriState::T_NONE;
    };

    // Starts the cues at once at volume 0. The sound back-end must outlive the channel.
    MusicChannel(const Engine::XML::Node& node, Engine::ISound& sound);
    // Writes volume 0 at once into the channel's variables; the cues keep running.
    ~MusicChannel() override;
    MusicChannel(const MusicChannel&) = delete;
    MusicChannel& operator=(const MusicChannel&) = delete;

    // Heads for 100 (audible) or 0. A speed above 0 fades from the current volume over 1 / speed
    // seconds of updates; otherwise the volume jumps there and is written now.
    void SetAudible(bool audible, float speed);
    // Writes the current volume into the variables for every live cue; pauses the cues when it
    // falls to 0 and resumes them when it rises above 0.
    void ApplyVolume();
    // Decides from the new menu whether the channel is heard (fading for a second), restarts
    // the cues when a rule asks for it and sets the variables whose menus match.
    void OnMenuChanged(const std::wstring& newMenu, const std::wstring& oldMenu);
    // Advances the fade; writes the volume when it changed. Called by the manager every frame.
    void Update(float elapsed);

    float GetPriority() const { return m_priority; }
    bool IsAudible() const { return m_audible; }
    bool GetPlayMp3() const { return m_playMp3; }
    float GetVolume() const { return m_fade.GetValue(); }
    const std::vector<std::wstring>& GetCueNames() const { return m_cueNames; }
    const std::vector<std::weak_ptr<Engine::ISoundCue>>& GetCues() const { return m_cues; }
    const std::vector<VariableChange>& GetVariableChanges() const { return m_variableChanges; }

private:
    enum class Decision { NONE, AUDIBLE, SILENT };

    std::weak_ptr<Engine::ISoundCue> StartCue(const std::wstring& name);
    Decision Decide(const std::wstring& menu) const;
    bool RestartRuleMatches(const std::wstring& newMenu, const std::wstring& oldMenu) const;
    void RestartCues();
    void ChangeVariables(const std::wstring& newMenu, const std::wstring& oldMenu);

    Engine::ISound& m_sound;
    bool m_playMp3 = false;
    Engine::LinearInterpolation<float, float> m_fade;
    std::vector<std::wstring> m_cueNames;
    std::vector<std::weak_ptr<Engine::ISoundCue>> m_cues;
    std::weak_ptr<Engine::ICueSoundVariable> m_volumeCueVariable;
    std::weak_ptr<Engine::IGlobalSoundVariable> m_volumeVariable;
    std::set<std::wstring> m_playIn;
    std::set<std::wstring> m_muteIn;
    // (old menu, new menu).
    std::vector<std::pair<std::wstring, std::wstring>> m_restarts;
    std::vector<VariableChange> m_variableChanges;
    float m_priority = 0.0f;
    bool m_audible = false;
    bool m_dirty = false;
    // What ApplyVolume wrote last; below 0 until the first write.
    float m_lastApplied = -100.0f;
};

} // namespace Misc
