// Which window lies under a screen point: layer order, edges, clipping, the cursor-routing mode
// with its focus flags, input filters and the pixel test on the window's texture.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/animation/Animation2D.h"
#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUITestSupport.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/resources/MyEngine.h"
#include "support/CpuTexture2D.h"
#include "support/RecordingSprite.h"

// Named: the unity build joins this file with others that have their own helpers.
namespace WindowHitTests {

using Engine::GUIWindow;
using Ptr = std::shared_ptr<GUIWindow>;
using Color = Engine::Texture2D::Color;
constexpr std::int32_t kGeometry = 0;
constexpr std::int32_t kCursor = 1;

// Counts the pixels read from it.
class CountingTexture : public TestSupport::CpuTexture2D {
public:
    int reads = 0;

protected:
    bool readPixelImpl(Color& color, std::uint32_t x, std::uint32_t y) override
    {
        ++reads;
        return CpuTexture2D::readPixelImpl(color, x, y);
    }
};

class WindowHits : public testing::Test {
protected:
    WindowHits()
    {
        system.SetScreenQuad(GUITest::Rect(0.0f, 0.0f, 1000.0f, 500.0f));
        system.SetSprite(&sprite);
        root = Make(L"ROOT", 0.0f, 0.0f, 1.0f, 1.0f);
    }

    // Relative to the parent; the root covers the screen, so its children's edges are tenths of
    // 1000 x 500 pixels. Windows take the focus (the default FOCUS_FLAGS ignores them).
    Ptr Make(const std::wstring& name, float left, float top, float right, float bottom)
    {
        auto window = std::make_shared<GUIWindow>(&system);
        window->SetSharedThis(window);
        window->SetName(name);
        window->GetActualState().Shape().SetRelativ(GUITest::Rect(left, top, right, bottom));
        window->GetActualState().Options().SetFocusFlags(Engine::GUIEventPropagation::NORMAL);
        return window;
    }

    Ptr Add(const Ptr& parent, const std::wstring& name, float left, float top, float right, float bottom)
    {
        Ptr window = Make(name, left, top, right, bottom);
        EXPECT_TRUE(parent->AddSubWindow(window));
        return window;
    }

    std::wstring At(int x, int y, std::int32_t mode = kGeometry)
    {
        root->ApplyActualChanges();
        const Ptr hit = root->GetWindowAt(cml::vector2i(x, y), mode);
        return hit ? hit->GetName() : L"none";
    }

