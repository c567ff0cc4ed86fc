#pragma once
// Checks on the engine, which lives once per process: each set runs in a child process of its
// own with a fresh install folder as working folder.

#include <unistd.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "engine/engine/resources/MyEngine.h"
#include "mahjongg/shell/STATIC_INIT.h"
#include "support/TempFolder.h"

namespace EngineProcess {

// Runs the checks in a child process with the temporary folder as working folder and its "data"
// folder as the users' data folder. The child ends with 0 when every check passed, 2 when it
// could not enter the folder; the checks may end it with a code of their own.
template <class Checks>
void InInstallFolder(const TestSupport::TempFolder& folder, Checks checks)
{
    EXPECT_EXIT(
        {
            if (chdir(folder.Path().c_str()) != 0)
                std::_Exit(2);
            setenv("XDG_DATA_HOME", (folder.Path() / "data").c_str(), 1);
            checks();
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

// The same with the engine started on the game's plug-ins for the checks and released after
// them; the child ends with 3 when the engine does not start.
template <class Checks>
void OnStartedEngine(const TestSupport::TempFolder& folder, Checks checks)
{
    InInstallFolder(folder, [&checks] {
        Engine::MyEngine& engine = Engine::MyEngine::Instance();
        STATIC_INIT registration(engine);
        if (!engine.Init({}))
            std::_Exit(3);
        checks(engine);
        engine.Release();
    });
}

// The same over a fresh temporary folder that `write` fills first.
template <class Write, class Checks>
void OnStartedEngineOver(Write write, Checks checks)
{
    TestSupport::TempFolder folder;
    write(folder);
    OnStartedEngine(folder, checks);
}

} // namespace EngineProcess
