#include "engine/engine/resources/MyEngine.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/ReadAble.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/resources/ApplicationParams.h"
#include "engine/engine/resources/Environment.h"
#include "engine/engine/resources/TextMacros.h"
#include "support/EngineReset.h"

namespace {

using Engine::MyEngine;

TEST(MyEngine, OwnsNamedLoopTimers)
{
    MyEngine& engine = MyEngine::Instance();
    EXPECT_EQ(&engine, &MyEngine::Instance());
    EXPECT_EQ(engine.GetRenderTimer().GetName(), L"TIMER_RENDER");
    EXPECT_EQ(engine.GetUpdateTimer().GetName(), L"TIMER_UPDATE");
    EXPECT_EQ(engine.GetInputTimer().GetName(), L"TIMER_INPUT");
}

TEST(MyEngine, ReadConditionsSeeItsEnvironmentAndMacros)
{
    MyEngine& engine = MyEngine::Instance();
    ASSERT_EQ(Engine::GetEnvironmentLookup(), engine.GetEnvironment());
    engine.GetEnvironment()->SetVariable(L"ENGINE_TEST_LANGUAGE", L"de");

    struct {
        const wchar_t* key;
        std::wstring value;
        bool holds;
    } cases[] = {
        {L"ENGINE_TEST_LANGUAGE", L"de", true},
        {L"ENGINE_TEST_LANGUAGE", L"en", false},
        {L"$(PRODUCT_NAME)", engine.GetApplicationParams()->GetProductName(), true},
        {L"$(SCREEN_SIZE)", L"1024 768", true}, // the display's resolution until it starts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.key));
        Engine::XML::ReadAble condition;
        condition.key = c.key;
        condition.value = c.value;
        condition.defaultValue = !c.holds;
        condition.unset = false;
        EXPECT_EQ(condition.Evaluate(), c.holds);
    }
}

// Releases the process's engine and writes what each use of it threw, then ends the process.
[[noreturn]] void ReleaseAndReport()
{
    MyEngine& engine = MyEngine::Instance();
    engine.Release();
    engine.Release();
    const std::function<void()> uses[] = {
        [&] { engine.GetApplicationParams(); },
        [&] { engine.GetEnvironment(); },
        [] { Engine::ExpandTextMacros(L"$(PRODUCT_NAME)"); },
    };
    std::wstring messages;
    for (const auto& use : uses) {
        try {
            use();
            messages += L"no error;";
        } catch (const Engine::error& e) {
            messages += e.message + L';';
        }
    }
    if (Engine::GetEnvironmentLookup() != nullptr)
        messages += L"lookup still installed;";
    std::fputs(Engine::ToNarrowString(messages).c_str(), stderr);
    std::exit(0);
}

// Release leaves the process's engine empty, so it runs in a child process.
TEST(MyEngineDeathTest, GettersThrowOnceReleased)
{
    EXPECT_EXIT(ReleaseAndReport(), testing::ExitedWithCode(0),
                "^No ApplicationParams created!;No Environment created!;No ApplicationParams created!;$");
}

// Stops the process's engine twice and writes its state, exit value and Stop's log lines.
[[noreturn]] void StopTwiceAndReport()
{
    MyEngine& engine = MyEngine::Instance();
    Engine::LogCapture capture;
    engine.Stop(3);
    engine.Stop(5);
    std::wstring report = std::to_wstring(engine.GetEngineState()) + L' ' + std::to_wstring(engine.GetExitValue());
    for (const std::wstring& line : capture.Lines()) {
        const auto at = line.find(L"Engine::MyEngine::Stop");
        if (at != std::wstring::npos)
            report += L';' + line.substr(at, line.find_last_not_of(L"\r\n") + 1 - at);
    }
    // The console also shows the log line on stderr; the markers set the report apart.
    std::fputs(("report[" + Engine::ToNarrowString(report) + "]").c_str(), stderr);
    std::exit(0);
}

// A stopped engine never runs again, so this runs in a child process.
TEST(MyEngineDeathTest, StopKeepsTheFirstExitValue)
{
    EXPECT_EXIT(StopTwiceAndReport(), testing::ExitedWithCode(0), "report\\[-1 3;Engine::MyEngine::Stop Return Value3\\]");
}

TEST(MyEngine, LocksNothingWhileNoWorkersRun)
{
    MyEngine& engine = MyEngine::Instance();
    ASSERT_FALSE(engine.AreWorkersInUse());
    // The steps share this thread then: taking a lock twice must not wait for itself.
    using Hold = Engine::RWLock::Hold;
    const Hold holds[] = {engine.LockRender(true), engine.LockRender(true), engine.LockUpdate(true),
                          engine.LockUpdate(false)};
    for (const Hold held : holds)
        EXPECT_EQ(held, Hold::None);
    engine.UnlockUpdate(holds[3]);
    engine.UnlockUpdate(holds[2]);
    engine.UnlockRender(holds[1]);
    engine.UnlockRender(holds[0]);
}

} // namespace

namespace {

TEST(MyEngineInitParams, TheEngineStartsFromTheDefaults)
{
    const Engine::MyEngineInitParams& params = MyEngine::Instance().GetInitParams();
    EXPECT_EQ(params.saveFolderFileSystemType, Engine::FileSystemType::END); // no save-folder file system
    EXPECT_EQ(params.saveFolderFileSystemPriority, INT32_MIN);
    EXPECT_TRUE(params.fileSystems.empty());
    EXPECT_TRUE(params.plugins.empty());
    EXPECT_TRUE(params.fallbackPlugins.empty());
    EXPECT_EQ(params.commandLine, L"");
    EXPECT_EQ(params.configFile, L"config.cfg");
    EXPECT_EQ(params.configSections, 0xff);
    EXPECT_EQ(params.initFile, L"Init.ini");
    EXPECT_EQ(params.soundParamsFile, L"sounds.tload");
    EXPECT_EQ(params.savePathMode, Engine::APP_SAVE_PATH::APPDATA);
    EXPECT_EQ(params.effectRootFolder, L"Effects\\");
}

} // namespace
