/*
 * Checks how a start line becomes engine settings. SplitCommandLine cuts the text into key and
 * value pairs, ParseCommandLine takes a raw line through to the settings, and ApplyCommandLine
 * starts from a ready list of pairs. The results land in MyEngine, EffectManager, FFD,
 * TextureManager, Log and FileSystems, which the whole process shares. Several tests therefore
 * read the old values before they parse and write them back at the end. Tables of lines drive the
 * checks, and where a leftover from the row before could hide a failure, the loop first sets a
 * known value.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/rendering/EffectManager.h"
#include "engine/engine/rendering/FFD.h"
#include "engine/engine/rendering/TextureLoadParams.h"
#include "engine/engine/rendering/TextureManager.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/IFileSystem.h"
#include "engine/engine/resources/MemoryFileSystem.h"
#include "engine/engine/resources/MyEngine.h"
#include "support/EngineReset.h"

namespace {

using Engine::MyEngine;
using Engine::StartOptions;

TEST(CommandLine, SplitsOptionsAtDashesOutsideQuotes)
{
    // A key with no value gets "1", blanks around keys and values are trimmed, and a repeated key
    // keeps its last value. An unquoted dash inside a value splits it: my-fx gives
    // EFFECT_ROOT_FOLDER the value my and adds a key fx with "1". The quotes stay in the value at
    // this stage; taking them off is left to whoever reads the option.
    struct {
        const wchar_t* line;
        StartOptions options;
    } cases[] = {
        {L"-DEBUG -SHOW_CONSOLE 0", {{L"DEBUG", L"1"}, {L"SHOW_CONSOLE", L"0"}}},
        {L"game.exe -DEBUG", {{L"game.exe", L"1"}, {L"DEBUG", L"1"}}},
        {L"-EFFECT_ROOT_FOLDER my-fx", {{L"EFFECT_ROOT_FOLDER", L"my"}, {L"fx", L"1"}}},
        {L"-EFFECT_ROOT_FOLDER \"my-fx\"", {{L"EFFECT_ROOT_FOLDER", L"\"my-fx\""}}},
        {L"-MAX_FPS 30 -MAX_FPS 60", {{L"MAX_FPS", L"60"}}},
        {L"-  LANGUAGE   de en   ", {{L"LANGUAGE", L"de en"}}},
        {L"-KEY    -", {{L"KEY", L"1"}}},
        {L"-  --", {}},
        {L"", {}},
        {L"debug -debug", {{L"debug", L"1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.line));
        EXPECT_EQ(MyEngine::SplitCommandLine(c.line), c.options);
    }
}

// Restores the loop periods the other tests of the process see.
class CommandLineRates : public ::testing::Test {
protected:
    // Three different periods, none of them 1.0, so a period that was left alone can be told from
    // one that was clamped or written to the wrong loop.
    void SetUp() override { Set(0.5, 0.25, 0.125); }
    void TearDown() override { Set(m_render, m_update, m_input); }
    static void Set(double render, double update, double input)
    {
        MyEngine& engine = MyEngine::Instance();
        engine.SetRenderPeriod(render);
        engine.SetUpdatePeriod(update);
        engine.SetInputPeriod(input);
    }

    // These initialisers run in the order of declaration while the fixture is constructed, before
    // SetUp overwrites the periods. The engine reference has to stay first because the three reads
    // below use it.
    MyEngine& engine = MyEngine::Instance();
    double m_render = engine.GetRenderPeriod();
    double m_update = engine.GetUpdatePeriod();
    double m_input = engine.GetInputPeriod();
};

TEST_F(CommandLineRates, SpecificRatesWinOverMaxFPSAndRatesBelowOneRunOnceASecond)
{
    // MAX_FPS fills in the loops that have no rate of their own, whatever the order on the line:
    // with -MAX_FPS_RENDER 30 -MAX_FPS 60 the render period is 1/30 and the other two are 1/60. A
    // rate below one, such as 0, -5 or 0.5, gives a period of 1.0 second.
    struct {
        const wchar_t* line;
        double render, update, input;
    } cases[] = {
        {L"-MAX_FPS_RENDER 30 -MAX_FPS 60", 1.0 / 30, 1.0 / 60, 1.0 / 60},
        {L"-MAX_FPS 50 -MAX_FPS_INPUT 200", 1.0 / 50, 1.0 / 50, 1.0 / 200},
        {L"-MAX_FPS 0", 1.0, 1.0, 1.0},
        {L"-MAX_FPS \"20\"", 1.0 / 20, 1.0 / 20, 1.0 / 20},
        {L"-MAX_FPS \"-5\"", 1.0, 1.0, 1.0},
        {L"-MAX_FPS_RENDER 0.5", 1.0, 0.25, 0.125},
        // Text that is no number, and numbers beyond a double's range, change nothing.
        {L"-MAX_FPS fast", 0.5, 0.25, 0.125},
        {L"-MAX_FPS_RENDER 1e-320 -MAX_FPS_UPDATE inf", 0.5, 0.25, 0.125},
        {L"-MAX_FPS_INPUT 1e999", 0.5, 0.25, 0.125},
        {L"-MAX_FPS 0 -MAX_FPS_UPDATE 10", 1.0, 0.1, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.line));
        // Rows may leave some periods untouched, so each starts from the same three values and not
        // from the result of the row before.
        Set(0.5, 0.25, 0.125);
        // Parsing reports success even for rows whose number is unusable; the unchanged periods
        // are the sign that the value was ignored.
        EXPECT_TRUE(engine.ParseCommandLine(c.line));
        EXPECT_DOUBLE_EQ(engine.GetRenderPeriod(), c.render);
        EXPECT_DOUBLE_EQ(engine.GetUpdatePeriod(), c.update);
        EXPECT_DOUBLE_EQ(engine.GetInputPeriod(), c.input);
    }

    // Unquoted, a '-' on the line starts an option; an option list holds the bare number.
    Set(0.5, 0.25, 0.125);
    // ApplyCommandLine skips the splitting, so -10 arrives as one value without quotes and is
    // clamped like the quoted "-5" in the table.
    engine.ApplyCommandLine({{L"MAX_FPS", L"-10"}, {L"MAX_FPS_INPUT", L"-0.5"}});
    EXPECT_DOUBLE_EQ(engine.GetRenderPeriod(), 1.0);
    EXPECT_DOUBLE_EQ(engine.GetInputPeriod(), 1.0);
}

TEST(CommandLine, AppliesTheEngineKeys)
{
    MyEngine& engine = MyEngine::Instance();
    const int threads = engine.GetLoopThreads();
    const bool debug = engine.GetDebugMode();
    engine.ParseCommandLine(L"-THREADS RENDER INPUT -DEBUG -DISABLE_FOCUS_CHANGE -EFFECT_ROOT_FOLDER \"Fx\\\"");
    // The loops are bit flags. RENDER and INPUT together make 5, and UPDATE, which is missing
    // here, is 2.
    EXPECT_EQ(engine.GetLoopThreads(), 5);
    EXPECT_TRUE(engine.GetDebugMode());
    EXPECT_TRUE(engine.AreFocusChangesDisabled());
    EXPECT_EQ(engine.GetInitParams().effectRootFolder, L"Fx\\");
    EXPECT_EQ(Engine::EffectManager::EffectRootFolder(), L"Fx\\");

    // The lower-case -debug comes last on purpose: if case were ignored, it would override -DEBUG
    // 0 and switch the mode on again.
    engine.ParseCommandLine(L"-DEBUG 0 -DISABLE_FOCUS_CHANGE 0 -debug");
    EXPECT_FALSE(engine.GetDebugMode()); // keys are case-sensitive
    EXPECT_FALSE(engine.AreFocusChangesDisabled());
    engine.SetLoopThreads(threads);
    engine.SetDebugMode(debug);
}

// The program quotes every value that holds a blank or a '-'; each reader takes the value within.
TEST(CommandLine, EveryReaderTakesAQuotedValueWithoutItsQuotes)
{
    // The values read here are restored at the end, because the rows below overwrite them for the
    // whole process.
    MyEngine& engine = MyEngine::Instance();
    const bool debug = engine.GetDebugMode();
    const std::wstring effects = Engine::EffectManager::EffectRootFolder();
    const auto ffd = Engine::FFD::GetGlobalParams();
    const std::int32_t suspendTime = Engine::TextureManager::DefaultAutoSuspendTime.load();
    const std::int32_t infoLevel = Engine::Log::ReportingLevel(Engine::LogSeverity::INFO).load();

    struct {
        const wchar_t* line;
        std::function<bool()> applied;
    } cases[] = {
        {L"-EFFECT_ROOT_FOLDER \"my-fx\"", [] { return Engine::EffectManager::EffectRootFolder() == L"my-fx"; }},
        {L"-EFFECT_ROOT_FOLDER \"My Effects\\\"",
         [] { return Engine::EffectManager::EffectRootFolder() == L"My Effects\\"; }},
        {L"-DEBUG \"0\"", [&engine] { return !engine.GetDebugMode(); }},
        {L"-FFD_DAMPING \"-0.5\"", [] { return Engine::FFD::GetGlobalParams().damping == -0.5f; }},
        {L"-TEXTURE_OVERRIDE_AUTO_SUSPEND_TIME \"-1\"",
         [] { return Engine::TextureManager::DefaultAutoSuspendTime.load() == -1; }},
        {L"-LOG_INFO \"L3\"",
         [] { return Engine::Log::ReportingLevel(Engine::LogSeverity::INFO).load() == Engine::LogLevel::L3; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.line));
        // Debug mode is switched on before each row so that the row with -DEBUG "0" has something
        // to switch off; with the mode already off it would pass without any parsing.
        engine.SetDebugMode(true);
        engine.ParseCommandLine(c.line);
        EXPECT_TRUE(c.applied());
    }

    engine.SetDebugMode(debug);
    Engine::EffectManager::SetEffectRootFolder(effects);
    Engine::FFD::GetGlobalParams() = ffd;
    Engine::TextureManager::DefaultAutoSuspendTime = suspendTime;
    Engine::Log::ReportingLevel(Engine::LogSeverity::INFO) = infoLevel;
}

// Names, or one member's number; a quoted list reads as the names within.
TEST(CommandLine, ThreadsTakesLoopNamesAndSingleMemberNumbers)
{
    // Names and numbers are combined as flags, and a leading ! takes a loop out again: RENDER
    // UPDATE !RENDER leaves UPDATE, which is 2. A number counts when it is a single flag, so 1 4
    // gives 5, while 3, 5 and 7 are read as UPDATE.
    struct {
        const wchar_t* line;
        int threads;
    } cases[] = {
        {L"-THREADS RENDER UPDATE INPUT", 7},
        {L"-THREADS \"RENDER UPDATE INPUT\"", 7},
        {L"-THREADS \"RENDER\" \"INPUT\"", 5},
        {L"-THREADS 1 4", 5},
        {L"-THREADS RENDER UPDATE !RENDER", 2},
        // Sums are no members, nor are other words: each counts as UPDATE.
        {L"-THREADS 3", 2},
        {L"-THREADS 5", 2},
        {L"-THREADS 7", 2},
        {L"-THREADS render", 2},
    };
    MyEngine& engine = MyEngine::Instance();
    const int threads = engine.GetLoopThreads();
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.line));
        // No row expects 0, so a line that failed to set the threads would show up here.
        engine.SetLoopThreads(0);
        engine.ParseCommandLine(c.line);
        EXPECT_EQ(engine.GetLoopThreads(), c.threads);
    }
    engine.SetLoopThreads(threads);
}

TEST(CommandLine, PluginNamesAreOnlyLogged)
{
    // GLFW and D3D11 map to their own plugin names, a name like Vulkan falls back to D3D9Renderer,
    // and && separates the entries of a plugin list.
    struct {
        const wchar_t* line;
        const wchar_t* logged;
    } cases[] = {
        {L"-API GLFW", L"GLFWPlugin"},
        {L"-API D3D11", L"D3D11Renderer"},
        {L"-API Vulkan", L"D3D9Renderer"},
        {L"-PLUGINS A&&B", L"A|B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.line));
        // A new capture for each row keeps the log lines of earlier rows out of the names
        // collected here.
        Engine::LogCapture capture;
        MyEngine::Instance().ParseCommandLine(c.line);
        std::wstring names;
        for (const auto& line : capture.Lines()) {
            const auto at = line.find(L"Engine::MyEngine::loadPlugin ");
            // The searched prefix is 29 characters long, its blank included, so at + 29 is where
            // the plugin name starts. Changing the prefix means changing this number too. Several
            // names are joined with |, which is how A&&B becomes A|B.
            if (at != std::wstring::npos)
                names += (names.empty() ? L"" : L"|") + Engine::TrimChar(line.substr(at + 29), L'\n', false, true);
        }
        EXPECT_EQ(names, c.logged);
    }
}

TEST(CommandLine, HandsTheOptionsToTextureAndDeformationSettings)
{
    const auto textures = Engine::TextureManager::GetBaseLoadParams().GetLatest();
    const auto ffd = Engine::FFD::GetGlobalParams();
    // The three numbers are the largest size, the smallest size and the size ratio. The 0 in the
    // middle leaves useMinSize off, while 512 and 0.5 switch their limits on.
    MyEngine::Instance().ParseCommandLine(
        L"-TEXTURE_BASE_LOAD_PARAMS 512 0 0.5 -TEXTURE_SUSPEND_ON_TEX_CREATE false -TEXTURE_LOAD_THREADS \"3\""
        L" -USE_FFD 0 -FFD_DAMPING 2.5");
    // No loop worker runs: the render loop's view changes at once.
    const auto& params = Engine::TextureManager::GetBaseLoadParams().Get();
    EXPECT_EQ(params.maxSize, 512);
    EXPECT_TRUE(params.useMaxSize);
    EXPECT_FALSE(params.useMinSize);
    EXPECT_FLOAT_EQ(params.sizeRatio, 0.5f);
    EXPECT_TRUE(params.useSizeRatio);
    // The word false still leaves this switch on, whereas USE_FFD with the value 0 ends up off.
    EXPECT_TRUE(Engine::TextureManager::SuspendOnTexCreate);
    EXPECT_EQ(Engine::TextureManager::LoadThreads.load(), 3);
    EXPECT_FALSE(Engine::FFD::GetGlobalParams().useFFD);
    EXPECT_FLOAT_EQ(Engine::FFD::GetGlobalParams().damping, 2.5f);

    // With one number given, the values after it keep their state: the size falls to 256 and the
    // ratio stays 0.5. The reference params shows the new value without being fetched again.
    MyEngine::Instance().ParseCommandLine(L"-TEXTURE_BASE_LOAD_PARAMS 256");
    EXPECT_EQ(params.maxSize, 256);
    EXPECT_FLOAT_EQ(params.sizeRatio, 0.5f);

    Engine::TextureManager::GetBaseLoadParams().Set(textures);
    Engine::FFD::GetGlobalParams() = ffd;
    Engine::TextureManager::SuspendOnTexCreate = false;
    Engine::TextureManager::LoadThreads = 0;
}

TEST(CommandLine, AddsFileSystemsInGroupsOfThree)
{
    auto prototype = CoreTest::MemoryFileSystem::Make(0);
    ASSERT_TRUE(Engine::FileSystems::RegisterFactory(prototype));
    Engine::FileSystems& registry = Engine::FileSystems::Instance();
    const std::size_t before = registry.GetFileSystems().size();

    // The values are read as type, priority and folder. The first group yields 7 with a and b, the
    // second has no number for its priority and gets 0, and the last OTHER has no partners and
    // adds nothing.
    MyEngine::Instance().ParseCommandLine(L"-ADD_FILESYSTEM OTHER 7 \"a b\" OTHER x c OTHER");
    std::wstring added;
    for (const auto& fileSystem : registry.GetFileSystems()) {
        const Engine::FileSystemInfo& info = fileSystem->GetInfo();
        if (info.TYPE == Engine::FileSystemType::OTHER)
            added += std::to_wstring(info.PRIORITY) + L":" + info.FOLDER_FILE + L":" +
                     (info.READONLY ? L"ro" : L"rw") + L";";
    }
    EXPECT_EQ(registry.GetFileSystems().size(), before + 3); // "a b" makes two in this test factory
    // The entry with priority 0 comes first although its group stood later on the line, so the
    // registry's list is ordered by priority, lowest first.
    EXPECT_EQ(added, L"0:c:rw;7:a:rw;7:b:rw;");

    // The loop walks a copy of the list, since Remove changes the registry's own list and would
    // upset an iteration over it.
    for (const auto& fileSystem : Engine::FileSystems::FileSystemList(registry.GetFileSystems()))
        if (fileSystem->GetInfo().TYPE == Engine::FileSystemType::OTHER)
            registry.Remove(fileSystem);
    Engine::FileSystems::UnregisterFactory(prototype);
}

} // namespace
