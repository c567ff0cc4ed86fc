// The tutorial pages' own work, on a GUI system without a renderer (a recording sprite):
//   - FreeAreaSearch::FindLargest with 8 holes on 1024 × 768: budget 100 us;
//   - a page's ShowNow with 4 arrows, its layout included: budget 300 us;
//   - a frame of the page's darkening and arrows (the sprite pieces laid out): budget 300 us
//     (0.3 ms) of CPU time;
//   - over 200 strips with one active, CheckAutoStart queuing the 20 due in the menu, then a
//     StartTutorial that queues too: budget 100 us;
//   - SetProfil to a player with 200 shown strips, with UpdateProfil of the player before, then
//     UpdateProfil: budget 200 us.
// Medians of rounds; wall time for all but the frame.

#include <cstdio>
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
#include "mahjongg/tutorials/FreeAreaSearch.h"
#include "mahjongg/tutorials/TutorialManager.h"
#include "mahjongg/tutorials/TutorialPage.h"
#include "misc/BaseProfil.h"
#include "misc/TutorialStartParams.h"
#include "support/CpuTexture2D.h"
#include "support/Measure.h"
#include "support/RecordingSprite.h"

namespace {

constexpr double kFindLargestBudgetUs = 100.0;
constexpr double kShowNowBudgetUs = 300.0;
constexpr double kFrameBudgetUs = 300.0;
// Used both for the windows G0 to G3 in the GUI and for the arrows of the page, so each arrow
// finds its goal window.
constexpr int kArrows = 4;
constexpr double kQueueBudgetUs = 100.0;
constexpr double kProfileBudgetUs = 200.0;
constexpr int kStrips = 200;
// StripsFile divides kStrips by this for its step, 200 / 20 = 10. Keep it above zero, a divisor of
// kStrips and smaller than it: with a step of 1 no strip would be due.
constexpr int kDueStrips = 20;

class Picture final : public TestSupport::CpuTexture2D {
public:
    Picture(std::uint32_t width, std::uint32_t height) { Create(width, height, {}); }
};

Engine::XML::Node Parse(const std::wstring& text)
{
    Engine::XML::Node node;
    Engine::XML::NodeFile::Deserialize(node, text);
    return node;
}

// Both goals, ON and OFF, point at the one shape P, so a change of goal leaves the window's place
// alone. Left 0.3 and top 0.2 give a right edge of 0.45 and a bottom of 0.3.
std::wstring Window(const std::wstring& name, float left, float top)
{
    return L"<WINDOW NAME=\"" + name + L"\"><WINDOW_PARAMS ACTUAL_GOAL=\"ON\"><SHAPE_GOALS><SHAPE_GOAL NAME=\"P\">"
           L"<RELATIV L=\"" + std::to_wstring(left) + L"\" T=\"" + std::to_wstring(top) + L"\" R=\"" +
           std::to_wstring(left + 0.15f) + L"\" B=\"" + std::to_wstring(top + 0.1f) +
           L"\"/></SHAPE_GOAL></SHAPE_GOALS><ANIM_GOALS><ANIM_GOAL NAME=\"ON\" SHAPE=\"P\"/>"
           L"<ANIM_GOAL NAME=\"OFF\" SHAPE=\"P\"/></ANIM_GOALS></WINDOW_PARAMS></WINDOW>";
}

double FindLargestUs()
{
    Tutorial::FreeAreaSearch search(Engine::RECTANGLE<float>(0, 0, 1024, 768));
    // The holes are 90 wide at a pitch of 115, so they never overlap, and all stay inside the
    // area: the last one (i = 7) spans x 865 to 955 and y 310 to 360.
    for (int i = 0; i < 8; ++i) {
        const float x = 60.0f + 115.0f * static_cast<float>(i);
        const float y = 80.0f + 70.0f * static_cast<float>(i % 4) + 20.0f * static_cast<float>(i / 4);
        search.AddHole(Engine::RECTANGLE<float>(x, y, x + 90.0f, y + 50.0f), true);
    }
    // Only the search is timed; the holes are added once, beforehand.
    return BenchSupport::MedianUs(501, [&search] { search.FindLargest(); });
}

// Three digits with leading zeros, so 7 becomes S007. The strips file, the start parameters and
// the shown list all take their names from here and therefore agree.
std::wstring StripName(int i)
{
    wchar_t name[16];
    std::swprintf(name, 16, L"S%03d", i);
    return name;
}

// 200 strips of a page each; every tenth one shows in the menu "M", the others in their own.
std::wstring StripsFile()
{
    std::wstring file = L"<T>";
    for (int i = 0; i < kStrips; ++i) {
        file += L"<STRIP NAME=\"" + StripName(i) + L"\"><PAGE/>";
        // Picks 1, 11, 21 up to 191, which makes 20 strips. S000 and S150, which QueueUs starts
        // itself, are not among them.
        if (i % (kStrips / kDueStrips) == 1)
            file += L"<SHOW_IN_MENUES>\"|M|\"</SHOW_IN_MENUES>";
        file += L"</STRIP>";
    }
    return file + L"</T>";
}

// Expects a manager that already has the strips, a player and the menu "M"; main sets these up
// first.
double QueueUs(Tutorial::TutorialManager& manager)
{
    std::vector<double> rounds;
    Misc::TutorialStartParams active;
    active.NAME = StripName(0);
    Misc::TutorialStartParams extra;
    extra.NAME = StripName(150);
    for (int round = 0; round < 301; ++round) {
        // Stopping and starting S000 stay outside the timed part, so each round begins from the
        // same state and counts only the queuing.
        manager.StopTutorial(true);
        manager.StartTutorial(active);
        rounds.push_back(BenchSupport::TimeUs([&] {
            manager.CheckAutoStart();
            manager.StartTutorial(extra);
        }));
    }
    // The last round leaves its tutorials started, and the same manager goes on to ProfileUs.
    manager.StopTutorial(true);
    return BenchSupport::Median(rounds);
}

double ProfileUs(Tutorial::TutorialManager& manager)
{
    // The list is one node under the manager's own list name, with one property per strip name.
    Engine::XML::Node shown(manager.GetShownListName());
    for (int i = 0; i < kStrips; ++i)
        shown.GetProperties().emplace_back(StripName(i));
    const auto anna = std::make_shared<Misc::BaseProfil>(L"Anna");
    const auto ben = std::make_shared<Misc::BaseProfil>(L"Ben");
    // Both players carry the same 200 entries, so rounds cost the same whichever way the switch
    // goes.
    anna->SetVariableNode(shown);
    ben->SetVariableNode(shown);
    // Flipped every round, so SetProfil is always handed a player other than the one before; the
    // first round switches away from main's Carl.
    bool toAnna = true;
    return BenchSupport::MedianUs(301, [&] {
        manager.SetProfil(toAnna ? anna : ben);
        manager.UpdateProfil();
        toAnna = !toAnna;
    });
}

} // namespace

