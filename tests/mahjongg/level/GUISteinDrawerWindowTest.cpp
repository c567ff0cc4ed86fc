// The board window as the drawer and the camera see it: a GUI window's colour, its relative and
// pixel mappings and its redraw request.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUIFFD.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/rendering/SpriteQuad.h"
#include "engine/engine/resources/NodeFile.h"
#include "mahjongg/level/GUISteinDrawerWindow.h"
#include "support/RecordingSprite.h"

namespace BoardWindowTests {

// Builds an axis-parallel quad from its four edges. The tests pass it fractions of a window as
// well as screen pixels, so the unit is the caller's.
Engine::QUAD<float> Rect(float left, float top, float right, float bottom)
{
    return Engine::QUAD<float>(Engine::RECTANGLE<float>(left, top, right, bottom));
}

// A window over 100..300 x 50..150 of a 1000 x 500 screen.
struct BoardWindowFixture {
    BoardWindowFixture()
    {
        // The screen's size comes first because the window's shape is given in fractions of it:
        // 0.1 to 0.3 of 1000 is 100 to 300 across, 0.1 to 0.3 of 500 is 50 to 150 down.
        system.SetScreenQuad(Rect(0.0f, 0.0f, 1000.0f, 500.0f));
        // The window gets its own shared pointer here, after make_shared, because none exists yet
        // while its constructor runs.
        window->SetSharedThis(window);
        window->GetActualState().Shape().SetRelativ(Rect(0.1f, 0.1f, 0.3f, 0.3f));
        window->ApplyActualChanges();
    }

    // Sets the four corner positions only; the vertices' other fields stay as the default
    // constructor leaves them.
    static Engine::SpriteQuad Pixels(float left, float top, float right, float bottom)
    {
        Engine::SpriteQuad quad;
        quad.topLeft.position = cml::vector2f(left, top);
        quad.topRight.position = cml::vector2f(right, top);
        quad.bottomLeft.position = cml::vector2f(left, bottom);
        quad.bottomRight.position = cml::vector2f(right, bottom);
        return quad;
    }

