// The engine's console commands: inspect and change loop rates, debug, log, console, texture
// and deformation settings while the program runs.

#include "engine/engine/resources/MyEngine.h"

#include <atomic>
#include <map>
#include <memory>
#include <sstream>

#include "engine/engine/core/IDebugConsole.h"
#include "engine/engine/core/internal/LoopRate.h"
#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSeverity.h"
#include "engine/engine/rendering/FFD.h"
#include "engine/engine/rendering/GraphicsDebugProfiler.h"
#include "engine/engine/rendering/TextureManager.h"
#include "engine/engine/resources/ConsoleCommand.h"
#include "engine/engine/resources/TypedConsoleCommand.h"

namespace Engine {
namespace {

constexpr const wchar_t* kSet = L"Set!";
// A rate that is no positive number would stop its loop; the old rates stay.
constexpr const wchar_t* kNotSet = L"Not set!";

// Numbers in the default format of a wide stream; flags as 0 and 1.
template <class... Parts>
std::wstring Text(const Parts&... parts)
{
    std::wostringstream stream;
    (stream << ... << parts);
    return stream.str();
}

const wchar_t* const kSeverityLabels[] = {L"Error: ", L"Warning: ", L"Info: ", L"Debug: "};

bool IsSeverityIndex(std::int32_t index)
{
    return index >= 0 && index < static_cast<std::int32_t>(std::size(kSeverityLabels));
}

using Handler = void (*)(MyEngine&, TypedConsoleCommand&);

struct CommandEntry {
    const wchar_t* name;
    int minArgCount;
    const wchar_t* helpText;
    Handler run;
};

// Sets the loop periods from the line's rates, first argument first; nothing changes unless
// every rate given is valid.
template <std::size_t N>
void SetRates(TypedConsoleCommand& line, double* const (&periods)[N])
{
    double newPeriods[N];
    for (std::size_t i = 0; i < N; ++i)
        newPeriods[i] = *periods[i];
    const int rates = std::min<int>(line.GetArgCount(), 3);
    for (int arg = 0; arg < rates; ++arg) {
        const auto period = PeriodOfRate(line.GetArgDouble(arg));
        if (!period) {
            line.SetReply(kNotSet);
            return;
        }
        for (std::size_t i = std::size_t(arg); i < N; ++i)
            newPeriods[i] = *period;
    }
    for (std::size_t i = 0; i < N; ++i)
        *periods[i] = newPeriods[i];
    line.SetReply(kSet);
}

void RunExit(MyEngine& engine, TypedConsoleCommand& line)
{
    if (line.GetArgInt(0) == 1) {
        engine.Stop(0);
        line.SetReply(L"Exiting...");
    } else {
        line.SetReply(L"Still running!");
    }
}

void RunMaxConsoleHistory(MyEngine& engine, TypedConsoleCommand& line)
{
    // A negative length becomes a very large count, as typed.
    engine.SetMaxConsoleHistory(static_cast<std::uint32_t>(line.GetArgInt(0)));
    line.SetReply(kSet);
}

void RunSaveConfig(MyEngine& engine, TypedConsoleCommand& line)
{
    line.SetReply(engine.SaveConfig() ? L"Saved!" : L"Not saved!");
}

// A loop's rate: queried without arguments, set from the first.
template <double (MyEngine::*Get)() const, void (MyEngine::*Set)(double)>
void RunLoopRate(MyEngine& engine, TypedConsoleCommand& line)
{
    if (line.GetArgCount() == 0) {
        line.SetReply(Text(L"FPS: ", 1.0 / (engine.*Get)()));
        return;
    }
    const auto period = PeriodOfRate(line.GetArgDouble(0));
    if (!period) {
        line.SetReply(kNotSet);
        return;
    }
    (engine.*Set)(*period);
    line.SetReply(kSet);
}

void RunMaxFPS(MyEngine& engine, TypedConsoleCommand& line)
{
    if (line.GetArgCount() == 0) {
        line.SetReply(Text(L"FPS Render: ", 1.0 / engine.GetRenderPeriod(), L"FPS Update: ",
                           1.0 / engine.GetUpdatePeriod(), L"FPS Input: ", 1.0 / engine.GetInputPeriod()));
        return;
    }
    double render = engine.GetRenderPeriod();
    double update = engine.GetUpdatePeriod();
    double input = engine.GetInputPeriod();
    double* const periods[] = {&render, &update, &input};
    SetRates(line, periods);
    engine.SetRenderPeriod(render);
    engine.SetUpdatePeriod(update);
    engine.SetInputPeriod(input);
}

void RunDebugMode(MyEngine& engine, TypedConsoleCommand& line)
{
    if (line.GetArgCount() == 0) {
        line.SetReply(Text(L"Debug: ", engine.GetDebugMode()));
        return;
    }
    engine.SetDebugMode(line.GetArgBool(0));
    GraphicsDebugProfiler::Global().enabled = line.GetArgBool(0);
    line.SetReply(kSet);
}

void RunDebugStep(MyEngine& engine, TypedConsoleCommand& line)
{
    if (line.GetArgCount() == 0) {
        line.SetReply(Text(L"Debug Step Length: ", engine.GetDebugStepLength()));
        return;
    }
    engine.SetDebugStepLength(line.GetArgDouble(0));
    line.SetReply(kSet);
}

void RunReportingLevel(MyEngine&, TypedConsoleCommand& line)
{
    if (line.GetArgCount() == 0) {
        line.SetReply(Text(L"Error: ", Log::ReportingLevel(LogSeverity::ERR).load(), L" Warning: ",
                           Log::ReportingLevel(LogSeverity::WARN).load(), L" Info: ",
                           Log::ReportingLevel(LogSeverity::INFO).load(), L" Debug: ",
                           Log::ReportingLevel(LogSeverity::DBG).load()));
        return;
    }
    const std::int32_t severity = line.GetArgInt(0);
    if (line.GetArgCount() == 1) {
        line.SetReply(IsSeverityIndex(severity)
                          ? Text(kSeverityLabels[severity], Log::ReportingLevel(severity).load())
                          : std::wstring());
        return;
    }
    if (IsSeverityIndex(severity))
        Log::ReportingLevel(severity) = line.GetArgInt(1);
    line.SetReply(kSet);
}

// The global log switches: queried and set through the empty category.
template <bool (*IsEnabled)(std::wstring_view), void (*SetEnabled)(std::wstring_view, bool)>
void RunLogSwitch(const wchar_t* label, TypedConsoleCommand& line)
{
    if (line.GetArgCount() == 0) {
        line.SetReply(Text(label, IsEnabled(std::wstring_view())));
        return;
    }
    SetEnabled(std::wstring_view(), line.GetArgBool(0));
    line.SetReply(kSet);
}

// A category's log switch, the category as typed.
template <bool (*IsEnabled)(std::wstring_view), void (*SetEnabled)(std::wstring_view, bool)>
void RunLogCategory(const wchar_t* label, TypedConsoleCommand& line)
{
    if (line.GetArgCount() == 1) {
        line.SetReply(Text(label, IsEnabled(line.GetArgText(0))));
        return;
    }
    SetEnabled(line.GetArgText(0), line.GetArgBool(1));
    line.SetReply(kSet);
}

void RunShowConsole(MyEngine& engine, TypedConsoleCommand& line)
{
    if (line.GetArgCount() == 0) {
        const IDebugConsole* console = engine.GetDebugConsole();
        line.SetReply(Text(L"SHOW_CONSOLE: ", console ? console->IsWindowShown() : engine.GetShowConsole()));
        return;
    }
    engine.ShowConsole(line.GetArgBool(0));
    line.SetReply(kSet);
}

// A texture or deformation switch: queried without arguments, set from the first. The loops
// read it on their own threads.
template <class Value>
void RunSetting(const wchar_t* label, std::atomic<Value>& setting, Value newValue, TypedConsoleCommand& line)
{
    if (line.GetArgCount() == 0) {
        line.SetReply(Text(label, setting.load()));
        return;
    }
    setting.store(newValue);
    line.SetReply(kSet);
}

// In registration order.
const CommandEntry kCommands[] = {
    {L"E_Exit", 1, L"E_Exit 1; um Anwendung zu beenden", RunExit},
    {L"E_MaxConsoleHistory", 1, L"E_MaxConsoleHistory anz; um Länge der Consolenhistory zu setzen",
     RunMaxConsoleHistory},
    {L"E_SaveConfig", 0, L"E_SaveConfig; speichert Configfile", RunSaveConfig},
    {L"E_SetMaxFPSRender", 0, L"E_SetMaxFPSRender fps; setzt Max Render Fps",
     RunLoopRate<&MyEngine::GetRenderPeriod, &MyEngine::SetRenderPeriod>},
    {L"E_SetMaxFPSUpdate", 0, L"E_SetMaxFPSUpdate fps; setzt Max Update Fps",
     RunLoopRate<&MyEngine::GetUpdatePeriod, &MyEngine::SetUpdatePeriod>},
    {L"E_SetMaxFPSInput", 0, L"E_SetMaxFPSInput fps; setzt Max Input Fps",
     RunLoopRate<&MyEngine::GetInputPeriod, &MyEngine::SetInputPeriod>},
    {L"E_SetMaxFPS", 0, L"E_SetMaxFPS fps; setzt Max Render/Update/Input Fps", RunMaxFPS},
    {L"E_DebugMode", 0, L"E_DebugMode [0,1]; aktiviert/deaktiviert Debugmode", RunDebugMode},
    {L"E_DebugStep", 0, L"E_DebugStep [0-]; User Timer Step Length", RunDebugStep},
    {L"LOG_ReportingLevel", 0, L"LOG_ReportingLevel [0-3],[0-3]; Loglevel setzen (0-3, Err,War,Inf,Dbg)(0-3)",
     RunReportingLevel},
    {L"LOG_TO_CONSOLE", 0, L"LOG_TO_CONSOLE [0,1]; Logconsolenausgabe aktivieren/deaktivieren",
     [](MyEngine&, TypedConsoleCommand& line) {
         RunLogSwitch<&Log::IsConsoleEnabled, &Log::SetConsoleCategory>(L"LOG_TO_CONSOLE: ", line);
     }},
    {L"LOG_TO_OUTPUT", 0, L"LOG_TO_OUTPUT [0,1]; Logtextfileausgabe aktivieren/deaktivieren",
     [](MyEngine&, TypedConsoleCommand& line) {
         RunLogSwitch<&Log::IsOutputEnabled, &Log::SetOutputCategory>(L"LOG_TO_OUTPUT: ", line);
     }},
    {L"LOG_TO_CONSOLE_CAT", 1,
     L"LOG_TO_CONSOLE_CAT Category, [0,1]; Logconsolenausgabe für Kategorie aktivieren/deaktivieren",
     [](MyEngine&, TypedConsoleCommand& line) {
         RunLogCategory<&Log::IsConsoleEnabled, &Log::SetConsoleCategory>(L"LOG_TO_CONSOLE_CAT: ", line);
     }},
    {L"LOG_TO_OUTPUT_CAT", 1,
     L"LOG_TO_OUTPUT_CAT Category, [0,1]; Logtextfileausgabe für Kategorie aktivieren/deaktivieren",
     [](MyEngine&, TypedConsoleCommand& line) {
         RunLogCategory<&Log::IsOutputEnabled, &Log::SetOutputCategory>(L"LOG_TO_OUTPUT_CAT: ", line);
     }},
    {L"SHOW_CONSOLE", 0, L"SHOW_CONSOLE [0,1]; Consolenausgabe aktivieren/deaktivieren", RunShowConsole},
    {L"T_SUSPEND_ON_TEX_CREATE", 0, L"T_SUSPEND_ON_TEX_CREATE [0,1]; Texturen beim erstellen suspenden?",
     [](MyEngine&, TypedConsoleCommand& line) {
         RunSetting(L"SUSPEND_ON_TEX_CREATE: ", TextureManager::SuspendOnTexCreate, line.GetArgBool(0), line);
     }},
    {L"T_SUSPEND_ON_TEX_LOAD", 0, L"T_SUSPEND_ON_TEX_LOAD [0,1]; Texturen beim laden suspenden?",
     [](MyEngine&, TypedConsoleCommand& line) {
         RunSetting(L"SUSPEND_ON_TEX_LOAD: ", TextureManager::SuspendOnTexLoad, line.GetArgBool(0), line);
     }},
    {L"T_DEFAULT_AUTO_SUSPEND_TIME", 0, L"T_DEFAULT_AUTO_SUSPEND_TIME [0-]; Auto Suspendtime in TICKS?",
     [](MyEngine&, TypedConsoleCommand& line) {
         RunSetting(L"DEFAULT_AUTO_SUSPEND_TIME: ", TextureManager::DefaultAutoSuspendTime,
                    static_cast<std::int32_t>(line.GetArgUInt(0)), line);
     }},
    {L"T_MODIFY_INTERNAL_TIMER_ON_RESUME", 0,
     L"T_MODIFY_INTERNAL_TIMER_ON_RESUME [0,1]; Internen Timer beim Textur resumen zurückstellen?",
     [](MyEngine&, TypedConsoleCommand& line) {
         RunSetting(L"MODIFY_INTERNAL_TIMER_ON_RESUME: ", TextureManager::ModifyInternalTimerOnResume,
                    line.GetArgBool(0), line);
     }},
    {L"F_CanUseFFD", 0, L"F_CanUseFFD [0|1]; FFD aktivieren/deaktivieren",
     [](MyEngine&, TypedConsoleCommand& line) {
         RunSetting(L"CanUseFFD: ", FFD::GetGlobalParams().useFFD, line.GetArgBool(0), line);
     }},
};

// Lowered name -> entry, for running a command the receiver found.
const std::map<std::wstring, const CommandEntry*, std::less<>>& CommandsByLoweredName()
{
    static const auto table = [] {
        std::map<std::wstring, const CommandEntry*, std::less<>> byName;
        for (const CommandEntry& entry : kCommands)
            byName.emplace(ConsoleCommand(entry.name, 0, {}, false).GetLoweredName(), &entry);
        return byName;
    }();
    return table;
}

} // namespace

void MyEngine::AddConsoleCommands()
{
    for (const CommandEntry& entry : kCommands)
        AddCommand(std::make_shared<ConsoleCommand>(entry.name, entry.minArgCount, entry.helpText, true));
}

void MyEngine::onConsoleCommand(ConsoleCommand& command, TypedConsoleCommand& line)
{
    const auto& table = CommandsByLoweredName();
    const auto found = table.find(command.GetLoweredName());
    if (found != table.end())
        found->second->run(*this, line);
}

void MyEngine::onConsoleCommandArguments(ConsoleCommand& command, TypedConsoleCommand& line)
{
    if (command.Is(L"E_MaxConsoleHistory"))
        line.SetReply(Text(L"anz = ", GetMaxConsoleHistory()));
    else if (command.Is(L"E_Exit"))
        line.SetReply(L"Running");
}

void MyEngine::ShowConsole(bool show)
{
    m_showConsole = show;
    if (m_debugConsole)
        m_debugConsole->ShowWindow(show);
}

std::uint32_t MyEngine::GetMaxConsoleHistory() const
{
    return m_debugConsole ? m_debugConsole->GetMaxHistoryLength() : m_maxConsoleHistory.load();
}

void MyEngine::SetMaxConsoleHistory(std::uint32_t length)
{
    m_maxConsoleHistory = length;
    if (m_debugConsole)
        m_debugConsole->SetMaxHistoryLength(length);
}

} // namespace Engine
