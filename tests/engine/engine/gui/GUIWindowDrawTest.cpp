// The window's drawing on a recording sprite batcher and a renderer that records its stencil
// states: the draw steps and their order, what counts as on screen, the marked layer, the text
// cursor, the stencil bits of clipping windows, the nesting bound and the GUI system's Draw.

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/animation/Animation2D.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUITestSupport.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/gui/GUIWindowCounters.h"
#include "engine/engine/rendering/IPostProcessRenderer.h"
#include "engine/engine/rendering/RenderStates.h"
#include "engine/engine/rendering/SpriteQuad.h"
#include "engine/engine/resources/MyEngine.h"
#include "platform/kernel/SlimReaderWriterLock.h"
#include "support/CpuTexture2D.h"
#include "support/LogLines.h"
#include "support/RecordingSprite.h"

// Named: the unity build joins this file with others that have their own helpers.
namespace WindowDrawTests {

using Engine::GUIAnimKind;
using Engine::GUIDrawStep;
using Engine::GUIWindow;
using Ptr = std::shared_ptr<GUIWindow>;
using Color = Engine::Texture2D::Color;

// What the renderer was asked for: stencil clears, and each depth/stencil state bound (null for
// the default one).
class StencilRenderer : public TestSupport::SpriteRenderer {
public:
    // The initial values describe the default state, so an entry made with Bound{} counts as
    // default. A State fills in the other fields and sets isDefault to false.
    struct Bound {
        bool isDefault = true;
        bool stencil = false;
        std::uint32_t readMask = 0;
        std::uint32_t writeMask = 0;
        Engine::StencilOp::Enumeration pass = Engine::StencilOp::KEEP;
        Engine::ComparisonFunc::Enumeration func = Engine::ComparisonFunc::NEVER;
    };

    // Records itself when it is applied and not when it is created. The list therefore shows the
    // order of binding, with the masks as they were at that moment.
    class State : public Engine::DepthStencilState {
    public:
        explicit State(StencilRenderer& owner)
            : m_owner(owner)
        {
        }
        void Apply(const std::int32_t& stencilRef) override
        {
            // The reference value is noted in the state itself and is not part of the recorded
            // entry.
            lastStencilRef = stencilRef;
            m_owner.bound.push_back(Bound{false, stencilEnable, stencilReadMask, stencilWriteMask,
                                          frontStencilPassOp, frontStencilFunc});
        }

    private:
        StencilRenderer& m_owner;
    };

    // Does nothing when applied. It exists so that blend states can be created and their release
    // counted.
    class Blend : public Engine::BlendState {
    public:
        void Apply() override {}
    };

    // The caller gets a weak pointer; the list of the base class holds the owning one. Without
    // that entry the state would be gone as soon as this method returns.
    std::weak_ptr<Engine::DepthStencilState> CreateDepthStencilState() override
    {
        auto state = std::make_shared<State>(*this);
        m_depthStencilStates.push_back(state);
        return state;
    }
    std::weak_ptr<Engine::BlendState> CreateBlendState() override
    {
        auto state = std::make_shared<Blend>();
        m_blendStates.push_back(state);
        return state;
    }
    // Only a clear of the stencil alone is noted, with its value. A clear that also takes colour
    // or depth passes without an entry, and each request reports success.
    bool Clear(const Engine::ClearRequest& request) override
    {
        if (request.clearStencil && !request.clearColor && !request.clearDepth)
            stencilClears.push_back(request.stencil);
        return true;
    }
    // Adds the depth/stencil and blend states still owned. Zero after a draw means that each state
    // created for it was released.
    std::size_t StatesHeld() const { return m_depthStencilStates.size() + m_blendStates.size(); }

    std::vector<Bound> bound;
    std::vector<std::int32_t> stencilClears;

protected:
    // Returning to the default state is recorded like any other binding, so the tests can see
    // where a window gives its state back.
    void ApplyDefaultDepthStencilState() override { bound.push_back(Bound{}); }
};

// Counts the draw-step signal per step.
struct StepListener : SigSlot::has_slots {
    std::vector<std::pair<GUIWindow*, GUIDrawStep::Enumeration>> calls;
    // Copied into the signal's handled argument on each call. It starts as false, so listening
    // alone reports no step as handled.
    bool handle = false;
    int onStep(GUIWindow* window, const GUIDrawStep::Enumeration& step, bool& handled)
    {
        calls.emplace_back(window, step);
        handled = handle;
        return 0;
    }
    int Count(GUIDrawStep::Enumeration step) const
    {
        int count = 0;
        for (const auto& call : calls)
            count += call.second == step ? 1 : 0;
        return count;
    }
};

// Fixture whose windows draw into a recording batcher. Each window is tinted with its own red
// value, and the order of these values in the recorded triangles tells what was drawn when.
class WindowDrawing : public testing::Test {
protected:
    WindowDrawing()
    {
        system.SetScreenQuad(GUITest::Rect(0.0f, 0.0f, 1000.0f, 500.0f));
        system.SetSprite(&Sprite());
        texture->Create(2, 2, {Color(1.0f, 1.0f, 1.0f, 1.0f), Color(1.0f, 1.0f, 1.0f, 1.0f),
                               Color(1.0f, 1.0f, 1.0f, 1.0f), Color(1.0f, 1.0f, 1.0f, 1.0f)});
    }