int main()
{
    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    engine.GetDisplay()->GetBaseParams().actualMode.SetRenderResolution(1024, 768);
    const auto arrowPicture = std::make_shared<Picture>(64, 32);
    const auto darkPicture = std::make_shared<Picture>(4, 4);
    // The page's XML refers to these two animations by name, ARROW for its arrows and DARK for its
    // darkening.
    engine.GetAnimationManager()->AddDefaultAnimationFromTexture(L"ARROW", arrowPicture);
    engine.GetAnimationManager()->AddDefaultAnimationFromTexture(L"DARK", darkPicture);

    const double findUs = FindLargestUs();

    // Declared before the GUI system, which is given its address, so that it is destroyed after
    // it.
    TestSupport::RecordingSprite sprite;
    Engine::GUISystem gui;
    std::wstring windows = L"<GUI>";
    // Lefts run 0.1, 0.3, 0.5, 0.7 and tops alternate between 0.1 and 0.2; at a width of 0.15 the
    // windows stay apart.
    for (int i = 0; i < kArrows; ++i)
        windows += Window(L"G" + std::to_wstring(i), 0.1f + 0.2f * static_cast<float>(i), 0.1f + 0.1f * static_cast<float>(i % 2));
    // LAYER is the window whose draw steps the page draws on. TUT starts at ANI_OFF and has the
    // goal ANI_NORMAL and the shape TUT_SHAPE that the page names, with the text window TXT inside
    // it.
    windows += Window(L"LAYER", 0.0f, 0.0f) +
               L"<WINDOW NAME=\"TUT\"><WINDOW_PARAMS ACTUAL_GOAL=\"ANI_OFF\"><SHAPE_GOALS><SHAPE_GOAL NAME=\"TUT_SHAPE\">"
               L"<RELATIV L=\"0.3\" T=\"0.6\" R=\"0.7\" B=\"0.9\"/></SHAPE_GOAL></SHAPE_GOALS><ANIM_GOALS>"
               L"<ANIM_GOAL NAME=\"ANI_NORMAL\" SHAPE=\"TUT_SHAPE\"/><ANIM_GOAL NAME=\"ANI_OFF\" SHAPE=\"TUT_SHAPE\"/>"
               L"</ANIM_GOALS></WINDOW_PARAMS>" + Window(L"TXT", 0.05f, 0.05f) + L"</WINDOW></GUI>";
    gui.Load(Parse(windows));
    gui.SetSprite(&sprite);
    Tutorial::TutorialManager manager(L"SHOW_TUTORIALS", L"SHOWN_TUTORIALSTRIPS", nullptr, &gui);
    std::wstring page = L"<PAGE><DARKEN DRAW_ON_GUIWINDOW=\"LAYER\" ANIMATION=\"DARK\" COLOR=\"0xA0000000\"/>"
                        L"<SIZE SIZE_OPTIONS=\"CHANGE_POSITION CHANGE_SIZE\" SHAPE_TO_CHANGE=\"TUT_SHAPE\" "
                        L"EXTRA_SIZE_ABS=\"60 110\" MIN_SIZE_REL=\"0.34 0.2\"/>"
                        L"<POINT_TOS DRAW_WHEN_GUIWINDOW_DRAWS=\"LAYER\" DRAW_ON_TYPE=\"POST_SUBWINDOWS\">";
    for (int i = 0; i < kArrows; ++i)
        page += L"<POINT_TO><START RELATIV=\"0.5 0.62\"/><GOAL GUIWINDOW=\"G" + std::to_wstring(i) +
                L"\" RELATIV=\"0.5 1\" RELATIV_AREA_CENTER=\"0.5 0.5\"/><PFEIL ANIMATION=\"ARROW\" SIZE_ABS=\"40\" "
                L"MOVE_PFEIL=\"1\" MOVE_MAX_ABS=\"16\"/></POINT_TO>";
    page += L"</POINT_TOS><CONTENT GUIWINDOW_TEXT=\"TXT\" GUIWINDOW_TUTORIAL=\"TUT\" BLEND_TO_ANIMGOAL=\"ANI_NORMAL\"/>"
            L"</PAGE>";
    Tutorial::TutorialPage tutorial(&manager, Parse(page));

    // Shown once before the timing, so the rounds repeat ShowNow on a page that is already up, and
    // the frames below find it showing.
    tutorial.Show();
    const double showUs = BenchSupport::MedianUs(201, [&tutorial] { tutorial.ShowNow(); });

    const auto layer = gui.FindWindow(L"LAYER");
    std::vector<double> frames;
    for (int i = 0; i < 301; ++i) {
        // Without this the recorded sprites would pile up over the 301 frames.
        sprite.sprites.clear();
        const float dt = 1.0f / 60.0f;
        // The page's time moves on before the clock starts, so the figure holds the drawing alone.
        tutorial.Update(&dt);
        const double start = BenchSupport::ThreadCpuMs();
        // No GUI draw runs here; the layer's two draw signals are emitted by hand, in the order a
        // window would pass through them.
        for (const auto step : {Engine::GUIDrawStep::PRE_SUBWINDOWS, Engine::GUIDrawStep::POST_SUBWINDOWS}) {
            bool restore = false;
            layer->sigDrawStep.emit(layer.get(), step, restore);
        }
        // Milliseconds to microseconds, the unit of the budget: 0.25 ms becomes 250.
        frames.push_back((BenchSupport::ThreadCpuMs() - start) * 1000.0);
    }
    const double frameUs = BenchSupport::Median(frames);
    tutorial.Hide();

    manager.Load(Parse(StripsFile()));
    manager.SetProfil(std::make_shared<Misc::BaseProfil>(L"Carl"));
    // The due strips name this menu, which is what lets CheckAutoStart find them.
    manager.onMenuChanged(L"M", L"");
    const double queueUs = QueueUs(manager);
    const double profileUs = ProfileUs(manager);
    gui.SetSprite(nullptr);

    bool ok = BenchSupport::ReportBudget("tutorials", "FindLargest with 8 holes on 1024 x 768", findUs, kFindLargestBudgetUs);
    // The report stands before "&& ok", so each line is still printed after an earlier budget was
    // missed.
    ok = BenchSupport::ReportBudget("tutorials", "ShowNow of a page with 4 arrows, layout included", showUs,
                                    kShowNowBudgetUs) && ok;
    ok = BenchSupport::ReportBudget("tutorials", "darkening and 4 arrows drawn, CPU a frame", frameUs, kFrameBudgetUs) &&
         ok;
    ok = BenchSupport::ReportBudget("tutorials", "CheckAutoStart queuing 20 of 200 strips, then a queued start",
                                    queueUs, kQueueBudgetUs) && ok;
    ok = BenchSupport::ReportBudget("tutorials", "SetProfil and UpdateProfil with 200 shown strips", profileUs,
                                    kProfileBudgetUs) && ok;
    return ok ? 0 : 1;
}
