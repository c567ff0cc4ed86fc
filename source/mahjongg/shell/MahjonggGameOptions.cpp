// The game object's part in the game options: loading them with the tile sets, the option
// values that drive them, and saving the player's part at the end.

#include <array>
#include <cstdint>
#include <exception>
#include <limits>
#include <string>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/resources/ApplicationParams.h"
#include "engine/engine/resources/FileSortFlags.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "mahjongg/shell/MahjonggGame.h"
#include "mahjongg/level/CasualModeValueManagement.h"
#include "mahjongg/tiles/AngledView.h"
#include "mahjongg/tiles/AutoZoom.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "mahjongg/tiles/ShowPlayable.h"
#include "misc/FullscreenWindow.h"
#include "misc/LanguageSwitch.h"
#include "misc/ProfilManager.h"
#include "misc/Resolution.h"
#include "misc/TutorialSwitch.h"
#include "misc/VolumeSlider.h"

namespace Mahjongg {
namespace {

constinit Engine::LogSource s_log(L"MahjonggGame", L"GAME");

constexpr const wchar_t* kOptionsFile = L"propertys.cfg";

// The show-playable option as the game plays it: three shows of 10 seconds; or, in the other
// variant, on by default without limits.
constexpr float kShowTime = 10.0f;
constexpr float kShowCoolDown = -1.0f;
constexpr std::int32_t kShowUses = 3;

constexpr float kDefaultVolume = 50.0f;

} // namespace

void MahjonggGame::LoadGameOptions()
{
    // A key of the defaults file wins over the player's.
    m_optionsFile = Engine::PlayerFile(kOptionsFile);
    Engine::XML::Node options;
    m_optionsFile.Load(options);
    {
        const Engine::XML::Node::ValuesFrom valuesFrom(m_optionsFile.GetName());
        m_options->Load(options);
    }
    Engine::XML::Node defaults;
    Engine::XML::NodeFile::Load(defaults, L"default_propertys.cfg");
    m_options->Load(defaults);
}

void MahjonggGame::MakeOptionValues()
{
    // Everything but resolution, fullscreen and language follows the player; those three belong
    // to the installation (the display's mode and the language are in "config.cfg").
    using Misc::BaseProfil;
    m_soundVolume = std::make_shared<Misc::VolumeSlider<BaseProfil>>(L"SOUND_VOLUME", L"O_SOUND_SLIDER", L"SOUND_VOLUME",
                                                                     kDefaultVolume);
    m_soundVolume->SetProfilManager(m_profilManager);
    m_musicVolume = std::make_shared<Misc::VolumeSlider<BaseProfil>>(L"MUSIC_VOLUME", L"O_MUSIK_SLIDER", L"MUSIC_VOLUME",
                                                                     kDefaultVolume);
    m_musicVolume->SetProfilManager(m_profilManager);
    m_resolution = std::make_shared<Misc::Resolution<BaseProfil>>(L"O_RESOLUTON_SLIDER");
    m_fullscreen = std::make_shared<Misc::FullscreenWindow<BaseProfil>>(L"FULLSCREEN", L"O_FULLSCREEN");
    m_tutorials = std::make_shared<Misc::TutorialSwitch<BaseProfil>>(
        L"SHOW_TUTORIALS", std::array<std::wstring, 3>{L"NP_TUTORIAL", L"TUT_TUTORIAL", L"H_TUT_AKT"});
    m_tutorials->SetProfilManager(m_profilManager);
    m_language = std::make_shared<Misc::LanguageSwitch<BaseProfil>>(L"LANGUAGE");
    m_language->BindChoosePanel(L"SM_LANGUAGE");
    m_language->BindChoosePanel(L"O_LANGUAGE");
    m_autoZoom = std::make_shared<AutoZoom<Misc::BaseProfil>>(m_options, L"AUTOZOOM", L"O_AUTOZOOM");
    m_autoZoom->SetProfilManager(m_profilManager);
    m_perspective = std::make_shared<Perspective<Misc::BaseProfil>>(m_options, L"PERSPECTIVE", L"O_PERSPECTIVE");
    m_perspective->SetProfilManager(m_profilManager);
    if (m_showPlayable)
        m_showPlayableOption = std::make_shared<ShowPlayable<Misc::BaseProfil>>(
            m_options, L"SHOW_PLAYABLE", L"I_SHOWPLAYABLE", true, 0.0f, 0.0f, std::numeric_limits<std::int32_t>::max());
    else
        m_showPlayableOption = std::make_shared<ShowPlayable<Misc::BaseProfil>>(
            m_options, L"SHOW_PLAYABLE", L"I_SHOWPLAYABLE", false, kShowTime, kShowCoolDown, kShowUses);
    m_showPlayableOption->SetProfilManager(m_profilManager);
    m_casualMode = std::make_shared<CasualModeValueManagement<BaseProfil>>(L"CASUAL_MODE", L"SA_CASUAL");
    m_casualMode->SetProfilManager(m_profilManager);
}

void MahjonggGame::DestroyOptionValues()
{
    m_casualMode.reset();
    m_showPlayableOption.reset();
    m_perspective.reset();
    m_autoZoom.reset();
    m_soundVolume.reset();
    m_musicVolume.reset();
    m_resolution.reset();
    m_fullscreen.reset();
    m_tutorials.reset();
    m_language.reset();
}

void MahjonggGame::SaveGameOptions()
{
    // Options a stopped loading never read stay as the player's file holds them.
    if (!m_optionsLoaded) {
        m_options->ReleaseTextureManager();
        return;
    }
    Engine::XML::Node root(L"PROPERTYS");
    m_options->Save(root);
    bool saved = false;
    // A damaged file that could not be set aside stays for the player.
    if (m_optionsFile.MayWrite()) {
        try {
            const Engine::ApplicationParams* params = Engine::MyEngine::Instance().GetApplicationParams();
            saved = Engine::XML::NodeFile::Save(root, kOptionsFile, 0, true,
                                                params != nullptr ? params->GetSaveFolderFileSystem() : nullptr);
        } catch (const Engine::error&) {
        } catch (const std::exception&) {
        }
    }
    if (!saved && s_log.IsEnabled(Engine::LogSeverity::ERR, Engine::LogLevel::L0))
        Engine::Log(s_log, Engine::LogSeverity::ERR, Engine::LogLevel::L0).Get()
            << L"Mahjongg::MahjonggGame::~MahjonggGame " << kOptionsFile << L" not saved!";
    m_options->ReleaseTextureManager();
}

} // namespace Mahjongg
