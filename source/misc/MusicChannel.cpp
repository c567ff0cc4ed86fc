/*
 * Plays one channel of menu music: the cues start at construction, and what changes afterwards is
 * mostly a volume faded between 0 and 100. OnMenuChanged settles whether the channel is to be
 * heard, then restarts cues and sets further variables by that fresh state. SetAudible aims the
 * fade, Update advances it, and ApplyVolume carries the value to the sound variables and the cues'
 * pause state. Cues and volume variables are held weakly and locked at each use, so one that is
 * gone is skipped.
 */
#include "misc/MusicChannel.h"

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/sound/ICueSoundVariable.h"
#include "engine/engine/sound/IGlobalSoundVariable.h"
#include "engine/engine/sound/ISound.h"
#include "engine/engine/sound/ISoundCue.h"

namespace Misc {
namespace {

using Engine::LogLevel;
using Engine::LogSeverity;

constinit Engine::LogSource s_log(L"MusicManager", L"SOUND");

constexpr const wchar_t* kAll = L"ALL";
constexpr float kMenuFadeSpeed = 1.0f;

// The quoted texts of the first child of that name.
std::set<std::wstring> TextSet(const Engine::XML::Node& node, const std::wstring& name)
{
    std::set<std::wstring> texts;
    if (const Engine::XML::Node* child = node.GetChild(name))
        child->ForEachProperty(texts);
    return texts;
}

bool Has(const std::set<std::wstring>& set, const std::wstring& text)
{
    return set.find(text) != set.end();
}

} // namespace

MusicChannel::MusicChannel(const Engine::XML::Node& node, Engine::ISound& sound)
    : Engine::NamedObject(node)
    , m_sound(sound)
{
    m_fade.start = m_fade.end = m_fade.current = 0.0f;
    m_fade.running = true;
    m_fade.speed = 1.0f;
    SetAudible(false, 0.0f);

    std::wstring text;
    if (node.GetAttribute(text, L"CUE"))
        m_cueNames.push_back(text);
    if (const Engine::XML::Node* cues = node.GetChild(L"CUES"))
        cues->ForEachProperty(m_cueNames);

    text.clear();
    if (node.GetAttribute(text, L"VOLUME_CUE"))
        m_volumeCueVariable = m_sound.GetCueVariable(text);
    text.clear();
    if (node.GetAttribute(text, L"VOLUME"))
        m_volumeVariable = m_sound.GetGlobalVariable(text);

    // References stay index for index with the names: a name that yields no cue still takes an
    // entry, because RestartCues pairs the two lists by index.
    m_cues.reserve(m_cueNames.size());
    for (const std::wstring& name : m_cueNames)
        m_cues.push_back(StartCue(name));

    node.GetAttribute(m_playMp3, L"PLAY_MP3");
    node.GetAttribute(m_priority, L"PRIORITY");
    m_playIn = TextSet(node, L"PLAY_IN_MENU");
    m_muteIn = TextSet(node, L"MUTE_IN_MENU");
    for (const Engine::XML::Node* rule : node.GetChildren(L"RESTART_ON_CHANGE")) {
        // A side the rule leaves out matches every menu, so a rule with neither key restarts the
        // cues on each change that leaves the channel audible.
        std::wstring oldMenu = kAll;
        std::wstring newMenu = kAll;
        rule->GetAttribute(oldMenu, L"OLD_MENU");
        rule->GetAttribute(newMenu, L"NEW_MENU");
        m_restarts.emplace_back(std::move(oldMenu), std::move(newMenu));
    }
    for (const Engine::XML::Node* entry : node.GetChildren(L"CHANGE_VARIABLE_ON")) {
        VariableChange change;
        if (!entry->GetAttribute(change.variable, L"VARIABLE") || !entry->GetAttribute(change.value, L"VALUE"))
            continue;
        entry->GetAttribute(change.speed, L"SPEED");
        change.startMenus = TextSet(*entry, L"ON_START_MENU");
        change.endMenus = TextSet(*entry, L"ON_END_MENU");
        std::wstring state;
        if (entry->GetAttribute(state, L"ACTIVE_STATE"))
            change.activeState = Engine::TriState::FromString(state);
        m_variableChanges.push_back(std::move(change));
    }
    // The first call had no cues or variables to write to; this one brings volume 0 to the cues
    // just started, before the first Update.
    SetAudible(false, 0.0f);
}

MusicChannel::~MusicChannel()
{
    SetAudible(false, 0.0f);
}

std::weak_ptr<Engine::ISoundCue> MusicChannel::StartCue(const std::wstring& name)
{
    // A negative first argument makes the cue without starting it; the channel starts it.
    std::weak_ptr<Engine::ISoundCue> reference = m_sound.PlayCue(name, -1.0f, {}, 0);
    if (const std::shared_ptr<Engine::ISoundCue> cue = reference.lock())
        cue->Play(0.0f);
    return reference;
}

// The fade begins at the current volume, so one turned round midway makes no jump: a channel at 40
// on its way to 0 climbs from 40 to 100. With a speed above 0 nothing is written here; that is
// left to Update.
void MusicChannel::SetAudible(bool audible, float speed)
{
    m_audible = audible;
    m_fade.start = m_fade.current;
    m_fade.position = 0.0f;
    m_fade.end = audible ? kFullVolume : 0.0f;
    if (speed > 0.0f) {
        m_fade.speed = speed;
        return;
    }
    // The fade is put into its finished state, and the dirty mark is dropped because ApplyVolume
    // writes the value straight away.
    m_fade.position = 1.0f;
    m_fade.current = m_fade.end;
    m_fade.speed = 0.0f;
    m_dirty = false;
    ApplyVolume();
}

void MusicChannel::ApplyVolume()
{
    const float volume = m_fade.GetValue();
    const std::shared_ptr<Engine::ICueSoundVariable> cueVariable = m_volumeCueVariable.lock();
    const std::shared_ptr<Engine::IGlobalSoundVariable> variable = m_volumeVariable.lock();
    // Pausing and resuming depend on crossing 0, not on the level: 40 to 0 pauses, 0 to 5 resumes,
    // 40 to 60 does neither. Both flags need the earlier volume, so they are taken before
    // m_lastApplied is overwritten.
    const bool pause = volume <= 0.0f && m_lastApplied > 0.0f;
    const bool resume = volume > 0.0f && m_lastApplied <= 0.0f;
    for (const std::weak_ptr<Engine::ISoundCue>& reference : m_cues) {
        const std::shared_ptr<Engine::ISoundCue> cue = reference.lock();
        if (!cue)
            continue;
        if (cueVariable)
            cueVariable->SetValueForCue(volume, cue);
        if (variable)
            variable->SetValue(volume, 0.0f, 0.0f);
        if (!pause && !resume)
            continue;
        // One request: a cue that cannot follow it (a stopped one, or one whose listener undoes
        // it) must not hold up the frame.
        cue->Pause(pause);
        if ((cue->GetPaused() > 0) != pause && s_log.IsEnabled(LogSeverity::WARN, LogLevel::L0))
            Engine::Log(s_log, LogSeverity::WARN, LogLevel::L0).Get()
                << L"Misc::MusicChannel::ApplyVolume " << GetName() << L" cue " << cue->GetName()
                << (pause ? L" did not pause" : L" did not resume");
    }
    m_lastApplied = volume;
}

// The most specific entry wins: the menu's own name, then its negation, then ALL, with the play
// list ahead of the mute list at each step. If PLAY_IN_MENU holds ALL and !SHOP, SHOP gives SILENT
// and MAIN gives AUDIBLE. With !SHOP alone, MAIN gives NONE, which leaves the channel as it was.
MusicChannel::Decision MusicChannel::Decide(const std::wstring& menu) const
{
    if (Has(m_playIn, menu))
        return Decision::AUDIBLE;
    if (Has(m_muteIn, menu))
        return Decision::SILENT;
    const std::wstring negated = L"!" + menu;
    if (Has(m_playIn, negated))
        return Decision::SILENT;
    if (Has(m_muteIn, negated))
        return Decision::AUDIBLE;
    if (Has(m_playIn, kAll))
        return Decision::AUDIBLE;
    if (Has(m_muteIn, kAll))
        return Decision::SILENT;
    return Decision::NONE;
}

bool MusicChannel::RestartRuleMatches(const std::wstring& newMenu, const std::wstring& oldMenu) const
{
    for (const auto& [ruleOld, ruleNew] : m_restarts) {
        if ((ruleNew == newMenu || ruleNew == kAll) && (ruleOld == oldMenu || ruleOld == kAll))
            return true;
    }
    return false;
}

// Each cue is stopped before its reference is replaced. The volume is applied inside the loop, so
// a fresh cue has it before the next one starts.
void MusicChannel::RestartCues()
{
    for (std::size_t i = 0; i < m_cueNames.size() && i < m_cues.size(); ++i) {
        if (const std::shared_ptr<Engine::ISoundCue> cue = m_cues[i].lock())
            cue->Stop();
        m_cues[i].reset();
        m_cues[i] = StartCue(m_cueNames[i]);
        ApplyVolume();
    }
}

// ACTIVE_STATE is judged by m_audible, the state being faded to, not by the volume heard at the
// moment. Start menus are matched against the new menu, end menus against the old one.
void MusicChannel::ChangeVariables(const std::wstring& newMenu, const std::wstring& oldMenu)
{
    for (const VariableChange& change : m_variableChanges) {
        const bool considered = change.activeState == Engine::TriState::T_NONE ||
                                (change.activeState == Engine::TriState::T_TRUE && m_audible) ||
                                (change.activeState == Engine::TriState::T_FALSE && !m_audible);
        if (!considered)
            continue;
        const bool fires = Has(change.startMenus, newMenu) || Has(change.endMenus, oldMenu) ||
                           Has(change.startMenus, kAll) || Has(change.endMenus, kAll);
        if (!fires)
            continue;
        if (const std::shared_ptr<Engine::IGlobalSoundVariable> variable = m_sound.GetGlobalVariable(change.variable).lock())
            variable->SetValue(change.value, change.speed, 0.0f);
    }
}

void MusicChannel::OnMenuChanged(const std::wstring& newMenu, const std::wstring& oldMenu)
{
    // The decision comes first because the restart and the variables both look at m_audible: a
    // channel silenced by this very change does not restart its cues.
    const Decision decision = Decide(newMenu);
    if (decision != Decision::NONE)
        SetAudible(decision == Decision::AUDIBLE, kMenuFadeSpeed);
    if (m_audible && RestartRuleMatches(newMenu, oldMenu))
        RestartCues();
    ChangeVariables(newMenu, oldMenu);
}

void MusicChannel::Update(float elapsed)
{
    // The volume is written only on frames where the fade moved, so a settled channel causes no
    // writes here.
    if ((m_fade.Update(elapsed) & Engine::LinearInterpolation<float, float>::kChanged) != 0)
        m_dirty = true;
    if (!m_dirty)
        return;
    m_dirty = false;
    ApplyVolume();
}

} // namespace Misc
