// Tutorial files' prefab pools: the input's root, read as the "PREFAB" block of a tutorial file,
// into a tutorial manager over a GUI system of windows "W0" to "W3" (W3 a sub-window of W2, with
// the shape goal "S") drawn by a recording sprite, with the animation "A" (8 × 8). Every pool
// page is copied, shown, updated through its delay and relayouts, laid out, drawn in every step
// of every window, its windows clicked, then hidden. The root is then read as a whole tutorial
// file (settings, its own "PREFAB", strips) and the first strips are asked for by name and alias
// at several priorities, stepped, paused, resumed, sent menu events and carried through player
// switches.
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
#include "mahjongg/tutorials/TutorialStrip.h"
#include "misc/BaseProfil.h"
#include "misc/TutorialStartParams.h"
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

// Strips driven per input and names asked per strip: the work stays bounded whatever the file.
constexpr std::size_t kStripsDriven = 16;
constexpr std::size_t kNamesPerStrip = 4;

void DriveStrips(Tutorial::TutorialManager& manager, const Engine::XML::Node& file)
{
    manager.Load(file);
    const auto anna = std::make_shared<Misc::BaseProfil>(L"Anna");
    const auto ben = std::make_shared<Misc::BaseProfil>(L"Ben");
    manager.SetProfil(anna);
    std::vector<std::shared_ptr<Tutorial::TutorialStrip>> strips = manager.GetAll();
    if (strips.size() > kStripsDriven)
        strips.resize(kStripsDriven);
    std::int32_t priority = 1;
    for (const auto& strip : strips) {
        std::vector<std::wstring> names{strip->GetName()};
        for (const std::wstring& alias : strip->GetAliases()) {
            if (names.size() >= kNamesPerStrip)
                break;
            names.push_back(alias);
        }
        for (const std::wstring& name : names) {
            priority = -priority;
            manager.CheckStartTutorial({name, priority, priority < 0, false, false});
            manager.StartTutorial({name, priority, priority < 0, priority > 0, true});
        }
        const float step = 0.25f;
        manager.Update(step);
        manager.RequestNextPage();
        manager.nextPage();
        manager.prevPage();
        manager.RequestPrevPage();
        manager.PauseTutorial();
        manager.SetProfil(manager.GetProfil() == anna ? ben : anna);
        manager.ResumeTutorial();
        for (const wchar_t* event : {L"TUT_NEXT", L"TUT_PREV", L"", L"TUT_SKIP", L"TUT_STOP"})
            manager.onMenuEvent(event);
        manager.onMenuEvent(strip->GetName());
        manager.onMenuChanged(strip->GetName(), {});
        manager.IsStripDue(strip->GetName());
        manager.SetStripShowable(names.back(), priority > 0);
    }
    manager.UpdateProfil();
    manager.ResetTutorials();
    manager.onMenuEvent(L"TUT_SKIP_ALL");
    manager.StopTutorial(true);
    manager.SetProfil(nullptr);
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
        DriveStrips(manager, prefab);
        sprite.sprites.clear();
    }
    gui.ClearUserFocusFilters();
    gui.SetSprite(nullptr);
    Fuzz::QuietConsole();
}

const Fuzz::Registration kTarget{"tutorial_file", Run};

} // namespace
