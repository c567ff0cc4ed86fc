// The menu music's update with 4 channels of 2 cues each, every channel in a fade all the time
// (the menu changes every half second): the volume goes through the per-cue variable and the
// global one into the mixers of all 8 cues at every step. Budget: 20 us per update.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/sound/ISoundCuePrefab.h"
#include "misc/MusicManager.h"
#include "misc/SwitchingMenus.h"
#include "support/SilentSound.h"

namespace {

constexpr int kWarmUpSteps = 600;
constexpr int kSteps = 30000;
constexpr int kStepsPerMenu = 30;
constexpr double kBudgetMicroseconds = 20.0;

// The sound model as the game's sound list sets it up, with cues that play nothing.
class ModelSound final : public BenchSupport::SilentSound {
public:
    explicit ModelSound(const Engine::XML::Node& list)
        : SilentSound(L"ModelSound")
    {
        LoadMixers(list);
        for (const Engine::XML::Node* cue : list.GetChildren(L"CUE_ENTRY")) {
            auto prefab = std::make_shared<Engine::ISoundCuePrefab>(*cue, *this);
            prefabs.emplace_back(prefab->GetName(), prefab);
        }
        LoadGlobalVariables(list);
        LoadCueVariables(list);
    }

    std::weak_ptr<Engine::ISoundCue> PlayCue(const std::wstring& name, const float& delay, const Engine::SoundVector&,
                                             std::int32_t) override
    {
        const auto found = std::find_if(prefabs.begin(), prefabs.end(), [&](const auto& p) { return p.first == name; });
        if (found == prefabs.end())
            return {};
        auto cue = MakeCue(found->second);
        if (delay >= 0.0f)
            cue->Play(delay);
        return cue;
    }

    std::vector<std::pair<std::wstring, std::shared_ptr<Engine::ISoundCuePrefab>>> prefabs;
};

Engine::XML::Node Parse(const std::wstring& text)
{
    Engine::XML::Node node;
    Engine::XML::NodeFile::Deserialize(node, text);
    return node;
}

} // namespace

int main()
{
    std::wstring list = L"<OPENAL_PARAMS>";
    const std::wstring curve = L"<CONTROLPOINT DATA=\"0\" POSITION=\"0\"/><CONTROLPOINT DATA=\"1\" POSITION=\"100\"/>";
    list += L"<MIXER NAME=\"MUSIC_MIXER\"><VARIABLES VARIABLE=\"MUSIC_VOLUME\" CONTROLS=\"VOLUME\">" + curve +
            L"</VARIABLES></MIXER>";
    list += L"<MIXER NAME=\"CHANNEL_MIXER\"><VARIABLES VARIABLE=\"CHANNEL_VOLUME\" CONTROLS=\"VOLUME\""
            L" OPERATION=\"MULTIPLY\">" + curve + L"</VARIABLES></MIXER>";
    std::wstring music = L"<MUSIC>";
    for (int channel = 0; channel < 4; ++channel) {
        const std::wstring number = std::to_wstring(channel);
        for (const wchar_t* part : {L"A", L"B"})
            list += L"<CUE_ENTRY NAME=\"C" + number + part + L"\" LOOP=\"-1\"><WAVES_TO_PLAY><WAVE WAVE=\"w\"/>"
                    L"</WAVES_TO_PLAY><MIXER>\"|MUSIC_MIXER|\" \"|CHANNEL_MIXER|\"</MIXER></CUE_ENTRY>";
        list += L"<GLOBAL_VARIABLE NAME=\"LEVEL" + number + L"\" VAR_VALUE=\"0\"/>";
        // Odd channels play in the menu the even ones are muted in, and the other way round.
        const wchar_t* play = channel % 2 == 0 ? L"MAIN" : L"INGAME";
        const wchar_t* mute = channel % 2 == 0 ? L"INGAME" : L"MAIN";
        music += L"<CHANNEL NAME=\"CH" + number + L"\" CUE=\"C" + number + L"A\" VOLUME_CUE=\"CHANNEL_VOLUME\" VOLUME=\"LEVEL" +
                 number + L"\"><CUES>\"|C" + number + L"B|\"</CUES><PLAY_IN_MENU>\"|" + play +
                 L"|\"</PLAY_IN_MENU><MUTE_IN_MENU>\"|" + mute + L"|\"</MUTE_IN_MENU></CHANNEL>";
    }
    list += L"<GLOBAL_VARIABLE NAME=\"MUSIC_VOLUME\" VAR_VALUE=\"50\"/><CUE_VARIABLE NAME=\"CHANNEL_VOLUME\" VAR_VALUE=\"100\"/>";
    list += L"</OPENAL_PARAMS>";
    music += L"</MUSIC>";

    ModelSound sound(Parse(list));
    Misc::MusicManager manager(sound);
    manager.Load(Parse(music));
    const auto menus = std::make_shared<MiscTest::SwitchingMenus>(L"MAIN");
    manager.SetMenuManager(menus);
    if (manager.GetChannels().size() != 4 || sound.cues.size() != 8) {
        std::printf("music: the channels did not load\n");
        return 1;
    }

    const float step = 1.0f / 60.0f;
    int menu = 0;
    const auto run = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            // A fade lasts a second; changing the menu every half second keeps all four moving.
            if (i % kStepsPerMenu == 0)
                menus->SetActiveMenu(++menu % 2 == 0 ? L"MAIN" : L"INGAME", 1.0);
            manager.Update(step);
        }
    };
    run(kWarmUpSteps);
    const auto start = std::chrono::steady_clock::now();
    run(kSteps);
    const double perUpdate =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / kSteps;
    std::printf("music: MusicManager::Update with 4 fading channels of 2 cues: %.2f us (budget %.0f us)\n", perUpdate,
                kBudgetMicroseconds);
    return perUpdate <= kBudgetMicroseconds ? 0 : 1;
}
