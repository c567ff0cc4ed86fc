#include "engine/engine/core/MyEngine.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/engine/core/ApplicationParams.h"
#include "engine/engine/core/Environment.h"
#include "engine/engine/core/TextMacros.h"
#include "engine/engine/foundation/ReadAble.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/foundation/error.h"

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
        {L"$(SCREEN_SIZE)", L"800 600", false},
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

} // namespace
