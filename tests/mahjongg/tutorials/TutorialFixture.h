/*
 * Sets up the parts a tutorial needs to be laid out and drawn without a real screen, and offers
 * helpers to describe windows and measure the result. A test passes window markup, for instance
 * from Window, to TutorialScreen, loads a tutorial file into its manager, lets the GUI draw, and
 * can hand the recorded sprites to DrawnBounds. The display and the animations belong to the
 * shared engine instance, while the GUI, the sprite and the manager belong to the screen object.
 */
#pragma once
// A GUI system on a 1000 × 1000 screen drawing with a recording sprite, a render target of
// 1024 × 768, the animations "ARROW" (32 × 16), "DARK" (4 × 4) and "FLAT" (8 × 0) in the engine,
// and a tutorial manager over the GUI system.

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUITestSupport.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/SpriteDesc.h"
#include "engine/engine/rendering/SpriteVertex.h"
#include "engine/engine/resources/MyEngine.h"
#include "mahjongg/tutorials/TutorialManager.h"
#include "support/CpuTexture2D.h"
#include "support/EngineReset.h"
#include "support/RecordingSprite.h"

namespace TutorialTest {

using GUITest::Parse;

class SizedTexture final : public TestSupport::CpuTexture2D {
public:
    SizedTexture(std::uint32_t width, std::uint32_t height) { Create(width, height, {}); }
};

// A window whose actual look and goal "ON" is the relative rectangle of its parent; "OFF" too.
inline std::wstring Window(const std::wstring& name, const std::wstring& rect, const std::wstring& inside = {})
{
    // ON and OFF use the same shape, so switching the goal doesn't move the window. The rect
    // argument is attribute text for the RELATIV tag, and inside takes further windows, which
    // makes the helper nestable.
    return L"<WINDOW NAME=\"" + name + L"\"><WINDOW_PARAMS ACTUAL_GOAL=\"ON\"><SHAPE_GOALS><SHAPE_GOAL NAME=\"PLACE\">"
           L"<RELATIV " + rect + L"/></SHAPE_GOAL></SHAPE_GOALS><ANIM_GOALS>"
           L"<ANIM_GOAL NAME=\"ON\" SHAPE=\"PLACE\"/><ANIM_GOAL NAME=\"OFF\" SHAPE=\"PLACE\"/>"
           L"</ANIM_GOALS></WINDOW_PARAMS>" + inside + L"</WINDOW>";
}

// Starts inside out, so the first corner sets all four edges. If nothing was drawn, left stays
// greater than right. The upper edges need lowest(), since min() of a float is a tiny positive
// number and would hide negative positions.
struct Bounds {
    float left = std::numeric_limits<float>::max();
    float top = std::numeric_limits<float>::max();
    float right = std::numeric_limits<float>::lowest();
    float bottom = std::numeric_limits<float>::lowest();
};

// The box around every corner the sprite was handed.
inline Bounds DrawnBounds(const std::vector<Engine::SpriteDesc>& sprites)
{
    Bounds b;
    for (const Engine::SpriteDesc& sprite : sprites) {
        Engine::SpriteVertex corners[4];
        sprite.GetVertices(corners[0], corners[1], corners[2], corners[3]);
        // All four corners are compared, so turned or mirrored sprites are measured correctly:
        // corners at x 30 and 10 give left 10 and right 30 in either order.
        for (const Engine::SpriteVertex& corner : corners) {
            b.left = std::min(b.left, corner.position[0]);
            b.right = std::max(b.right, corner.position[0]);
            b.top = std::min(b.top, corner.position[1]);
            b.bottom = std::max(b.bottom, corner.position[1]);
        }
    }
    return b;
}

struct TutorialScreen {
    explicit TutorialScreen(const std::wstring& windows = {})
    {
        Engine::MyEngine& engine = Engine::MyEngine::Instance();
        // The render size differs from the 1000 × 1000 GUI quad set next, so a position computed
        // in the wrong one of the two shows up in a test.
        engine.GetDisplay()->GetBaseParams().actualMode.SetRenderResolution(1024, 768);
        gui.SetScreenQuad(GUITest::Rect(0.0f, 0.0f, 1000.0f, 1000.0f));
        // The markup is wrapped in a GUI root here, so callers pass bare WINDOW elements. Without
        // windows the GUI is left unloaded.
        if (!windows.empty())
            gui.Load(Parse(L"<GUI>" + windows + L"</GUI>"));
        gui.SetSprite(&sprite);
        engine.GetAnimationManager()->AddDefaultAnimationFromTexture(L"ARROW", arrowTexture);
        engine.GetAnimationManager()->AddDefaultAnimationFromTexture(L"DARK", darkTexture);
        engine.GetAnimationManager()->AddDefaultAnimationFromTexture(L"FLAT", flatTexture);
        // The first name is the profile variable that switches tutorials on, the second the
        // profile's data node that lists the shown strips.
        manager = std::make_unique<Tutorial::TutorialManager>(L"SHOW_TUTORIALS", L"SHOWN_TUTORIALSTRIPS", nullptr, &gui);
    }
    // Runs before the members are destroyed, so the GUI lets go of the sprite while both still
    // exist.
    ~TutorialScreen() { gui.SetSprite(nullptr); }

    void Load(const std::wstring& tutorialFile) { manager->Load(Parse(tutorialFile)); }
    std::shared_ptr<Engine::GUIWindow> Find(const std::wstring& name) const { return gui.FindWindow(name); }

    // The member initializers run before the constructor body, which registers these textures with
    // the engine.
    std::shared_ptr<SizedTexture> arrowTexture = std::make_shared<SizedTexture>(32, 16);
    std::shared_ptr<SizedTexture> darkTexture = std::make_shared<SizedTexture>(4, 4);
    // A picture of no height: no proportions to keep.
    std::shared_ptr<SizedTexture> flatTexture = std::make_shared<SizedTexture>(8, 0);
    TestSupport::RecordingSprite sprite;
    Engine::GUISystem gui;
    // Works on the address of gui, so it is declared after it and destroyed first.
    std::unique_ptr<Tutorial::TutorialManager> manager;
};

} // namespace TutorialTest