    // The batcher belongs to the renderer, so the stencil states and the triangles of a test come
    // from one connected pair.
    TestSupport::RecordingSprite& Sprite() { return renderer.Sprite(); }

    std::shared_ptr<Engine::Animation2D> Picture()
    {
        return std::make_shared<Engine::Animation2D>(L"", std::weak_ptr<Engine::Texture2D>(texture),
                                                     *Engine::MyEngine::Instance().GetAnimationManager());
    }

    // A window over the relative rectangle of its parent (or the screen), its NORMAL layer
    // showing the picture in the colour whose red is the tag.
    Ptr MakeWindow(float tag, const Engine::QUAD<float>& relative, GUIWindow* parent = nullptr)
    {
        auto window = std::make_shared<GUIWindow>(&system);
        window->SetSharedThis(window);
        // The half is added to round to the nearest number before the cast cuts off: 0.25 becomes
        // W25 and 0.0 becomes W0. The log tests rely on these names.
        window->SetName(L"W" + std::to_wstring(static_cast<int>(tag * 100.0f + 0.5f)));
        window->GetActualState().Shape().SetRelativ(relative);
        window->GetActualState().Options().SetColor(cml::vector4f(tag, 1.0f, 1.0f, 1.0f));
        window->GetActualState().Layer(GUIAnimKind::NORMAL).SetAnimation(Picture());
        if (parent != nullptr) {
            // An ASSERT macro returns without a value and so cannot stand in a method that returns
            // a window; the softer check is used instead.
            EXPECT_TRUE(parent->AddSubWindow(window));
        }
        // Comes after the window has joined its parent, since the relative rectangle is resolved
        // against that parent.
        window->ApplyActualChanges();
        return window;
    }

    // The tags of the pieces drawn, in order, one per quad (two triangles each).
    std::vector<float> DrawnTags()
    {
        std::vector<float> tags;
        const auto& triangles = renderer.Sprite().triangles;
        // Steps by two because a quad is recorded as two triangles, and reads the red of the first
        // one's first corner.
        for (std::size_t i = 0; i < triangles.size(); i += 2)
            tags.push_back(triangles[i].a.color[0]);
        return tags;
    }

