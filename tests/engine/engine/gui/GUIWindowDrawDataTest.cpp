// The window's draw caches: built at once with lazy updates, placed into the window's quad in
// its look's colour, and never built by a thread that is reading the same window's look.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/animation/Animation2D.h"
#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUITestSupport.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/resources/MyEngine.h"
#include "support/CpuTexture2D.h"
#include "support/RecordingSprite.h"

// Named: the unity build joins this file with others that have their own helpers.
namespace WindowDrawDataTests {

using Engine::GUIAnimKind;
using Engine::GUIWindow;
using Ptr = std::shared_ptr<GUIWindow>;
using Color = Engine::Texture2D::Color;

// Fixture with one 1000 x 500 screen and one window whose NORMAL layer has a picture. Tests change
// the window's state, then look at the quads and the dirty flag of the layer's draw cache instead
// of drawing.
class WindowDrawData : public testing::Test {
protected:
    WindowDrawData()
    {
        system.SetScreenQuad(GUITest::Rect(0.0f, 0.0f, 1000.0f, 500.0f));
        system.SetSprite(&sprite);
        texture->Create(2, 1, {Color(1.0f, 1.0f, 1.0f, 1.0f), Color(1.0f, 1.0f, 1.0f, 0.0f)});
        window = std::make_shared<GUIWindow>(&system);
        window->SetSharedThis(window);
        // 100..300 x 50..150.
        window->GetActualState().Shape().SetRelativ(GUITest::Rect(0.1f, 0.1f, 0.3f, 0.3f));
        // The animation gets only a weak pointer to the texture; the fixture's own shared pointer
        // keeps it alive for the test.
        window->GetActualState().Layer(GUIAnimKind::NORMAL).SetAnimation(std::make_shared<Engine::Animation2D>(
            L"", std::weak_ptr<Engine::Texture2D>(texture), *Engine::MyEngine::Instance().GetAnimationManager()));
    }

    Engine::GUIDrawCache& NormalCache() { return window->GetActualState().Layer(GUIAnimKind::NORMAL).GetDrawCache(0); }