    // The order of these members matters: the window takes the system's address and the board
    // takes the window. They are built in this order and destroyed in reverse, so the system
    // outlives both.
    Engine::GUISystem system;
    std::shared_ptr<Engine::GUIWindow> window = std::make_shared<Engine::GUIWindow>(&system);
    Mahjongg::GUISteinDrawerWindow board{window};
};

TEST(GUISteinDrawerWindow, TheColourIsTheWindowsOverEveryChannelWithItsAlpha)
{
    BoardWindowFixture fixture;
    // The colour has an alpha of its own next to the window's alpha, and the two multiply: 0.8 *
    // 0.5 gives the 0.4 expected in the last channel, while red, green and blue come through
    // unchanged.
    fixture.window->GetActualState().Options().SetColor(cml::vector4f(0.5f, 0.25f, 1.0f, 0.8f));
    fixture.window->GetActualState().Options().SetAlpha(0.5f);
    fixture.window->ApplyActualChanges();
    const cml::vector4f color = fixture.board.RefreshColor();
    EXPECT_FLOAT_EQ(color[0], 0.5f);
    EXPECT_FLOAT_EQ(color[1], 0.25f);
    EXPECT_FLOAT_EQ(color[2], 1.0f);
    EXPECT_FLOAT_EQ(color[3], 0.4f);
    EXPECT_TRUE(fixture.board.IsEnabled());
}

TEST(GUISteinDrawerWindow, RelativeQuadsLandInTheWindowAndPixelsStayInAnUprightOne)
{
    BoardWindowFixture fixture;
    // The window is 200 x 100 pixels at (100, 50), so 0.05 lands at 100 + 10 and 50 + 5, and 0.95
    // at 100 + 190 and 50 + 95.
    std::vector<Engine::QUAD<float>> relative{Rect(0.05f, 0.05f, 0.95f, 0.95f)};
    fixture.board.TransformQuads(relative);
    EXPECT_TRUE(relative[0].IsNear(Rect(110.0f, 55.0f, 290.0f, 145.0f), 0.01f));

    // Sprite quads arrive in screen pixels already, so a window that is not turned must neither
    // scale nor move them.
    std::vector<Engine::SpriteQuad> quads{BoardWindowFixture::Pixels(120.0f, 60.0f, 140.0f, 90.0f)};
    fixture.board.TransformSpriteQuads(quads);
    EXPECT_TRUE(quads[0].GetQuad().IsNear(Rect(120.0f, 60.0f, 140.0f, 90.0f), 0.01f));
}

TEST(GUISteinDrawerWindow, PixelsTurnWithTheWindow)
{
    BoardWindowFixture fixture;
    // The pivot is relative to the window: (0.5, 0.5) is its centre.
    fixture.window->GetActualState().Shape().SetRotation(90.0f);
    fixture.window->GetActualState().Shape().SetRotCenter(cml::vector2f(0.5f, 0.5f));
    fixture.window->ApplyActualChanges();
    // Read after the changes are applied, so this quad has the turned corners that both mappings
    // below are measured against.
    const Engine::QUAD<float> turned = fixture.window->GetQuad();

    // The window's upright rectangle starts at its first corner: its whole extent maps onto the
    // turned quad, corner by corner.
    const cml::vector2f start(turned.c0[0], turned.c0[1]);
    std::vector<Engine::SpriteQuad> quads{
        BoardWindowFixture::Pixels(start[0], start[1], start[0] + 200.0f, start[1] + 100.0f)};
    fixture.board.TransformSpriteQuads(quads);
    // The pixel mapping gets half a pixel of tolerance, the relative one below a hundredth.
    EXPECT_TRUE(quads[0].GetQuad().IsNear(turned, 0.5f));

    std::vector<Engine::QUAD<float>> relative{Rect(0.0f, 0.0f, 1.0f, 1.0f)};
    fixture.board.TransformQuads(relative);
    EXPECT_TRUE(relative[0].IsNear(turned, 0.01f));
}

TEST(GUISteinDrawerWindow, ADeformingWindowSetsTheDeformationModeWordOnly)
{
    BoardWindowFixture fixture;
    TestSupport::SpriteRenderer renderer;
    TestSupport::RecordingSprite& sprite = renderer.Sprite();
    fixture.system.SetSprite(&sprite);
    // Mode and extra colour are noted before the first PrepareSprite, so both later comparisons
    // are against an untouched sprite.
    const std::int32_t plain = sprite.GetEffectiveSpriteParam().mode;
    const cml::vector4f extra = sprite.GetEffectiveSpriteParam().extraColor;
    fixture.board.PrepareSprite(sprite);
    EXPECT_EQ(sprite.GetEffectiveSpriteParam().mode, plain) << "no deformation: nothing";

    Engine::XML::Node ffd;
    ASSERT_TRUE(Engine::XML::NodeFile::Deserialize(ffd, L"<FFD_PARAM><FFD CONTROL_PTS=\"4 3\"/></FFD_PARAM>"));
    ASSERT_TRUE(fixture.window->GetFFD().Load(ffd));
    fixture.window->GetActualState().Options().SetUseFFD(true);
    // The window deforms itself here: the deformation window it reports is the window, not another
    // one. This has to hold before PrepareSprite can be expected to change the mode.
    ASSERT_EQ(fixture.window->GetFFDWindow(), fixture.window.get());
    fixture.board.PrepareSprite(sprite);
    EXPECT_EQ(sprite.GetEffectiveSpriteParam().mode, fixture.system.GetFFDModeWord());
    EXPECT_EQ(sprite.GetEffectiveSpriteParam().extraColor, extra);
    // The renderer is declared after the fixture and so is destroyed before it. Detaching the
    // sprite keeps the system from holding a pointer to one that is gone.
    fixture.system.SetSprite(nullptr);
}

TEST(GUISteinDrawerWindow, ARedrawRequestMarksTheGUIChanged)
{
    BoardWindowFixture fixture;
    // Setting up the fixture may have marked the GUI as changed, so the flag is cleared first;
    // otherwise the test could pass without the request.
    fixture.system.SetGUIChanged(false);
    fixture.board.RequestRedraw();
    EXPECT_TRUE(fixture.system.IsGUIChanged());
}

} // namespace BoardWindowTests