    // Declared before the GUI system and so destroyed after it, because the system is given a
    // pointer to this renderer's batcher.
    StencilRenderer renderer;
    Engine::GUISystem system;
    std::shared_ptr<TestSupport::CpuTexture2D> texture = std::make_shared<TestSupport::CpuTexture2D>();
};

// The step list decides both the order and the content: reversing the two steps puts the parent
// over its child, and leaving SUBWINDOWS out drops the child altogether.
TEST_F(WindowDrawing, StepsRunInTheWindowsOrderAndOnlyThoseListed)
{
    const Ptr parent = MakeWindow(0.25f, GUITest::Rect(0.0f, 0.0f, 0.5f, 0.5f));
    const Ptr child = MakeWindow(0.5f, GUITest::Rect(0.25f, 0.25f, 0.75f, 0.75f), parent.get());
    parent->DrawToScreen();
    EXPECT_EQ(DrawnTags(), (std::vector<float>{0.25f, 0.5f}));

    Sprite().triangles.clear();
    parent->GetActualState().Options().SetDrawSteps({GUIDrawStep::SUBWINDOWS, GUIDrawStep::WINDOW});
    parent->DrawToScreen();
    EXPECT_EQ(DrawnTags(), (std::vector<float>{0.5f, 0.25f})) << "the sub-window first, the window over it";

    Sprite().triangles.clear();
    parent->GetActualState().Options().SetDrawSteps({GUIDrawStep::WINDOW, GUIDrawStep::TEXTS});
    parent->DrawToScreen();
    EXPECT_EQ(DrawnTags(), (std::vector<float>{0.25f})) << "no SUBWINDOWS step, no sub-window";
}

TEST_F(WindowDrawing, EqualLayersDrawInListOrderAndAHigherLayerLast)
{
    const Ptr parent = MakeWindow(0.25f, GUITest::Rect(0.0f, 0.0f, 1.0f, 1.0f));
    const Ptr first = MakeWindow(0.5f, GUITest::Rect(0.0f, 0.0f, 0.5f, 0.5f), parent.get());
    const Ptr second = MakeWindow(0.75f, GUITest::Rect(0.25f, 0.25f, 0.75f, 0.75f), parent.get());
    parent->DrawToScreen();
    EXPECT_EQ(DrawnTags(), (std::vector<float>{0.25f, 0.5f, 0.75f}));

    Sprite().triangles.clear();
    // Raising the first window's layer moves it behind its sibling in drawing order, and so on
    // top, without any change to the parent's list.
    first->GetActualState().Options().SetEbene(1);
    first->ApplyActualChanges();
    parent->DrawToScreen();
    EXPECT_EQ(DrawnTags(), (std::vector<float>{0.25f, 0.75f, 0.5f}));
}

// The step signals belong to the parent and are raised per frame, not per child. They are counted
// for a parent on screen, for one off screen and for one that does not draw sub-windows.
TEST_F(WindowDrawing, TheSubWindowStepSignalsOncePerFrameAndNotForAnOffScreenLeaf)
{
    const Ptr parent = MakeWindow(0.25f, GUITest::Rect(0.0f, 0.0f, 0.5f, 0.5f));
    const Ptr child = MakeWindow(0.5f, GUITest::Rect(0.25f, 0.25f, 0.75f, 0.75f), parent.get());
    StepListener listener;
    parent->sigDrawStep.connect(&listener, &StepListener::onStep);
    std::size_t layersBefore = 0;
    // A second listener that notes how many triangles exist when the sub-window step begins. The
    // list is emptied before each frame, so 2 means one quad: the parent's own layer.
    struct AtStep : SigSlot::has_slots {
        const TestSupport::RecordingSprite* sprite = nullptr;
        std::size_t* drawn = nullptr;
        int onStep(GUIWindow*, const GUIDrawStep::Enumeration& step, bool&)
        {
            if (step == GUIDrawStep::PRE_SUBWINDOWS)
                *drawn = sprite->triangles.size();
            return 0;
        }
    } at;
    at.sprite = &Sprite();
    at.drawn = &layersBefore;
    parent->sigDrawStep.connect(&at, &AtStep::onStep);

    for (int frame = 0; frame < 3; ++frame) {
        Sprite().triangles.clear();
        parent->DrawToScreen();
    }
    EXPECT_EQ(listener.Count(GUIDrawStep::PRE_SUBWINDOWS), 3);
    EXPECT_EQ(listener.Count(GUIDrawStep::POST_SUBWINDOWS), 3);
    EXPECT_EQ(listener.Count(GUIDrawStep::PRE_WINDOW), 3);
    EXPECT_EQ(layersBefore, 2u) << "after the window's own layer, before the sub-window's";

    // Off screen: the steps of its own are skipped, the sub-window steps follow DRAW_SUBWINDOWS.
    listener.calls.clear();
    // On a screen 1000 wide this gives 2000..3000, and the child, placed inside the parent, is off
    // screen as well.
    parent->GetActualState().Shape().SetRelativ(GUITest::Rect(2.0f, 0.0f, 3.0f, 0.5f));
    parent->ApplyActualChanges();
    parent->DrawToScreen();
    EXPECT_EQ(listener.Count(GUIDrawStep::PRE_WINDOW), 0);
    EXPECT_EQ(listener.Count(GUIDrawStep::PRE_SUBWINDOWS), 1);
    listener.calls.clear();
    parent->GetActualState().Options().SetDrawSubwindows(false);
    parent->DrawToScreen();
    EXPECT_TRUE(listener.calls.empty());
}

// The parent covers 1000..1500 and only touches the screen's edge. The child's -0.5 of its
// parent's 500 gives 750..1250, which reaches back in, so the child is drawn although its parent
// is not.
TEST_F(WindowDrawing, AWindowTouchingTheClipIsOffScreenButItsChildrenAreWalked)
{
    // The parent's left edge lies on the screen's right edge; its child reaches back in.
    const Ptr parent = MakeWindow(0.25f, GUITest::Rect(1.0f, 0.0f, 1.5f, 0.5f));
    const Ptr child = MakeWindow(0.5f, GUITest::Rect(-0.5f, 0.0f, 0.5f, 1.0f), parent.get());
    // The counter is shared by all windows and goes on from test to test, so only the difference
    // has a meaning.
    const std::int32_t before = Engine::GUIWindowCounters::drawnWindows.load();
    parent->DrawToScreen();
    EXPECT_EQ(DrawnTags(), (std::vector<float>{0.5f}));
    // Two are counted although only one drew a picture: a visible window that is walked counts
    // even when it lies off screen.
    EXPECT_EQ(Engine::GUIWindowCounters::drawnWindows.load() - before, 2);

    // An invisible window draws nothing and counts nothing, its subtree included.
    Sprite().triangles.clear();
    parent->GetActualState().Options().SetVisible(false);
    parent->ApplyActualChanges();
    const std::int32_t hidden = Engine::GUIWindowCounters::drawnWindows.load();
    parent->DrawToScreen();
    EXPECT_TRUE(DrawnTags().empty());
    EXPECT_EQ(Engine::GUIWindowCounters::drawnWindows.load(), hidden);
}

TEST_F(WindowDrawing, TheMarkLayerIsDrawnOnlyWhileTheWindowIsMarked)
{
    const Ptr window = MakeWindow(0.25f, GUITest::Rect(0.0f, 0.0f, 0.5f, 0.5f));
    window->GetActualState().Layer(GUIAnimKind::MARK).SetAnimation(Picture());
    window->DrawToScreen();
    EXPECT_EQ(DrawnTags().size(), 1u);

    Sprite().triangles.clear();
    // Any mark time above zero counts as marked here; the window has not been given the focus.
    window->GetState().markTime = 0.1f;
    window->DrawToScreen();
    EXPECT_EQ(DrawnTags().size(), 2u);
}

// The cached colour is changed by hand to 0.125. If the next frame shows that value the cache was
// replayed, and if it shows 0.25 it was built again, which must happen only once dirty is set.
TEST_F(WindowDrawing, AnUnchangedFrameReplaysTheCachesWithoutRebuilding)
{
    const Ptr window = MakeWindow(0.25f, GUITest::Rect(0.0f, 0.0f, 0.5f, 0.5f));
    window->DrawToScreen();
    Engine::GUIDrawCache& cache = window->GetActualState().Layer(GUIAnimKind::NORMAL).GetDrawCache(0);
    ASSERT_FALSE(cache.dirty);
    ASSERT_EQ(cache.quads.size(), 1u);
    // A rebuild would put the colour back.
    for (Engine::SpriteVertex* vertex : {&cache.quads[0].topLeft, &cache.quads[0].topRight,
                                         &cache.quads[0].bottomLeft, &cache.quads[0].bottomRight})
        vertex->color[0] = 0.125f;
    Sprite().triangles.clear();
    window->DrawToScreen();
    EXPECT_EQ(DrawnTags(), (std::vector<float>{0.125f}));

    cache.dirty = true;
    Sprite().triangles.clear();
    window->DrawToScreen();
    EXPECT_EQ(DrawnTags(), (std::vector<float>{0.25f}));
}

// Caches left dirty are filled during the draw under ALLWAYS. Under NEVER the NORMAL layer stays
// dirty and draws nothing, while BACKGROUND is built in both modes: two pieces against one.
TEST_F(WindowDrawing, UnderNeverOnlyTheBackgroundIsRebuiltWhileDrawing)
{
    struct Case {
        Engine::GUIUpdateMode::Enumeration mode;
        bool normalBuilt;
    };
    for (const Case& c : {Case{Engine::GUIUpdateMode::ALLWAYS, true}, Case{Engine::GUIUpdateMode::NEVER, false}}) {
        SCOPED_TRACE(Engine::GUIUpdateMode::ToString(c.mode));
        // Set back before the window is made. In the other modes ApplyActualChanges inside
        // MakeWindow would already build the NORMAL cache, and the draw would have nothing left to
        // show.
        system.SetLazyUpdates(Engine::GUIUpdateMode::ALLWAYS);
        const Ptr window = MakeWindow(0.25f, GUITest::Rect(0.0f, 0.0f, 0.5f, 0.5f));
        window->GetActualState().Layer(GUIAnimKind::BACKGROUND).SetAnimation(Picture());
        system.SetLazyUpdates(c.mode);
        Sprite().triangles.clear();
        window->DrawToScreen();
        const auto& layer = [&](GUIAnimKind::Enumeration kind) -> const Engine::GUIDrawCache& {
            return window->GetActualState().Layer(kind).GetDrawCache(0);
        };
        EXPECT_EQ(layer(GUIAnimKind::NORMAL).dirty, !c.normalBuilt);
        EXPECT_FALSE(layer(GUIAnimKind::BACKGROUND).dirty);
        EXPECT_EQ(DrawnTags().size(), c.normalBuilt ? 2u : 1u);
    }
}

TEST_F(WindowDrawing, TheTextCursorBlinksWithTheBlinkPhase)
{
    const Ptr window = MakeWindow(0.25f, GUITest::Rect(0.0f, 0.0f, 0.5f, 0.5f));
    Engine::GUIDrawCache cache;
    cache.quads.resize(3);
    // The -1 marks the place of the cursor among the ordinary quad indices. With the blink phase
    // on, three quads give 6 triangles; with it off, the two letters alone give 4.
    cache.indices = {0, -1, 1};
    window->DrawTextCache(Sprite(), cache, true);
    EXPECT_EQ(Sprite().triangles.size(), 6u);
    Sprite().triangles.clear();
    window->DrawTextCache(Sprite(), cache, false);
    EXPECT_EQ(Sprite().triangles.size(), 4u);
}

// The colour is looked up by the name of the batcher in use, so the entry for OTHER must have no
// effect. Whether it is given back after drawing depends on a separate option.
TEST_F(WindowDrawing, TheExtraPassColourOfTheBatchersNameIsSetAndGivenBack)
{
    const Ptr window = MakeWindow(0.25f, GUITest::Rect(0.0f, 0.0f, 0.5f, 0.5f));
    Engine::GUIOptions& options = window->GetActualState().Options();
    options.SetSetExtraPassColor(true);
    options.SetExtraPassColor({{L"OTHER", cml::vector4f(0.0f, 0.0f, 0.0f, 1.0f)},
                               {Sprite().GetName(), cml::vector4f(0.5f, 0.25f, 1.0f, 1.0f)}});
    // White is the colour found on entry, which makes it easy to tell from both entries of the
    // list.
    Sprite().SetExtraColor(cml::vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    window->PrepareSprite();
    EXPECT_EQ(Sprite().GetEffectiveSpriteParam().extraColor, cml::vector4f(0.5f, 0.25f, 1.0f, 1.0f));
    EXPECT_TRUE(window->IsRestoringExtraColor());

    window->DrawWindowLayers();
    EXPECT_EQ(Sprite().GetEffectiveSpriteParam().extraColor, cml::vector4f(0.5f, 0.25f, 1.0f, 1.0f))
        << "kept without RESET_EXTRA_PASS_COLOR";
    options.SetResetExtraPassColor(true);
    // White is set again first, because the draw before left the extra colour in place. This time
    // DrawWindowLayers must set the extra colour itself and then return to the white it found.
    Sprite().SetExtraColor(cml::vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    window->DrawWindowLayers();
    EXPECT_EQ(Sprite().GetEffectiveSpriteParam().extraColor, cml::vector4f(1.0f, 1.0f, 1.0f, 1.0f));
}

// Covers both kinds of input: positions relative to the draw quad, and pixel positions inside an
// upright rectangle that are carried over into the turned window.
TEST_F(WindowDrawing, SpriteQuadsArePlacedIntoTheTurnedWindow)
{
    const Ptr window = MakeWindow(0.25f, GUITest::Rect(0.1f, 0.1f, 0.3f, 0.3f)); // 100..300 x 50..150
    window->GetActualState().Shape().SetRotation(90.0f);
    window->GetActualState().Shape().SetRotCenter(cml::vector2f(0.5f, 0.5f));
    window->ApplyActualChanges();
    const Engine::QUAD<float> quad = window->GetQuad();

    // Relative input: the corners of the unit square become the window's corners and their own
    // texture coordinates.
    Engine::SpriteQuad unit;
    unit.topLeft.position = cml::vector2f(0.0f, 0.0f);
    unit.topRight.position = cml::vector2f(1.0f, 0.0f);
    unit.bottomLeft.position = cml::vector2f(0.0f, 1.0f);
    unit.bottomRight.position = cml::vector2f(1.0f, 1.0f);
    std::vector<Engine::SpriteQuad> quads{unit};
    // The last argument selects relative input. The draw quad is the full unit square, so each
    // corner must land on the window's corner of the same name.
    window->TransformSpriteQuads(quads, Engine::QUAD<float>(Engine::RECTANGLE<float>(0.0f, 0.0f, 1.0f, 1.0f)), true);
    EXPECT_TRUE(quads[0].GetQuad().IsNear(quad, 0.01f));
    EXPECT_EQ(quads[0].bottomRight.texCoord, cml::vector2f(1.0f, 1.0f));

    // Pixel input: the upright rectangle of the draw quad's area maps into the turned quad; the
    // right half of the window's left half.
    Engine::SpriteQuad pixels;
    const Engine::QUAD<float> leftHalf(Engine::RECTANGLE<float>(0.0f, 0.0f, 0.5f, 1.0f));
    const Engine::QUAD<float> area = quad.GetRelQuad(leftHalf);
    // The window is 200 x 100 pixels before turning, so its left half is 100 x 100. The rectangle
    // begins at the turned area's first corner but is not turned itself.
    const Engine::RECTANGLE<float> areaRect(area.c0, cml::vector2f(100.0f, 100.0f));
    // The middle of the top edge of the upright rectangle; the expected result is the point at the
    // same relative place in the turned area.
    pixels.topLeft.position = areaRect.GetRelPoint(cml::vector2f(0.5f, 0.0f));
    pixels.bottomRight.position = areaRect.GetRelPoint(cml::vector2f(1.0f, 1.0f));
    quads = {pixels};
    window->TransformSpriteQuads(quads, leftHalf, false);
    EXPECT_NEAR(quads[0].topLeft.position[0], area.GetRelPoint(cml::vector2f(0.5f, 0.0f))[0], 0.01f);
    EXPECT_NEAR(quads[0].topLeft.position[1], area.GetRelPoint(cml::vector2f(0.5f, 0.0f))[1], 0.01f);
    EXPECT_NEAR(quads[0].bottomRight.position[0], area.c2[0], 0.01f);
    EXPECT_NEAR(quads[0].bottomRight.position[1], area.c2[1], 0.01f);
}

// Bit 0 is set everywhere by clearing to 1. clip, at level 1, reads 1 and writes 2; inner, at
// level 2, reads 2 and writes 4. The window between them does not clip and takes no bit, so the
// levels count clipping windows and not depth in the tree.
TEST_F(WindowDrawing, ClippingWindowsGetTheNextBitWrittenWhereTheirAncestorsBitIsSet)
{
    const Ptr root = MakeWindow(0.25f, GUITest::Rect(0.0f, 0.0f, 1.0f, 1.0f));
    const Ptr clip = MakeWindow(0.5f, GUITest::Rect(0.0f, 0.0f, 0.5f, 0.5f), root.get());
    const Ptr plain = MakeWindow(0.75f, GUITest::Rect(0.0f, 0.0f, 1.0f, 1.0f), clip.get());
    const Ptr inner = MakeWindow(1.0f, GUITest::Rect(0.0f, 0.0f, 0.5f, 0.5f), plain.get());
    clip->GetActualState().Options().SetDrawInClientAreaOnly(true);
    inner->GetActualState().Options().SetDrawInClientAreaOnly(true);

    root->DrawToScreen();
    EXPECT_EQ(renderer.stencilClears, (std::vector<std::int32_t>{1}));
    EXPECT_EQ(root->GetStencilLevel(), -1);
    EXPECT_EQ(clip->GetStencilLevel(), 1);
    EXPECT_EQ(plain->GetStencilLevel(), -1);
    EXPECT_EQ(inner->GetStencilLevel(), 2);
    // The two shape passes, then the tests of the SUBWINDOWS steps, each followed by the state
    // bound before (the default) and the renderer's default at the end.
    ASSERT_GE(renderer.bound.size(), 4u);
    const StencilRenderer::Bound& first = renderer.bound[0];
    EXPECT_EQ(first.readMask, 1u);
    EXPECT_EQ(first.writeMask, 2u);
    EXPECT_EQ(first.pass, Engine::StencilOp::REPLACE);
    EXPECT_EQ(first.func, Engine::ComparisonFunc::EQUAL);
    EXPECT_TRUE(renderer.bound[1].isDefault);
    EXPECT_EQ(renderer.bound[2].readMask, 2u) << "inner is written where clip's bit is set";
    EXPECT_EQ(renderer.bound[2].writeMask, 4u);
    std::vector<std::uint32_t> tests;
    // The first four entries are the two shape passes, each a state followed by the default. From
    // there on only the tests made while sub-windows are drawn remain.
    for (std::size_t i = 4; i < renderer.bound.size(); ++i) {
        if (!renderer.bound[i].isDefault)
            tests.push_back(renderer.bound[i].readMask);
    }
    // clip's sub-windows are tested against bit 2 and inner's against 4; then 2 comes back, since
    // siblings drawn after inner would still belong to clip.
    EXPECT_EQ(tests, (std::vector<std::uint32_t>{2u, 4u, 2u})) << "inner gives back clip's test";
    EXPECT_TRUE(renderer.bound.back().isDefault);
    EXPECT_EQ(renderer.StatesHeld(), 0u) << "every state made for the pass is released";
    // Four windows drawn: the stencil shape (NORMAL layer) of each clip, then each layer.
    EXPECT_EQ(DrawnTags(), (std::vector<float>{0.5f, 1.0f, 0.25f, 0.5f, 0.75f, 1.0f}));
}

TEST_F(WindowDrawing, ATreeWithoutAClippingWindowCostsTheStencilBufferNothing)
{
    const Ptr root = MakeWindow(0.25f, GUITest::Rect(0.0f, 0.0f, 1.0f, 1.0f));
    // The returned pointer can be dropped, as the root's list keeps the window alive.
    MakeWindow(0.5f, GUITest::Rect(0.0f, 0.0f, 0.5f, 0.5f), root.get());
    // The GUI's own mode word, as the GUI system's Draw sets it.
    Sprite().SetParamMode(system.GetSpriteModeWord());
    const int flushes = Sprite().flushes;
    root->DrawToScreen();
    EXPECT_TRUE(renderer.stencilClears.empty());
    EXPECT_EQ(Sprite().flushes, flushes);
    EXPECT_EQ(DrawnTags(), (std::vector<float>{0.25f, 0.5f}));
}

// The masks must fit into 8 bits. Bit 0 is taken by the clear, and levels 1 to 7 write 2 to 128;
// an eighth would need 256, so windows 8 and 9 stay at -1.
TEST_F(WindowDrawing, PastSevenClippingWindowsAWindowGetsNoBitAndOneWarning)
{
    const Engine::LogCapture capture;
    // The first window does not clip, so an index in the chain equals the number of clipping
    // windows down to that point.
    std::vector<Ptr> chain{MakeWindow(0.0f, GUITest::Rect(0.0f, 0.0f, 1.0f, 1.0f))};
    for (int level = 1; level <= 9; ++level) {
        chain.push_back(MakeWindow(0.0f, GUITest::Rect(0.0f, 0.0f, 1.0f, 1.0f), chain.back().get()));
        chain.back()->GetActualState().Options().SetDrawInClientAreaOnly(true);
    }
    // Two frames are two stencil passes. Two windows go without a bit in each, yet one line per
    // pass is expected, not four.
    for (int frame = 0; frame < 2; ++frame)
        chain.front()->DrawToScreen();
    for (int level = 1; level <= 7; ++level)
        EXPECT_EQ(chain[static_cast<std::size_t>(level)]->GetStencilLevel(), level);
    EXPECT_EQ(chain[8]->GetStencilLevel(), -1);
    EXPECT_EQ(chain[9]->GetStencilLevel(), -1);
    for (const StencilRenderer::Bound& state : renderer.bound) {
        EXPECT_LE(state.writeMask, 255u);
        EXPECT_LE(state.readMask, 255u);
    }
    const std::vector<std::wstring> lines = GUITest::WindowLines(capture);
    ASSERT_EQ(lines.size(), 2u) << "one line per pass";
    EXPECT_EQ(lines[0], L"Engine::GUIWindow::CreateStencilBuffer ID: # W0: more than 7 clipping windows in one "
                        L"stencil pass; this one does not clip its sub-windows");
}

// A window with a stencil buffer of its own begins to count anew, so its level is 1 and not 2,
// although its parent clips too.
TEST_F(WindowDrawing, AWindowWithItsOwnStencilBufferRebuildsItAndRestoresTheTreesOnLeaving)
{
    const Ptr root = MakeWindow(0.25f, GUITest::Rect(0.0f, 0.0f, 1.0f, 1.0f));
    root->GetActualState().Options().SetDrawInClientAreaOnly(true);
    const Ptr owner = MakeWindow(0.5f, GUITest::Rect(0.0f, 0.0f, 0.5f, 0.5f), root.get());
    // A node sets this flag; the test reaches it through a load of its key.
    owner->Load(GUITest::Parse(LR"(<WINDOW><WINDOW_PARAMS CREATE_OWN_STENCILBUFFER="1"/></WINDOW>)"), true, nullptr);
    ASSERT_TRUE(owner->HasOwnStencilBuffer());
    // Shape and clipping are set after the load, so that what the window draws with does not
    // depend on what loading left in these fields.
    owner->GetActualState().Shape().SetRelativ(GUITest::Rect(0.0f, 0.0f, 0.5f, 0.5f));
    owner->GetActualState().Options().SetDrawInClientAreaOnly(true);
    owner->ApplyActualChanges();

    root->DrawToScreen();
    // The tree's pass, the owner's own on entering, the tree's again on leaving.
    EXPECT_EQ(renderer.stencilClears.size(), 3u);
    EXPECT_EQ(owner->GetStencilLevel(), 1) << "bit 1 of its own pass";
    EXPECT_EQ(root->GetStencilLevel(), 1);
}

// The chain has 70 windows, of which 64 are drawn and 64 updated in each frame. Unlike the stencil
// warning, the line for each of the two walks appears once and is not repeated in the second
// frame.
TEST_F(WindowDrawing, ATreeDeeperThanTheBoundIsDrawnAndUpdatedTo64LevelsWithOneErrorLine)
{
    const Engine::LogCapture capture;
    std::vector<Ptr> chain{MakeWindow(0.0f, GUITest::Rect(0.0f, 0.0f, 1.0f, 1.0f))};
    for (int level = 2; level <= 70; ++level)
        chain.push_back(MakeWindow(0.0f, GUITest::Rect(0.0f, 0.0f, 1.0f, 1.0f), chain.back().get()));
    // Stepped by hand between drawing and updating, so that each update sees a fixed 0.01 of
    // elapsed time and not the real clock.
    GUITest::SteppedTimer timer;
    for (int frame = 0; frame < 2; ++frame) {
        const std::int32_t drawn = Engine::GUIWindowCounters::drawnWindows.load();
        const std::int32_t updated = Engine::GUIWindowCounters::updatedWindows.load();
        chain.front()->DrawToScreen();
        timer.Step(0.01);
        chain.front()->Update(timer, true);
        EXPECT_EQ(Engine::GUIWindowCounters::drawnWindows.load() - drawn, 64);
        EXPECT_EQ(Engine::GUIWindowCounters::updatedWindows.load() - updated, 64);
    }
    EXPECT_EQ(GUITest::WindowLines(capture),
              (std::vector<std::wstring>{
                  L"Engine::GUIWindow::Draw ID: # W0: sub-windows deeper than 64 levels skipped",
                  L"Engine::GUIWindow::Update ID: # W0: sub-windows deeper than 64 levels skipped"}));
}

// The draw must use the system's own sprite parameters inside and leave the caller's as they were.
// It also checks that the windows are visited in the order in which the system holds them.
TEST_F(WindowDrawing, TheGUISystemDrawsItsWindowsBackToFrontWithItsOwnSpriteParameters)
{
    system.Load(GUITest::Parse(LR"(<GUI><WINDOW NAME="BACK"/><WINDOW NAME="FRONT"/><WINDOW NAME="MIDDLE"/></GUI>)"));
    ASSERT_EQ(system.GetWindows().size(), 3u);
    StepListener listener;
    for (const auto& window : system.GetWindows())
        window->sigDrawStep.connect(&listener, &StepListener::onStep);
    // An extra colour of 0.5 differs from the white that the GUI draws with, so both the change
    // and its undoing can be seen.
    Sprite().SetSpriteParam(Engine::SpriteParam(0, 0, cml::vector4f(0.5f, 0.5f, 0.5f, 0.5f)));

    // Reads the batcher's parameters from within a draw step, the only time at which the GUI's own
    // values are in place.
    struct Seen : SigSlot::has_slots {
        Engine::SpriteParam param;
        const TestSupport::RecordingSprite* sprite = nullptr;
        int onStep(GUIWindow*, const GUIDrawStep::Enumeration&, bool&)
        {
            param = sprite->GetSpriteParam();
            return 0;
        }
    } seen;
    seen.sprite = &Sprite();
    system.GetWindows().front()->sigDrawStep.connect(&seen, &Seen::onStep);
    const int flushes = Sprite().flushes;
    system.Draw();

    std::vector<std::wstring> order;
    for (const auto& call : listener.calls) {
        // The loaded windows are points, off screen: only the sub-window steps run.
        if (call.second == GUIDrawStep::PRE_SUBWINDOWS)
            order.push_back(call.first->GetName());
    }
    // The expected order is read from the system and not written out, so it follows whatever order
    // the system gave the loaded windows.
    std::vector<std::wstring> expected;
    for (const auto& window : system.GetWindows())
        expected.push_back(window->GetName());
    EXPECT_EQ(order, expected);
    EXPECT_EQ(seen.param.flags, 0u);
    EXPECT_EQ(seen.param.mode, 1);
    EXPECT_EQ(seen.param.extraColor, cml::vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_GT(Sprite().flushes, flushes);
    EXPECT_EQ(Sprite().GetSpriteParam().extraColor, cml::vector4f(0.5f, 0.5f, 0.5f, 0.5f)) << "given back";
}

// Work handed over without a lock runs at once. Handed over under two nested locks it waits for
// the outer one to end, not just for the inner, even though the two belong to different GUI
// systems.
TEST_F(WindowDrawing, WorkWaitingForTheFrameLockRunsWhenTheLastHoldEnds)
{
    std::vector<int> ran;
    // The vector is declared before the locks, so the reference captured by the waiting work is
    // still valid when it runs.
    Engine::GUISystem::RunAfterFrameLock([&ran] { ran.push_back(0); });
    EXPECT_EQ(ran, (std::vector<int>{0})) << "no lock held: at once";
    {
        const Engine::GUISystem::FrameLock outer(system);
        Engine::GUISystem other;
        {
            const Engine::GUISystem::FrameLock inner(other);
            EXPECT_TRUE(Engine::LoopLockBarrier::Active());
            // The checks inside the work prove the order at release: the lock and the loop barrier
            // must both be gone before the work is called.
            Engine::GUISystem::RunAfterFrameLock([&ran] {
                ran.push_back(1);
                EXPECT_FALSE(Engine::GUISystem::HoldsFrameLock());
                EXPECT_FALSE(Engine::LoopLockBarrier::Active()) << "a loop lock may be taken here";
            });
        }
        EXPECT_TRUE(Engine::GUISystem::HoldsFrameLock());
        // Still one entry: the end of the inner hold did not start the work.
        EXPECT_EQ(ran.size(), 1u);
    }
    EXPECT_EQ(ran, (std::vector<int>{0, 1}));
}

// The render step keeps the graphics context inside its scene; a thread that must wait for the
// frame lock hands back what it keeps (its before-blocking hook) first, and only then.
TEST(FrameLockWait, AThreadThatMustWaitRunsItsBeforeBlockingHookFirst)
{
    // Static, so the lambda below can use it without a capture and still convert to a plain
    // function pointer. Atomic, because the waiting thread counts while the main thread reads.
    static std::atomic<int> s_hookRuns{0};
    const auto countRun = [] { ++s_hookRuns; };
    Engine::GUISystem system;
    {
        Platform::SetBeforeBlockingHook(countRun);
        const Engine::GUISystem::FrameLock free(system);
        Platform::SetBeforeBlockingHook(nullptr);
        EXPECT_EQ(s_hookRuns.load(), 0) << "a lock taken at once keeps everything";
    }
    // Kept in a unique_ptr so that the lock can be released at a chosen point, before the end of
    // the scope.
    auto held = std::make_unique<Engine::GUISystem::FrameLock>(system);
    std::thread waiter([&system, countRun] {
        // Set on the thread that is going to wait, just before it asks for the lock, and cleared
        // once it has it.
        Platform::SetBeforeBlockingHook(countRun);
        const Engine::GUISystem::FrameLock waited(system);
        Platform::SetBeforeBlockingHook(nullptr);
    });
    // Bounds the wait to ten seconds, so a hook that never runs gives a failed check and not a
    // test that hangs.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (s_hookRuns.load() == 0 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Must not end the test on failure: the lock has to be released and the thread joined in any
    // case, as destroying a joinable std::thread terminates the program.
    EXPECT_EQ(s_hookRuns.load(), 1) << "ran while the lock was still held";
    // Has to come before the join. The waiter can finish only after it gets the lock, so the other
    // order would block for good.
    held.reset();
    waiter.join();
    // Checked again after the join, when the waiter has gone through the whole wait: the hook ran
    // once and not a second time on getting the lock.
    EXPECT_EQ(s_hookRuns.load(), 1);
}

} // namespace WindowDrawTests
