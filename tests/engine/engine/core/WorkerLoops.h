#pragma once
// Where the tests of the locks between the engine's loops run: the loops on seven workers, each
// every millisecond, over a display of an idle window and a renderer with two modes (800 x 600
// and 1024 x 768). The display is not started yet.

#include <memory>

#include "engine/engine/rendering/Display.h"
#include "engine/engine/resources/MyEngine.h"
#include "support/InertWindow.h"
#include "support/ModesRenderer.h"

namespace CoreTest {

inline Engine::Display& UseWorkerLoops(Engine::MyEngine& engine)
{
    engine.SetRenderPeriod(0.001);
    engine.SetUpdatePeriod(0.001);
    engine.SetInputPeriod(0.001);
    engine.SetLoopThreads(7);
    Engine::Display& display = *engine.GetDisplay();
    display.InstallWindow(std::make_shared<TestSupport::IdleWindow>());
    display.InstallRenderer(std::make_shared<TestSupport::ModesRenderer>());
    return display;
}

} // namespace CoreTest
