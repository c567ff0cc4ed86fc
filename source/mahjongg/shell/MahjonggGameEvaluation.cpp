// A level's end: the game recorded into its category item, the evaluation screen prepared under
// the finished board, and, once that screen is up, its stars revealed.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/sound/ISound.h"
#include "mahjongg/level/BaseLevel.h"
#include "mahjongg/shell/HudScreens.h"
#include "mahjongg/shell/MahjonggGame.h"
#include "mahjongg/shell/MahjonggLevelCategories.h"
#include "misc/BaseProfil.h"
#include "misc/ProfilManager.h"

namespace Mahjongg {
namespace {

constinit Engine::LogSource s_log(L"MahjonggGame", L"GAME");

// From the level's end to the evaluation screen; seconds.
constexpr float kEvaluationDelay = 2.0f;

HudScreens MakeScreens()
{
    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    return HudScreens(*engine.GetGUISystem(), *engine.GetFontManager(), *engine.GetTextManager());
}

void PlayDelayed(const std::wstring& name, float delay)
{
    if (Engine::ISound* sound = Engine::MyEngine::Instance().GetSound())
        sound->Play(name, delay);
}

} // namespace

int MahjonggGame::onLevelEnded(const double& points, const bool& won, const std::uint32_t& tilesLeft)
{
    if (s_log.IsEnabled(Engine::LogSeverity::INFO, Engine::LogLevel::L0))
        Engine::Log(s_log, Engine::LogSeverity::INFO, Engine::LogLevel::L0).Get()
            << L"Mahjongg::MahjonggGame::onLevelEnded points: " << points << L" won: " << (won ? L"1" : L"0")
            << L" tiles left: " << tilesLeft;
    // Every end closes the board, recorded or not.
    m_levelClosed = true;
    if (won)
        PlaySound(L"END_WIN");
    const std::shared_ptr<MahjonggLevelCategories> item = SelectedLevelItem();
    if (!item)
        return 0;
    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    // The level ends inside its update, which holds the GUI's frame lock already.
    const Engine::GUISystem::FrameLock frame(*engine.GetGUISystem());
    HudScreens screens = MakeScreens();
    screens.HideEvaluationStars();

    HudScreens::Game game;
    game.kind = m_currentKind;
    m_lastStars = item->EvaluateGame(game.goals, game.timeMargin, game.movesMargin, points, won, true);
    m_lastGoals = game.goals;
    game.points = points;
    game.levelPoints = points;
    if (const BaseLevel* level = GetRunningLevel()) {
        game.levelPoints = level->GetPoints();
        game.timeDeduction = level->GetTimePenalty();
    }
    game.tilesLeft = tilesLeft;
    screens.PrepareEvaluation(game);

    m_evaluationCountdown = kEvaluationDelay;
    m_levelClosed = true;
    // The trees store the stars, statistics and highscores into the profiles as the file is built.
    if (m_profilManager)
        m_profilManager->Save();
    return 0;
}

void MahjonggGame::ShowEvaluation()
{
    if (s_log.IsEnabled(Engine::LogSeverity::INFO, Engine::LogLevel::L0))
        Engine::Log(s_log, Engine::LogSeverity::INFO, Engine::LogLevel::L0).Get()
            << L"Mahjongg::MahjonggGame::ShowEvaluation stars: " << m_lastStars << L" goals: " << m_lastGoals;
    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    const Engine::GUISystem::FrameLock frame(*engine.GetGUISystem());
    MakeScreens().RevealEvaluation(m_currentKind, m_lastStars, m_lastGoals, PlayDelayed);
}

int MahjonggGame::onMenuActivated(const std::wstring& name)
{
    // Once per level end: the countdown set the flag when it entered the screen.
    if (name == L"AUSWERTUNG" && m_evaluationPending) {
        m_evaluationPending = false;
        ShowEvaluation();
    }
    return 0;
}

} // namespace Mahjongg
