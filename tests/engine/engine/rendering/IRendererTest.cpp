/*
 * Checks the state handling that IRenderer does for its back ends, using TestRenderer, which notes
 * mode changes and applied states in a journal. Most tests make a few calls and compare the
 * journal with an expected list, so a missing call, an extra one and a wrong order all fail. The
 * journal is cleared between steps to leave just the entries of the step under test. The rest
 * covers ownership of created states and the signals sent on suspend, resume and destruction.
 */
#include "engine/engine/rendering/IRenderer.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/IPostProcessRenderer.h"
#include "engine/engine/rendering/RenderStates.h"
#include "engine/engine/rendering/TestBackEnds.h"
#include "support/ErrorOf.h"

namespace {

using RenderingTest::TestRenderer;
using Journal = std::vector<std::wstring>;

using TestSupport::ErrorOf;

TEST(IRenderer, AccessorsNameWhatIsMissingAndThePostProcessStandInIsEmpty)
{
    TestRenderer renderer;
    EXPECT_EQ(ErrorOf([&] { renderer.GetTextureManager(); }), L"No Texturemanager assigned");
    EXPECT_EQ(ErrorOf([&] { renderer.GetSprite(); }), L"No Sprite assigned");
    EXPECT_EQ(ErrorOf([&] { renderer.GetRenderTargetManager(); }), L"No RenderTargetManager assigned");
    ASSERT_NE(renderer.GetPostProcessRenderer(), nullptr);
    EXPECT_EQ(renderer.GetPostProcessRenderer()->GetName(), L"EMPTY");
    EXPECT_FALSE(renderer.GetPostProcessRenderer()->IsAvailable());
    EXPECT_EQ(renderer.GetRendererName(), L"TestRenderer");
}

TEST(IRenderer, SetModeReappliesBlendRasterizerThenDepthWithItsLastReference)
{
    TestRenderer renderer;
    Engine::DisplayModeFullscreen mode;
    // Before initImpl a mode change is refused without reaching the back end, so the journal stays
    // empty.
    EXPECT_FALSE(renderer.SetMode(mode, nullptr));
    EXPECT_TRUE(renderer.journal.empty());

    ASSERT_TRUE(renderer.initImpl());
    EXPECT_TRUE(renderer.SetMode(mode, nullptr));
    EXPECT_EQ(renderer.journal, (Journal{L"setMode 1024x768", L"default blend", L"default raster", L"default depth"}));

    // Bound in the reverse of the expected order, so the order in the journal must come from
    // SetMode and not from the sequence of binding. The 7 has to be remembered to appear again as
    // D(7).
    renderer.SetDepthStencilState(7, renderer.MakeDepth(L"D"));
    renderer.SetRasterizerState(renderer.MakeRaster(L"R"));
    renderer.SetBlendState(renderer.MakeBlend(L"B"));
    renderer.journal.clear();
    EXPECT_TRUE(renderer.SetMode(mode, nullptr));
    EXPECT_EQ(renderer.journal, (Journal{L"setMode 1024x768", L"B", L"R", L"D(7)"}));

    renderer.journal.clear();
    // When the back end fails, no state is applied after it: the journal ends with the attempt.
    renderer.setModeSucceeds = false;
    EXPECT_FALSE(renderer.SetMode(mode, nullptr));
    EXPECT_EQ(renderer.journal, (Journal{L"setMode 1024x768"}));
}

TEST(IRenderer, DefaultBlendStateIsBoundAtOnceOnlyWhileTheDefaultIsBound)
{
    TestRenderer renderer;
    renderer.SetBlendState(nullptr);
    EXPECT_EQ(renderer.journal, (Journal{L"default blend"}));
    // Null stands for the default, and no default state object has been set yet.
    EXPECT_EQ(renderer.GetBlendState(), nullptr);

    const auto a = renderer.MakeBlend(L"A");
    renderer.journal.clear();
    // The default is what is bound at this point, so replacing it takes effect immediately.
    renderer.SetDefaultBlendState(a);
    EXPECT_EQ(renderer.GetBlendState(), a);
    EXPECT_EQ(renderer.journal, (Journal{L"A"}));

    const auto b = renderer.MakeBlend(L"B");
    const auto c = renderer.MakeBlend(L"C");
    // With C bound explicitly, the new default B is only stored. It reaches the back end at
    // ResetBlendState.
    renderer.SetBlendState(c);
    renderer.journal.clear();
    renderer.SetDefaultBlendState(b);
    EXPECT_EQ(renderer.GetBlendState(), c);
    EXPECT_TRUE(renderer.journal.empty());
    renderer.ResetBlendState();
    EXPECT_EQ(renderer.GetBlendState(), b);
    EXPECT_EQ(renderer.journal, (Journal{L"B"}));

    renderer.journal.clear();
    renderer.SetDepthStencilState(3, nullptr);
    renderer.SetRasterizerState(nullptr);
    // The reference 3 passed with the null depth state leaves no trace in the entry.
    EXPECT_EQ(renderer.journal, (Journal{L"default depth", L"default raster"}));
}

TEST(IRenderer, TheDefaultDepthStateIsAppliedAgainOnlyAfterSomethingElseWasBound)
{
    TestRenderer renderer;
    renderer.ResetDepthStencilState();
    // The second reset finds the default already applied and adds nothing.
    renderer.ResetDepthStencilState();
    EXPECT_EQ(renderer.journal, (Journal{L"default depth"}));

    renderer.SetDepthStencilState(5, renderer.MakeDepth(L"D"));
    renderer.ResetDepthStencilState();
    // A null state counts as the default too, so this call right after a reset is skipped like a
    // repeated reset.
    renderer.SetDepthStencilState(5, nullptr);
    EXPECT_EQ(renderer.journal, (Journal{L"default depth", L"D(5)", L"default depth"}));
    EXPECT_EQ(renderer.GetDepthStencilState(), nullptr);

    // A mode change resets the device, which then holds its own defaults: the renderer's are
    // applied after it, and a failed change leaves them to the next reset.
    ASSERT_TRUE(renderer.initImpl());
    Engine::DisplayModeFullscreen mode;
    renderer.journal.clear();
    ASSERT_TRUE(renderer.SetMode(mode, nullptr));
    // SetMode has just applied the default depth state, so this reset adds no entry.
    renderer.ResetDepthStencilState();
    EXPECT_EQ(renderer.journal, (Journal{L"setMode 1024x768", L"default blend", L"default raster", L"default depth"}));
    renderer.setModeSucceeds = false;
    renderer.journal.clear();
    EXPECT_FALSE(renderer.SetMode(mode, nullptr));
    // Here the reset does apply the default, although it was bound before: the failed mode change
    // has cleared the note that it is in place.
    renderer.ResetDepthStencilState();
    EXPECT_EQ(renderer.journal, (Journal{L"setMode 1024x768", L"default depth"}));
}

TEST(IRenderer, OwnsTheStatesItMakesUntilReleased)
{
    TestRenderer renderer;
    // The renderer keeps the owning pointers. Weak ones let the test see when a state dies without
    // keeping it alive.
    const std::weak_ptr<Engine::BlendState> blend = renderer.CreateBlendState();
    const std::weak_ptr<Engine::DepthStencilState> depth = renderer.CreateDepthStencilState();
    // A new depth state starts with -1 as its last reference, before any binding.
    EXPECT_EQ(depth.lock()->lastStencilRef, -1);
    EXPECT_EQ(renderer.StateCount(), 2u);
    renderer.ReleaseBlendState(blend);
    EXPECT_TRUE(blend.expired());
    EXPECT_FALSE(depth.expired());
    EXPECT_EQ(renderer.StateCount(), 1u);
}

// Notes the signals in the order they arrive. It derives from has_slots because connect needs that
// base to tie a connection to the receiver.
struct Recorder : SigSlot::has_slots {
    int onDestroyed()
    {
        events.push_back(L"destroyed");
        return 0;
    }
    int onSuspend()
    {
        events.push_back(L"suspend");
        return 0;
    }
    int onResume()
    {
        events.push_back(L"resume");
        return 0;
    }
    Journal events;
};

TEST(IRenderer, SuspendResumeAndDestructionAnnounceThemselves)
{
    // Declared outside the block because the renderer signals its destruction while it is being
    // destroyed, and the recorder must still be alive to note it.
    Recorder recorder;
    std::weak_ptr<Engine::BlendState> bound;
    {
        TestRenderer renderer;
        renderer.SuspendAllSignal.connect(&recorder, &Recorder::onSuspend);
        renderer.ResumeAllSignal.connect(&recorder, &Recorder::onResume);
        renderer.RendererDestroyedSignal.connect(&recorder, &Recorder::onDestroyed);
        EXPECT_EQ(renderer.onSuspendAll(), 0);
        EXPECT_EQ(renderer.onResumeAll(), 0);
        bound = renderer.CreateBlendState();
        // The state is still bound when the renderer goes away. That it has expired afterwards
        // shows that neither the binding nor the list of created states outlives the renderer.
        renderer.SetBlendState(bound.lock());
    }
    EXPECT_EQ(recorder.events, (Journal{L"suspend", L"resume", L"destroyed"}));
    EXPECT_TRUE(bound.expired());
}

} // namespace
