/*
 * Runs console command lines against the engine and checks the reply text together with the
 * setting behind it. RunLine sends a line through the signal of the console command manager, and
 * the handlers that Register connects there fill in the reply. The fixture records the settings at
 * construction, sets three known loop periods and restores things in TearDown. FakeConsole and
 * UnwritableFolder take the place of a console window and a save folder, so that window, history
 * and failed saves can be tested without either.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/resources/ApplicationParams.h"
#include "engine/engine/core/IDebugConsole.h"
#include "engine/engine/resources/IFileSystem.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/TypedConsoleCommand.h"
#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSeverity.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/FFD.h"
#include "engine/engine/rendering/GraphicsDebugProfiler.h"
#include "engine/engine/rendering/TextureManager.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/TypedConsoleCommand.h"
#include "support/EngineReset.h"

namespace {

using Engine::MyEngine;

// Runs a line as the console does: a line no receiver knows keeps the not-found reply.
std::wstring RunLine(const std::wstring& text)
{
    MyEngine& engine = MyEngine::Instance();
    // Registering happens for every line, so it has to bear repetition: a second set of handlers
    // would repeat the help text in replies that add to the existing one.
    engine.Register(engine.GetConsoleCommandManager());
    Engine::TypedConsoleCommand line(text);
    // The reply is filled in before the signal is sent. A handler may replace it or put its own
    // text in front, and an unknown command leaves it as it is.
    line.SetReply(L"Befehl nicht gefunden!");
    bool found = false;
    // The found flag is not used here, because the reply already shows whether a handler took the
    // line.
    engine.GetConsoleCommandManager().SignalExecute.emit(line, found);
    return line.GetReply();
}

// Console without a window that stores what the commands pass on. The engine gets a plain pointer
// to it through SetDebugConsole, so the object has to outlive the commands run against it.
class FakeConsole final : public Engine::IDebugConsole {
public:
    void ShowWindow(bool show) override { shown = show; }
    bool IsWindowShown() const override { return shown; }
    std::uint32_t GetMaxHistoryLength() const override { return length; }
    // Lengths below 2 are raised to 2, which lets a test see that the command reports the length
    // the console accepted and not the one that was typed.
    void SetMaxHistoryLength(std::uint32_t newLength) override { length = newLength < 2 ? 2 : newLength; }

    bool shown = false;
    std::uint32_t length = 50;
};

// Keeps the settings the commands change as the process had them.
class ConsoleCommands : public ::testing::Test {
protected:
    // The periods correspond to 50, 40 and 25 frames a second: whole numbers that print without a
    // fraction, and all different, so a reply that mixes up the loops is noticed.
    void SetUp() override
    {
        engine.SetRenderPeriod(1.0 / 50);
        engine.SetUpdatePeriod(1.0 / 40);
        engine.SetInputPeriod(1.0 / 25);
    }
    void TearDown() override
    {
        engine.SetRenderPeriod(m_render);
        engine.SetUpdatePeriod(m_update);
        engine.SetInputPeriod(m_input);
        engine.SetDebugMode(m_debug);
        engine.SetDebugStepLength(m_step);
        engine.SetDebugConsole(m_console);
        // Covers the four severities by index, in the order in which m_levels was filled.
        for (int severity = 0; severity < 4; ++severity)
            Engine::Log::ReportingLevel(severity) = m_levels[severity];
        Engine::Log::SetConsoleCategory(L"", m_logToConsole);
        Engine::Log::SetOutputCategory(L"", m_logToOutput);
        Engine::GraphicsDebugProfiler::Global().enabled = m_profiler;
        // The texture and deformation switches go back to fixed values, not recorded ones. They
        // are the values that the query test expects to find, so the two places have to change
        // together.
        Engine::TextureManager::SuspendOnTexCreate = false;
        Engine::TextureManager::SuspendOnTexLoad = false;
        Engine::TextureManager::ModifyInternalTimerOnResume = true;
        Engine::TextureManager::DefaultAutoSuspendTime = 5000;
        Engine::FFD::GetGlobalParams().useFFD = true;
    }

    // The members below are initialised through this reference, in order, before SetUp changes the
    // periods. A setting added to the fixture needs both a member here and a line in TearDown.
    MyEngine& engine = MyEngine::Instance();
    Engine::IDebugConsole* m_console = engine.GetDebugConsole();
    double m_render = engine.GetRenderPeriod();
    double m_update = engine.GetUpdatePeriod();
    double m_input = engine.GetInputPeriod();
    bool m_debug = engine.GetDebugMode();
    double m_step = engine.GetDebugStepLength();
    std::int32_t m_levels[4] = {Engine::Log::ReportingLevel(0), Engine::Log::ReportingLevel(1),
                                Engine::Log::ReportingLevel(2), Engine::Log::ReportingLevel(3)};
    bool m_logToConsole = Engine::Log::IsConsoleEnabled(L"");
    bool m_logToOutput = Engine::Log::IsOutputEnabled(L"");
    bool m_profiler = Engine::GraphicsDebugProfiler::Global().enabled;
};

TEST_F(ConsoleCommands, TooFewArgumentsAnswerTheHelpText)
{
    // A command without its arguments answers its help text and, for some, the current state after
    // it. The two category commands put the help in front of the reply that was already there, so
    // the not-found text remains as a second line. The lower-case e_maxconsolehistory shows that
    // case does not matter in command names.
    struct {
        const wchar_t* line;
        const wchar_t* reply;
    } cases[] = {
        {L"E_Exit", L"E_Exit 1; um Anwendung zu beenden\nRunning"},
        {L"e_maxconsolehistory", L"E_MaxConsoleHistory anz; um Länge der Consolenhistory zu setzen\nanz = 4294967295"},
        {L"LOG_TO_CONSOLE_CAT",
         L"LOG_TO_CONSOLE_CAT Category, [0,1]; Logconsolenausgabe für Kategorie aktivieren/deaktivieren\n"
         L"Befehl nicht gefunden!"},
        {L"LOG_TO_OUTPUT_CAT",
         L"LOG_TO_OUTPUT_CAT Category, [0,1]; Logtextfileausgabe für Kategorie aktivieren/deaktivieren\n"
         L"Befehl nicht gefunden!"},
        {L"E_Unknown 1", L"Befehl nicht gefunden!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.line));
        EXPECT_EQ(RunLine(c.line), c.reply);
    }
}

TEST_F(ConsoleCommands, QueriesAnswerTheCurrentSetting)
{
    engine.SetDebugMode(true);
    engine.SetDebugStepLength(0.25);
    // Four different levels, so a reply that swaps two severities cannot match. In the commands,
    // severity 0 is Error, 1 Warning, 2 Info and 3 Debug.
    Engine::Log::ReportingLevel(Engine::LogSeverity::ERR) = 1;
    Engine::Log::ReportingLevel(Engine::LogSeverity::WARN) = 2;
    Engine::Log::ReportingLevel(Engine::LogSeverity::INFO) = 3;
    Engine::Log::ReportingLevel(Engine::LogSeverity::DBG) = 4;
    struct {
        const wchar_t* line;
        const wchar_t* reply;
    } cases[] = {
        {L"E_SetMaxFPSRender", L"FPS: 50"},
        {L"E_SetMaxFPSUpdate", L"FPS: 40"},
        {L"E_SetMaxFPSInput", L"FPS: 25"},
        {L"E_SetMaxFPS", L"FPS Render: 50FPS Update: 40FPS Input: 25"},
        {L"E_DebugMode", L"Debug: 1"},
        {L"E_DebugStep", L"Debug Step Length: 0.25"},
        {L"LOG_ReportingLevel", L"Error: 1 Warning: 2 Info: 3 Debug: 4"},
        {L"LOG_ReportingLevel 0", L"Error: 1"},
        {L"LOG_ReportingLevel 1", L"Warning: 2"},
        {L"LOG_ReportingLevel 2", L"Info: 3"},
        {L"LOG_ReportingLevel 3", L"Debug: 4"},
        {L"LOG_ReportingLevel 7", L""},
        {L"LOG_TO_CONSOLE", L"LOG_TO_CONSOLE: 1"},
        {L"LOG_TO_OUTPUT", L"LOG_TO_OUTPUT: 1"},
        {L"LOG_TO_OUTPUT_CAT UnlistedCat", L"LOG_TO_OUTPUT_CAT: 1"},
        {L"SHOW_CONSOLE", L"SHOW_CONSOLE: 0"},
        {L"T_SUSPEND_ON_TEX_CREATE", L"SUSPEND_ON_TEX_CREATE: 0"},
        {L"T_SUSPEND_ON_TEX_LOAD", L"SUSPEND_ON_TEX_LOAD: 0"},
        {L"T_DEFAULT_AUTO_SUSPEND_TIME", L"DEFAULT_AUTO_SUSPEND_TIME: 5000"},
        {L"T_MODIFY_INTERNAL_TIMER_ON_RESUME", L"MODIFY_INTERNAL_TIMER_ON_RESUME: 1"},
        {L"F_CANUSEFFD", L"CanUseFFD: 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.line));
        EXPECT_EQ(RunLine(c.line), c.reply);
    }
}

TEST_F(ConsoleCommands, SettersChangeTheSettingAndAnswerSet)
{
    // The rows run one after another with no reset between them, so each check looks just at what
    // its own line sets. The periods are compared exactly, which works because both sides are the
    // same division, such as 1.0 / 60.
    struct {
        const wchar_t* line;
        std::function<bool()> changed;
    } cases[] = {
        {L"E_SetMaxFPSRender 100", [&] { return engine.GetRenderPeriod() == 1.0 / 100; }},
        {L"E_SetMaxFPS 60 30",
         [&] {
             // With two numbers the second one serves both update and input; a third number, as in
             // the next row, gives input a rate of its own.
             return engine.GetRenderPeriod() == 1.0 / 60 && engine.GetUpdatePeriod() == 1.0 / 30 &&
                    engine.GetInputPeriod() == 1.0 / 30;
         }},
        {L"E_SetMaxFPS 60 30 10", [&] { return engine.GetInputPeriod() == 1.0 / 10; }},
        {L"E_SetMaxFPSUpdate 20", [&] { return engine.GetUpdatePeriod() == 1.0 / 20; }},
        {L"E_SetMaxFPSInput 10", [&] { return engine.GetInputPeriod() == 1.0 / 10; }},
        {L"e_debugmode 1",
         [&] { return engine.GetDebugMode() && Engine::GraphicsDebugProfiler::Global().enabled; }},
        {L"E_DebugStep 0.5", [&] { return engine.GetDebugStepLength() == 0.5; }},
        {L"LOG_ReportingLevel 1 3", [] { return Engine::Log::ReportingLevel(Engine::LogSeverity::WARN) == 3; }},
        {L"LOG_ReportingLevel 5 2", [] { return Engine::Log::ReportingLevel(Engine::LogSeverity::INFO) != 2; }},
        {L"LOG_TO_CONSOLE_CAT MyCat 0", [] { return !Engine::Log::IsConsoleEnabled(L"MyCat"); }},
        {L"LOG_TO_OUTPUT_CAT MyCat 0", [] { return !Engine::Log::IsOutputEnabled(L"MyCat"); }},
        {L"LOG_TO_CONSOLE 0", [] { return !Engine::Log::IsConsoleEnabled(L""); }},
        {L"LOG_TO_OUTPUT 0", [] { return !Engine::Log::IsOutputEnabled(L""); }},
        {L"T_SUSPEND_ON_TEX_CREATE 1", [] { return Engine::TextureManager::SuspendOnTexCreate.load(); }},
        {L"T_SUSPEND_ON_TEX_LOAD 1", [] { return Engine::TextureManager::SuspendOnTexLoad.load(); }},
        {L"T_MODIFY_INTERNAL_TIMER_ON_RESUME 0", [] { return !Engine::TextureManager::ModifyInternalTimerOnResume; }},
        {L"T_DEFAULT_AUTO_SUSPEND_TIME 250", [] { return Engine::TextureManager::DefaultAutoSuspendTime == 250; }},
        {L"F_CanUseFFD 0", [] { return !Engine::FFD::GetGlobalParams().useFFD; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.line));
        // The command has to run before changed() is called, since the predicate reads the live
        // setting.
        EXPECT_EQ(RunLine(c.line), L"Set!");
        EXPECT_TRUE(c.changed());
    }
    // Category names keep their capitals.
    EXPECT_EQ(RunLine(L"LOG_TO_CONSOLE_CAT MyCat"), L"LOG_TO_CONSOLE_CAT: 0");
    // A category has its own switch: it answers 1 again here although the table turned
    // LOG_TO_CONSOLE off before.
    EXPECT_EQ(RunLine(L"LOG_TO_CONSOLE_CAT MyCat 1"), L"Set!");
    EXPECT_EQ(RunLine(L"LOG_TO_CONSOLE_CAT MyCat"), L"LOG_TO_CONSOLE_CAT: 1");
}

TEST_F(ConsoleCommands, RatesThatAreNoPositiveNumberKeepTheOldPeriods)
{
    // One bad number rejects the whole line: E_SetMaxFPS 60 0 does not even apply the valid 60 to
    // the render loop. The command line differs here, as -MAX_FPS 0 is accepted there and gives a
    // period of one second.
    for (const wchar_t* line : {L"E_SetMaxFPS 0", L"E_SetMaxFPS -5", L"E_SetMaxFPS abc", L"E_SetMaxFPS 60 0",
                                L"E_SetMaxFPSRender 0", L"E_SetMaxFPSUpdate -1", L"E_SetMaxFPSInput x"}) {
        SCOPED_TRACE(Engine::ToNarrowString(line));
        EXPECT_EQ(RunLine(line), L"Not set!");
        // The periods from SetUp must survive every line, and a change made by an early line would
        // also fail the checks of those after it.
        EXPECT_DOUBLE_EQ(engine.GetRenderPeriod(), 1.0 / 50);
        EXPECT_DOUBLE_EQ(engine.GetUpdatePeriod(), 1.0 / 40);
        EXPECT_DOUBLE_EQ(engine.GetInputPeriod(), 1.0 / 25);
    }
}

TEST_F(ConsoleCommands, ConsoleWindowAndHistoryGoToTheAttachedConsole)
{
    FakeConsole console;
    // From here on the window and history commands reach this object; TearDown gives the engine
    // its former console back.
    engine.SetDebugConsole(&console);
    EXPECT_EQ(RunLine(L"SHOW_CONSOLE 1"), L"Set!");
    EXPECT_TRUE(console.shown);
    EXPECT_EQ(RunLine(L"SHOW_CONSOLE"), L"SHOW_CONSOLE: 1");
    EXPECT_EQ(RunLine(L"E_MaxConsoleHistory 0"), L"Set!");
    // The command passed 0 on, and the console raised it to its minimum of 2. The query that
    // follows answers with that 2.
    EXPECT_EQ(console.length, 2u);
    EXPECT_EQ(RunLine(L"E_MaxConsoleHistory"),
              L"E_MaxConsoleHistory anz; um Länge der Consolenhistory zu setzen\nanz = 2");
    // The length is an unsigned 32-bit number, so -1 wraps round to 4294967295, the largest value,
    // and the console keeps it.
    EXPECT_EQ(RunLine(L"E_MaxConsoleHistory -1"), L"Set!");
    EXPECT_EQ(console.length, 4294967295u);
    RunLine(L"SHOW_CONSOLE 0");
}

TEST_F(ConsoleCommands, ExitStopsTheEngineOnlyWithOne)
{
    // Neither another number nor a word stops the engine; both lines answer that it is still
    // running.
    EXPECT_EQ(RunLine(L"E_Exit 2"), L"Still running!");
    EXPECT_EQ(RunLine(L"E_Exit one"), L"Still running!");
    EXPECT_NE(engine.GetEngineState(), -1);
    EXPECT_EQ(RunLine(L"E_EXIT 1"), L"Exiting...");
    // State -1 means stopped. The exit value 0 shows that leaving through the console counts as a
    // normal end.
    EXPECT_EQ(engine.GetEngineState(), -1);
    EXPECT_EQ(engine.GetExitValue(), 0);
}

TEST_F(ConsoleCommands, SaveConfigAnswersWhetherItSaved)
{
    // An empty file name makes the save fail without touching a file system; the name is set again
    // below for later tests.
    MyEngine::Instance().GetInitParams().configFile.clear();
    EXPECT_EQ(RunLine(L"E_SaveConfig"), L"Not saved!");
    MyEngine::Instance().GetInitParams().configFile = L"config.cfg";
}

// A save folder that cannot be written: the native file system throws, as for a folder below a
// regular file.
class UnwritableFolder final : public Engine::IFileSystem {
public:
    UnwritableFolder() : IFileSystem(Engine::FileSystemInfo()) {}
    bool FindFiles(const std::wstring&, std::vector<Engine::FileSystems::FileEntry>&) override { return false; }
    bool Exists(const std::wstring&) override { return false; }
    bool GetFile(Engine::FilePtr&, const std::wstring&) override { return false; }
    // The failure arrives as an exception and not as a false result, so this reaches a different
    // path through SaveConfig than an empty file name does.
    bool SetFile(Engine::FilePtr&) override { throw Engine::error(L"FOPEN_S config.cfg Failed! Not a directory"); }
    std::shared_ptr<IFileSystem> Create(const Engine::FileSystemInfo&) override { return nullptr; }
    Engine::FileSystems::FileSystemList CreateList(const Engine::FileSystemInfo&) override { return {}; }
};

TEST_F(ConsoleCommands, AFailedSaveAnswersNotSavedAndLeavesTheEngineRunning)
{
    Engine::ApplicationParams& params = *engine.GetApplicationParams();
    // Holds shared ownership of the former folder while the engine points to the unwritable one,
    // so that it can be handed back at the end.
    const std::shared_ptr<Engine::IFileSystem> saveFolder = params.GetSaveFolderFileSystem();
    params.SetSaveFolderFileSystem(std::make_shared<UnwritableFolder>());
    const int state = engine.GetEngineState();

    // SaveConfig catches the error and turns it into false, which the console command answers with
    // its usual text. The state is compared afterwards because an error that escaped could end the
    // engine.
    EXPECT_FALSE(engine.SaveConfig());
    EXPECT_EQ(RunLine(L"E_SaveConfig"), L"Not saved!");
    EXPECT_EQ(engine.GetEngineState(), state);
    // The save at exit hands the file system's error on, to be reported with its reason.
    try {
        // WriteConfig lets the same error through. If it returned normally, the next line would
        // record a failure, so a swallowed error cannot pass unnoticed.
        engine.WriteConfig();
        ADD_FAILURE() << "WriteConfig kept the error";
    } catch (const Engine::error& error) {
        // The message must arrive word for word, because it carries the reason that is reported to
        // the user.
        EXPECT_EQ(error.message, L"FOPEN_S config.cfg Failed! Not a directory");
    }
    params.SetSaveFolderFileSystem(saveFolder);
}

} // namespace