    Engine::GUISystem system;
    TestSupport::RecordingSprite sprite;
    std::shared_ptr<TestSupport::CpuTexture2D> texture = std::make_shared<TestSupport::CpuTexture2D>();
    // Declared last and so destroyed first, before the GUI system it was created with.
    Ptr window;
};

// Under ALLWAYS the change only leaves the cache dirty; under the other two modes
// ApplyActualChanges builds it at once.
TEST_F(WindowDrawData, LazyUpdatesBuildTheLayerIntoTheWindowInItsColour)
{
    struct Case {
        Engine::GUIUpdateMode::Enumeration mode;
        bool built;
    };
    for (const Case& c : {Case{Engine::GUIUpdateMode::ALLWAYS, false}, Case{Engine::GUIUpdateMode::ONLY_IF_NEEDED, true},
                          Case{Engine::GUIUpdateMode::NEVER, true}}) {
        SCOPED_TRACE(Engine::GUIUpdateMode::ToString(c.mode));
        system.SetLazyUpdates(c.mode);
        Engine::GUIOptions& options = window->GetActualState().Options();
        options.SetColor(cml::vector4f(1.0f, 0.5f, 1.0f, 1.0f));
        options.SetAlpha(0.5f);
        // The rectangle is the same in each round, so the change is flagged by hand to make each
        // mode handle one.
        window->GetActualState().Shape().SetChanged(true);
        window->ApplyActualChanges();
        ASSERT_EQ(NormalCache().dirty, !c.built);
        if (!c.built)
            continue;
        ASSERT_EQ(NormalCache().quads.size(), 1u);
        const Engine::SpriteQuad& piece = NormalCache().quads[0];
        // The relative corners 0.1 and 0.3 on a screen of 1000 x 500 give 100..300 by 50..150.
        EXPECT_TRUE(piece.GetQuad().IsNear(GUITest::Rect(100.0f, 50.0f, 300.0f, 150.0f), 0.01f));
        EXPECT_FLOAT_EQ(piece.topLeft.color[1], 0.5f);
        EXPECT_FLOAT_EQ(piece.topLeft.color[3], 0.5f);
        EXPECT_FLOAT_EQ(piece.bottomRight.texCoord[0], 1.0f);
    }
}

// The window is turned by 90 degrees about its centre. A cache that used the upright rectangle
// would miss the turned corners.
TEST_F(WindowDrawData, TheDrawQuadPlacesTheLayerInsideTheWindow)
{
    window->GetActualState().Shape().SetRotation(90.0f);
    window->GetActualState().Shape().SetRotCenter(cml::vector2f(0.5f, 0.5f));
    window->ApplyActualChanges();
    const Engine::QUAD<float> quad = window->GetQuad();
    window->BuildLayerCache(GUIAnimKind::NORMAL, 0, 1.0f);
    ASSERT_EQ(NormalCache().quads.size(), 1u);
    // The picture turns with the window: its corners are the window's.
    const Engine::QUAD<float> placed = NormalCache().quads[0].GetQuad();
    EXPECT_TRUE(placed.IsNear(quad, 0.01f));
}

// Its slot runs while the window is still computing its quad, and calls back into that window: two
// getters, which must work, and a builder, which must do nothing.
struct NestedBuilder : SigSlot::has_slots {
    GUIWindow* window = nullptr;
    int calls = 0;
    // The nested GetQuad must not raise the signal again; the test checks that calls stays at 1.
    int onQuadChanged(GUIWindow*)
    {
        ++calls;
        // A getter nested in the computation takes no second hold; a builder is refused.
        window->GetColor();
        window->GetQuad();
        window->BuildLayerCache(GUIAnimKind::NORMAL, 0, 1.0f);
        return 0;
    }
};

TEST_F(WindowDrawData, ABuilderInsideAGetterOfTheSameWindowLeavesTheCacheStale)
{
    NestedBuilder builder;
    builder.window = window.get();
    window->sigQuadChanged.connect(&builder, &NestedBuilder::onQuadChanged);
    window->ApplyActualChanges();
    window->GetQuad();
    EXPECT_EQ(builder.calls, 1);
    EXPECT_TRUE(NormalCache().dirty);
    EXPECT_TRUE(NormalCache().quads.empty());
    // The identical call, made outside of any getter, now builds the cache. What stopped it before
    // was the nesting, not its arguments.
    window->BuildLayerCache(GUIAnimKind::NORMAL, 0, 1.0f);
    EXPECT_FALSE(NormalCache().dirty);
    EXPECT_EQ(NormalCache().quads.size(), 1u);
}

// The mark time is kept in proportion when the blend time changes. Half of the fade-out, 0.0625 of
// 0.125, becomes 0.125 of 0.25 on gaining the focus and 0.0625 again on losing it, so the mark's
// alpha stays at 0.5 throughout.
TEST_F(WindowDrawData, LosingTheFocusFadesTheMarkAndRebuildsWhenLazy)
{
    system.SetLazyUpdates(Engine::GUIUpdateMode::ONLY_IF_NEEDED);
    window->GetActualState().Layer(GUIAnimKind::MARK).SetAnimation(
        window->GetActualState().Layer(GUIAnimKind::NORMAL).GetAnimations(0)[0]);
    Engine::GUIOptions& options = window->GetActualState().Options();
    options.SetFocusFlags(Engine::GUIEventPropagation::NORMAL);
    options.SetBlendInTime(0.25f);
    options.SetBlendOutTime(0.125f);
    window->ApplyActualChanges();
    // Half faded out: gaining the focus keeps the factor.
    window->GetState().markTime = 0.0625f;
    ASSERT_EQ(window->SetFocus(true), window);
    EXPECT_FLOAT_EQ(window->GetState().markTime, 0.125f);
    // Held by reference, so the later checks see the cache as it is after the second focus change.
    const Engine::GUIDrawCache& mark = window->GetActualState().Layer(GUIAnimKind::MARK).GetDrawCache(0);
    ASSERT_EQ(mark.quads.size(), 1u);
    EXPECT_FLOAT_EQ(mark.quads[0].topLeft.color[3], 0.5f);
    ASSERT_EQ(window->SetFocus(false), window);
    EXPECT_FLOAT_EQ(window->GetState().markTime, 0.0625f);
    EXPECT_FALSE(window->GetState().focus);
    EXPECT_FLOAT_EQ(mark.quads[0].topLeft.color[3], 0.5f);
    EXPECT_FALSE(mark.dirty);
}

} // namespace WindowDrawDataTests