    Engine::GUISystem system;
    TestSupport::RecordingSprite sprite;
    Ptr root;
};

TEST_F(WindowHits, LayersDecideWhichOverlappingSiblingIsHit)
{
    struct Case {
        const char* what;
        float ebeneA;
        float inputA;
        float ebeneB;
        const wchar_t* hit;
        std::vector<std::wstring> drawn;
    };
    const Case cases[] = {
        {"equal layers: the later added", 0.0f, -1.0f, 0.0f, L"B", {L"A", L"B"}},
        {"the higher layer", 2.0f, -1.0f, 0.0f, L"A", {L"B", L"A"}},
        {"EBENE_INPUT 5 over EBENE 2", 1.0f, 5.0f, 2.0f, L"A", {L"A", L"B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        root = Make(L"ROOT", 0.0f, 0.0f, 1.0f, 1.0f);
        const Ptr a = Add(root, L"A", 0.1f, 0.1f, 0.5f, 0.5f);
        const Ptr b = Add(root, L"B", 0.1f, 0.1f, 0.5f, 0.5f);
        a->GetActualState().Options().SetEbene(c.ebeneA);
        a->GetActualState().Options().SetEbeneInput(c.inputA);
        b->GetActualState().Options().SetEbene(c.ebeneB);
        EXPECT_EQ(At(200, 100), c.hit);
        std::vector<std::wstring> drawn;
        for (const Ptr& window : root->GetSubWindows())
            drawn.push_back(window->GetName());
        EXPECT_EQ(drawn, c.drawn);
    }
}

TEST_F(WindowHits, EdgesOfTheRectangleCount)
{
    Add(root, L"W", 0.125f, 0.25f, 0.25f, 0.5f);
    // 125..250 x 125..250 on the screen.
    EXPECT_EQ(At(190, 190), L"W");
    EXPECT_EQ(At(250, 190), L"W");
    EXPECT_EQ(At(190, 250), L"W");
    EXPECT_EQ(At(251, 190), L"ROOT");
    // Off the screen nothing is hit.
    EXPECT_EQ(At(1001, 10), L"none");
}

TEST_F(WindowHits, CursorModeHonoursFocusFlagsAndVisibility)
{
    const Ptr parent = Add(root, L"P", 0.0f, 0.0f, 0.5f, 0.5f);
    Add(parent, L"C", 0.0f, 0.0f, 0.5f, 0.5f);
    root->GetActualState().Options().SetFocusFlags(Engine::GUIEventPropagation::IGNORE_THIS);
    struct Case {
        const char* what;
        std::int32_t focusFlags;
        std::int32_t mode;
        const wchar_t* onChild;
        const wchar_t* onParentOnly;
    };
    const Case cases[] = {
        {"normal", Engine::GUIEventPropagation::NORMAL, kCursor, L"C", L"P"},
        {"IGNORE_THIS", Engine::GUIEventPropagation::IGNORE_THIS, kCursor, L"C", L"none"},
        {"IGNORE_THIS, geometry only", Engine::GUIEventPropagation::IGNORE_THIS, kGeometry, L"C", L"P"},
        {"IGNORE_SUBS", Engine::GUIEventPropagation::IGNORE_SUBS, kCursor, L"P", L"P"},
        {"IGNORE_SUBS, any other mode", Engine::GUIEventPropagation::IGNORE_SUBS, 2, L"C", L"P"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        parent->GetActualState().Options().SetFocusFlags(c.focusFlags);
        // The child covers 0..125 x 0..62 of the parent's 0..500 x 0..250.
        EXPECT_EQ(At(60, 30, c.mode), c.onChild);
        EXPECT_EQ(At(400, 200, c.mode), c.onParentOnly);
    }

    // A window nobody sees is no target for the cursor, but still geometry.
    parent->GetActualState().Options().SetFocusFlags(Engine::GUIEventPropagation::NORMAL);
    parent->GetActualState().Options().SetAlpha(0.0f);
    parent->ApplyActualChanges();
    EXPECT_EQ(At(400, 200, kCursor), L"none");
    EXPECT_EQ(At(400, 200, kGeometry), L"P");
    EXPECT_EQ(At(60, 30, kGeometry), L"C");
}

TEST_F(WindowHits, DisabledWindowsAreNotHit)
{
    const Ptr window = Add(root, L"W", 0.1f, 0.1f, 0.2f, 0.2f);
    window->GetActualState().Options().SetEnabled(false);
    window->SetDirty(false, false, false, true);
    EXPECT_EQ(At(150, 75), L"ROOT");
}

TEST_F(WindowHits, ClientAreaClipsTheSubWindows)
{
    const Ptr parent = Add(root, L"P", 0.0f, 0.0f, 0.2f, 0.2f);
    // Reaches from 50 to 300 across, beyond the parent's 200.
    const Ptr child = Add(parent, L"C", 0.25f, 0.25f, 1.5f, 0.75f);
    EXPECT_EQ(At(250, 50), L"C");
    parent->GetActualState().Options().SetDrawInClientAreaOnly(true);
    EXPECT_EQ(At(250, 50), L"ROOT");
    EXPECT_EQ(At(150, 50), L"C");
    // A parent wholly off screen lets none of its sub-windows be hit, even where they are on
    // screen.
    parent->GetActualState().Shape().SetRelativ(GUITest::Rect(-0.5f, 0.0f, -0.3f, 0.2f));
    parent->ApplyActualChanges();
    child->GetActualState().Shape().SetRelativ(GUITest::Rect(0.25f, 0.25f, 4.0f, 0.75f));
    child->ApplyActualChanges();
    EXPECT_EQ(At(20, 50), L"ROOT");
    parent->GetActualState().Options().SetDrawInClientAreaOnly(false);
    EXPECT_EQ(At(20, 50), L"C");
}

TEST_F(WindowHits, InputFiltersCombineTheirConditions)
{
    const Ptr a = Add(root, L"A", 0.0f, 0.0f, 0.1f, 0.1f);
    const Ptr b = Add(root, L"B", 0.5f, 0.5f, 0.6f, 0.6f);
    Engine::GUIWindowSearchParam isB;
    isB.nameMode = 1;
    isB.name = L"B";
    struct Case {
        bool all;
        bool invert;
        bool emptyPasses;
        bool aPasses;
        bool bPasses;
    };
    // AND starts true and ANDs, OR starts false and ORs; INVERT swaps the two rules.
    const Case cases[] = {
        {true, false, true, false, true},
        {false, false, false, false, true},
        {true, true, false, false, true},
        {false, true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "AND " << c.all << " INVERT " << c.invert);
        Engine::GUIWindowSearch filter;
        filter.all = c.all;
        filter.invert = c.invert;
        system.ClearInputFilters();
        system.AddInputFilter(filter);
        EXPECT_EQ(a->PassesInputFilters(), c.emptyPasses);
        filter.params.push_back(isB);
        system.ClearInputFilters();
        system.AddInputFilter(filter);
        EXPECT_EQ(a->PassesInputFilters(), c.aPasses);
        EXPECT_EQ(b->PassesInputFilters(), c.bPasses);
    }
    // A window that fails a filter is passed over: the point falls through to the root, which
    // fails it too.
    EXPECT_EQ(At(50, 25), L"none");
    EXPECT_EQ(At(550, 275), L"B");
    system.ClearInputFilters();
    EXPECT_EQ(At(50, 25), L"A");
}

class PixelHits : public WindowHits {
protected:
    PixelHits()
    {
        // Left texel opaque, right texel transparent.
        texture->Create(2, 1, {Color(1.0f, 1.0f, 1.0f, 1.0f), Color(1.0f, 1.0f, 1.0f, 0.0f)});
        back = Add(root, L"BACK", 0.0f, 0.0f, 0.5f, 0.5f);
        front = Add(root, L"FRONT", 0.1f, 0.1f, 0.3f, 0.3f);
        front->GetActualState().Options().SetCheckPixels(true);
    }

    std::shared_ptr<CountingTexture> texture = std::make_shared<CountingTexture>();
    Ptr back;
    Ptr front;
};

TEST_F(PixelHits, ATransparentPixelLetsTheClickFallThrough)
{
    auto animation = std::make_shared<Engine::Animation2D>(
        L"", std::weak_ptr<Engine::Texture2D>(texture), *Engine::MyEngine::Instance().GetAnimationManager());
    front->GetActualState().Layer(Engine::GUIAnimKind::NORMAL).SetAnimation(animation);
    // FRONT covers 100..300 x 50..150: its left half shows the opaque texel.
    EXPECT_EQ(At(150, 100), L"FRONT");
    EXPECT_EQ(At(250, 100), L"BACK");
    EXPECT_EQ(texture->reads, 2);
    // Without the pixel test the whole quad counts.
    front->GetActualState().Options().SetCheckPixels(false);
    EXPECT_EQ(At(250, 100), L"FRONT");
}

TEST_F(PixelHits, TextureCoordinatesOutsideTheTextureMissWithoutReading)
{
    // Both texels opaque; the piece shows the texture twice across (a tiled layout).
    texture->Create(2, 1, {Color(1.0f, 1.0f, 1.0f, 1.0f), Color(1.0f, 1.0f, 1.0f, 1.0f)});
    root->ApplyActualChanges();
    front->UpdateCachedValues();
    Engine::GUIDrawCache& cache = front->GetActualState().Layer(Engine::GUIAnimKind::NORMAL).GetDrawCache(0);
    const Engine::QUAD<float>& quad = front->GetQuad();
    Engine::SpriteQuad piece;
    piece.topLeft.position = quad.c0;
    piece.topRight.position = quad.c1;
    piece.bottomRight.position = quad.c2;
    piece.bottomLeft.position = quad.c3;
    piece.topLeft.texCoord = cml::vector2f(0.0f, 0.0f);
    piece.topRight.texCoord = cml::vector2f(2.0f, 0.0f);
    piece.bottomRight.texCoord = cml::vector2f(2.0f, 1.0f);
    piece.bottomLeft.texCoord = cml::vector2f(0.0f, 1.0f);
    piece.texture = texture;
    cache.quads = {piece};
    cache.dirty = false;
    EXPECT_EQ(At(120, 100), L"FRONT");
    EXPECT_EQ(texture->reads, 1);
    EXPECT_EQ(At(250, 100), L"BACK");
    EXPECT_EQ(texture->reads, 1);
}

TEST_F(PixelHits, UnderTheFrameLockASuspendedTextureWaitsUntilTheLockIsReleased)
{
    auto animation = std::make_shared<Engine::Animation2D>(
        L"", std::weak_ptr<Engine::Texture2D>(texture), *Engine::MyEngine::Instance().GetAnimationManager());
    front->GetActualState().Layer(Engine::GUIAnimKind::NORMAL).SetAnimation(animation);
    EXPECT_EQ(At(250, 100), L"BACK");
    texture->Suspend();
    ASSERT_TRUE(texture->IsSuspended());
    {
        // The render step holds the graphics device while it waits for this lock: resuming here
        // could wait for ever. The window's quad decides meanwhile.
        const Engine::GUISystem::FrameLock lock(system);
        EXPECT_EQ(At(250, 100), L"FRONT");
        EXPECT_EQ(texture->resumeCalls, 0);
    }
    EXPECT_EQ(texture->resumeCalls, 1);
    EXPECT_EQ(At(250, 100), L"BACK");
}

} // namespace WindowHitTests
