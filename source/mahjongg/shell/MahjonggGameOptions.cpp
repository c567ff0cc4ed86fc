// The game object's part in the game options: loading them with the tile sets, the option
// values that drive them, and saving the player's part at the end.

#include <cstdint>
#include <exception>
#include <limits>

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
#include "mahjongg/tiles/AutoZoom.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "mahjongg/tiles/AngledView.h"
#include "mahjongg/tiles/ShowPlayable.h"

namespace Mahjongg {
namespace {

constinit Engine::LogSource s_log(L"MahjonggGame", L"GAME");

constexpr const wchar_t* kOptionsFile = L"propertys.cfg";

// The show-playable option as the game plays it: three shows of 10 seconds; or, in the other
// variant, on by default without limits.
constexpr float kShowTime = 10.0f;
constexpr float kShowCoolDown = -1.0f;
constexpr std::int32_t kShowUses = 3;

} // namespace

void MahjonggGame::LoadGameOptions()
{
    for (const auto& entry : Engine::FileSystems::Instance().FindFiles(L"Stones*.stn", Engine::FileSortFlags::DEFAULT)) {
        Engine::XML::Node catalog;
        if (!Engine::XML::NodeFile::Load(catalog, entry))
            continue;
        for (const Engine::XML::Node* setFile : catalog.GetChildren(L"SET_FILE")) {
            Engine::XML::Node list;
            if (Engine::XML::NodeFile::LoadDescribed(list, *setFile))
                m_options->LoadSteinSets(list);
        }
    }
    // A key of the defaults file wins over the player's.
    for (const wchar_t* file : {kOptionsFile, L"default_propertys.cfg"}) {
        Engine::XML::Node options;
        Engine::XML::NodeFile::Load(options, file);
        m_options->Load(options);
    }
}

void MahjonggGame::MakeOptionValues()
{
    m_autoZoom = std::make_shared<AutoZoom<Misc::BaseProfil>>(m_options, L"AUTOZOOM", L"O_AUTOZOOM");
    m_perspective = std::make_shared<Perspective<Misc::BaseProfil>>(m_options, L"PERSPECTIVE", L"O_PERSPECTIVE");
    if (m_showPlayable)
        m_showPlayableOption = std::make_shared<ShowPlayable<Misc::BaseProfil>>(
            m_options, L"SHOW_PLAYABLE", L"I_SHOWPLAYABLE", true, 0.0f, 0.0f, std::numeric_limits<std::int32_t>::max());
    else
        m_showPlayableOption = std::make_shared<ShowPlayable<Misc::BaseProfil>>(
            m_options, L"SHOW_PLAYABLE", L"I_SHOWPLAYABLE", false, kShowTime, kShowCoolDown, kShowUses);
}

void MahjonggGame::SaveGameOptions()
{
    Engine::XML::Node root(L"PROPERTYS");
    m_options->Save(root);
    bool saved = false;
    try {
        const Engine::ApplicationParams* params = Engine::MyEngine::Instance().GetApplicationParams();
        saved = Engine::XML::NodeFile::Save(root, kOptionsFile, 0, true,
                                            params != nullptr ? params->GetSaveFolderFileSystem() : nullptr);
    } catch (const Engine::error&) {
    } catch (const std::exception&) {
    }
    if (!saved && s_log.IsEnabled(Engine::LogSeverity::ERR, Engine::LogLevel::L0))
        Engine::Log(s_log, Engine::LogSeverity::ERR, Engine::LogLevel::L0).Get()
            << L"Mahjongg::MahjonggGame::~MahjonggGame " << kOptionsFile << L" not saved!";
    m_options->ReleaseTextureManager();
}

} // namespace Mahjongg
