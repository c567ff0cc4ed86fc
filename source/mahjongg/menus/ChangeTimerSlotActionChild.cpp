/*
 * Changes the pause state and time factor of named timers for the length of a run. doStart records
 * each timer's state and posts the new one to the update loop; doStop posts either the values set
 * for the stop or the recorded ones, then forgets the record. The record is matched to the names
 * by index, so the two lists must keep the same order. Timers are looked up by name at each start
 * and stop, not held by this object.
 */
#include "mahjongg/menus/ChangeTimerSlotActionChild.h"

#include <cmath>
#include <optional>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/LoopChanges.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/Timer.h"
#include "engine/engine/foundation/TimerSlot.h"
#include "engine/engine/foundation/TriState.h"
#include "engine/engine/resources/MyEngine.h"

namespace Menues {

namespace {

using Engine::Log;
using Engine::LogLevel;
using Engine::LogSeverity;

constinit Engine::LogSource s_log(L"IMenuActionChild", L"MENU");

// A factor the timers can take: finite and not negative; anything else keeps the value.
void ReadFactor(const Engine::XML::Node& node, const wchar_t* key, double& factor)
{
    double read = factor;
    if (!node.GetAttribute(read, key))
        return;
    if (!std::isfinite(read) || read < 0.0) {
        Log(s_log, LogSeverity::WARN, LogLevel::L0).Get()
            << "Menues::ChangeTimerSlotActionChild::Load" << " " << key << " is no time factor: 1 kept";
        return;
    }
    factor = read;
}

// Without the key the value passed in comes back, so the caller's present setting stands.
std::int32_t ReadTriState(const Engine::XML::Node& node, const wchar_t* key, std::int32_t value)
{
    std::wstring text;
    return node.GetAttribute(text, key) ? Engine::TriState::FromString(text) : value;
}

std::shared_ptr<Engine::TimerSlot> FindTimer(const std::wstring& name)
{
    return Engine::MyEngine::Instance().GetUpdateTimer().FindChild(name);
}

} // namespace

bool ChangeTimerSlotActionChild::Load(const Engine::XML::Node& node)
{
    LoadBase(node);
    if (const Engine::XML::Node* slots = node.GetChild(L"TIMERSLOTS"))
        slots->ForEachProperty(m_timerSlots);
    ReadFactor(node, L"TIMEFAKTOR_START", m_factorOnStart);
    ReadFactor(node, L"TIMEFAKTOR_STOP", m_factorOnStop);
    m_pauseOnStart = ReadTriState(node, L"PAUSE_ON_START", m_pauseOnStart);
    m_pauseOnStop = ReadTriState(node, L"PAUSE_ON_STOP", m_pauseOnStop);
    m_setFactorOnStart = ReadTriState(node, L"SET_TIMEFAKTOR_ON_START", m_setFactorOnStart);
    m_setFactorOnStop = ReadTriState(node, L"SET_TIMEFAKTOR_ON_STOP", m_setFactorOnStop);
    return true;
}

void ChangeTimerSlotActionChild::CopyFields(const ChangeTimerSlotActionChild& other)
{
    m_pauseOnStart = other.m_pauseOnStart;
    m_pauseOnStop = other.m_pauseOnStop;
    m_setFactorOnStart = other.m_setFactorOnStart;
    m_setFactorOnStop = other.m_setFactorOnStop;
    m_factorOnStart = other.m_factorOnStart;
    m_factorOnStop = other.m_factorOnStop;
    m_timerSlots = other.m_timerSlots;
    // The saved states go along with the names, as an entry means something only next to the name
    // at the same index.
    m_saved = other.m_saved;
}

void ChangeTimerSlotActionChild::doStart()
{
    m_saved.clear();
    for (const std::wstring& name : m_timerSlots) {
        const std::shared_ptr<Engine::TimerSlot> timer = FindTimer(name);
        if (!timer) {
            // A placeholder for a timer that was not found keeps the later entries in line: with
            // three names and the second missing, the third is still saved at index 2.
            m_saved.push_back({false, 1.0});
            continue;
        }
        m_saved.push_back({timer->GetPaused() != 0, timer->GetTimeFactor()});
        // The posted function runs later, so it takes copies of the settings and does not reach
        // back into this object. The captured shared pointer keeps the timer alive until then.
        const std::int32_t pause = m_pauseOnStart;
        const bool setFactor = m_setFactorOnStart == Engine::TriState::T_TRUE;
        const double factor = m_factorOnStart;
        Engine::LoopChanges::Update().Post([timer, pause, setFactor, factor] {
            // T_NONE matches neither branch and leaves the pause state as it is.
            if (pause == Engine::TriState::T_TRUE)
                timer->SetPaused(-1);
            else if (pause == Engine::TriState::T_FALSE)
                timer->SetPaused(0);
            if (setFactor)
                timer->SetTimeFactor(factor);
        });
    }
}

void ChangeTimerSlotActionChild::doStop()
{
    for (std::size_t i = 0; i < m_timerSlots.size(); ++i) {
        const std::shared_ptr<Engine::TimerSlot> timer = FindTimer(m_timerSlots[i]);
        if (!timer)
            continue;
        // False when no start has filled the list since the last stop; then only values set
        // explicitly for the stop are applied.
        const bool saved = i < m_saved.size();
        std::optional<std::int32_t> paused;
        if (m_pauseOnStop == Engine::TriState::T_TRUE)
            paused = -1;
        else if (m_pauseOnStop == Engine::TriState::T_FALSE)
            paused = 0;
        else if (saved)
            paused = m_saved[i].paused ? -1 : 0;
        std::optional<double> factor;
        // Here T_FALSE means leave the factor alone, whereas for the pause it means resume. Only
        // T_NONE restores: a timer at 1.0 that the start set to 0.5 goes back to 1.0.
        if (m_setFactorOnStop == Engine::TriState::T_TRUE)
            factor = m_factorOnStop;
        else if (m_setFactorOnStop == Engine::TriState::T_NONE && saved)
            factor = m_saved[i].timeFactor;
        // An empty optional leaves that side of the timer untouched. Both values travel in one
        // posted function, so they are applied together.
        Engine::LoopChanges::Update().Post([timer, paused, factor] {
            if (paused)
                timer->SetPaused(*paused);
            if (factor)
                timer->SetTimeFactor(*factor);
        });
    }
    // What was saved is put back once: a later stop whose run never started must not put back
    // an earlier run's states and release a timer paused since.
    m_saved.clear();
}

} // namespace Menues
