// Tutorial files' prefab pools: the input's root, read as the "PREFAB" block of a tutorial file,
// into a tutorial manager over a GUI system of windows "W0" to "W3" (W3 a sub-window of W2, with
// the shape goal "S") drawn by a recording sprite, with the animation "A" (8 × 8). Every pool
// page is copied, shown, updated through its delay and relayouts, laid out, drawn in every step
// of every window, its windows clicked, then hidden.
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "fuzz/FuzzTarget.h"
#include "mahjongg/tutorials/IAction.h"
#include "mahjongg/tutorials/TutorialManager.h"
#include "mahjongg/tutorials/TutorialPage.h"
#include "support/CpuTexture2D.h"
#include "support/RecordingSprite.h"

namespace {

class Picture final : public TestSupport::CpuTexture2D {
public:
    Picture() { Create(8, 8, {}); }
};

std::wstring Window(int i, const std::wstring& inside = {})
{
    return L"<WINDOW NAME=\"W" + std::to_wstring(i) +
           L"\"><WINDOW_PARAMS><SHAPE_GOALS><SHAPE_GOAL NAME=\"S\"><RELATIV L=\"0.1\" T=\"0.2\" R=\"0.5\" B=\"0.6\"/>"
           L"</SHAPE_GOAL></SHAPE_GOALS><ANIM_GOALS><ANIM_GOAL NAME=\"ON\" SHAPE=\"S\" SPEED=\"2\"/>"
           L"<ANIM_GOAL NAME=\"OFF\" SPEED=\"4\"/></ANIM_GOALS></WINDOW_PARAMS>" + inside + L"</WINDOW>";
}

void Run(Fuzz::Bytes input)
{
    Engine::XML::Node prefab;
    if (!Engine::XML::NodeFile::FromBytes(prefab, input, false))
        return;
    Engine::XML::Node file(L"TUTORIALS");
    file.AddChild(prefab);

    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    engine.GetDisplay()->GetBaseParams().actualMode.SetRenderResolution(640, 480);
    // Registered once: the animation keeps only a weak hold on its picture.
    static const auto picture = std::make_shared<Picture>();
    engine.GetAnimationManager()->AddDefaultAnimationFromTexture(L"A", picture);

    TestSupport::RecordingSprite sprite;
    Engine::GUISystem gui;
    Engine::XML::Node windows;
    Engine::XML::NodeFile::Deserialize(windows, L"<GUI>" + Window(0) + Window(1) + Window(2, Window(3)) + L"</GUI>");
    gui.Load(windows);
    gui.SetSprite(&sprite);
    {
        Tutorial::TutorialManager manager(L"SHOW_TUTORIALS", L"SHOWN_TUTORIALSTRIPS", nullptr, &gui);
        manager.Load(file);
        std::vector<std::shared_ptr<Engine::GUIWindow>> all;
        for (int i = 0; i < 4; ++i)
            if (auto window = gui.FindWindow(L"W" + std::to_wstring(i)))
                all.push_back(window);
        for (const auto& [name, prefabPage] : manager.GetPagePool()) {
            Tutorial::TutorialPage page(*prefabPage);
            page.Show();
            for (const float dt : {0.0f, 0.1f, 0.25f, 1.0f, 3.0f}) {
                page.Update(&dt);
                if (!all.empty())
                    all.front()->sigQuadChanged.emit(all.front().get());
            }
            const bool force = true;
            page.Layout(&force);
            for (const auto& window : all) {
                for (std::int32_t step = 1; step <= 2048; step *= 2) {
                    bool restore = false;
                    window->sigDrawStep.emit(window.get(), static_cast<Engine::GUIDrawStep::Enumeration>(step), restore);
                }
                window->sigClick.emit(window.get(), Engine::CursorAction::ACTION1);
                window->sigDoubleClick.emit(window.get(), Engine::CursorAction::ACTION1);
                page.IsNextPageEvent(name);
            }
            page.Hide();
            for (const auto& action : page.GetStopActions())
                action->Start();
            sprite.sprites.clear();
        }
    }
    gui.ClearUserFocusFilters();
    gui.SetSprite(nullptr);
    Fuzz::QuietConsole();
}

const Fuzz::Registration kTarget{"tutorial_file", Run};

} // namespace
