// Music files as the game loads them: the channels of a node file built on a sound back-end
// that has two cues and the usual variables, then a walk through the menus with fades between.
#include <memory>
#include <string>

#include "../../engine/engine/sound/RecordingSound.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/NodeFile.h"
#include "fuzz/FuzzTarget.h"
#include "misc/MusicManager.h"
#include "misc/SwitchingMenus.h"

namespace {

void Run(Fuzz::Bytes input)
{
    Engine::XML::Node root;
    if (!Engine::XML::NodeFile::FromBytes(root, input))
        return;
    using SoundTest::MakeNode;
    SoundTest::RecordingSound sound;
    auto cue = [](const wchar_t* name) {
        return MakeNode(L"CUE_ENTRY", {{L"NAME", name}},
                        {MakeNode(L"WAVES_TO_PLAY", {}, {MakeNode(L"WAVE", {{L"WAVE", name}})})});
    };
    sound.LoadList(MakeNode(L"OPENAL_PARAMS", {},
                            {cue(L"MUSIC"), cue(L"WIND"), MakeNode(L"CUE_VARIABLE", {{L"NAME", L"CHANNEL_VOLUME"}}),
                             MakeNode(L"GLOBAL_VARIABLE", {{L"NAME", L"MUSIC_VOLUME"}}),
                             MakeNode(L"GLOBAL_VARIABLE", {{L"NAME", L"ECHO"}})}));
    {
        Misc::MusicManager manager(sound);
        manager.Load(root);
        const auto menus = std::make_shared<MiscTest::SwitchingMenus>(L"MAIN");
        manager.SetMenuManager(menus);
        for (const wchar_t* menu : {L"INGAME", L"OPTIONEN", L"MAIN", L"NULLMENU", L"ALL", L"!MAIN", L""}) {
            menus->SetActiveMenu(menu, 1.0);
            manager.Update(0.4f);
            manager.Update(0.7f);
        }
    }
    sound.UpdateGlobalVariables(1.0f);
    Fuzz::QuietConsole();
}

const Fuzz::Registration kTarget{"music_file", Run};

} // namespace
