// The game's construction on a started engine: the content files in their order, the splash's
// progress after each step, and the game's timer slots. The engine lives once per process, so
// the checks run in a child process with a fresh install folder as working folder.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineProcess.h"
#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/Timer.h"
#include "engine/engine/foundation/TimerSlot.h"
#include "engine/engine/resources/MyEngine.h"
#include "mahjongg/shell/MahjonggGame.h"
#include "support/LogLines.h"
#include "support/TempFolder.h"

namespace {
namespace Construction {

using Engine::MyEngine;

// Without any content: each file the game reads is missing and says so, the players come before
// any content, and the splash's bar moves after each step, the same value after the fonts and
// after the texts, none between the cursor and the end of the menus. The game's timer slots
// are found by name while it lives and go with it.
void CheckAnEmptyInstallation(MyEngine& engine)
{
    Engine::Log::ReportingLevel(Engine::LogSeverity::DBG).store(Engine::LogLevel::L1);
    Engine::Log::ReportingLevel(Engine::LogSeverity::ERR).store(Engine::LogLevel::L1);
    Engine::Timer& update = engine.GetUpdateTimer();
    const std::vector<std::wstring> expected = {
        L"Engine::XML::Node::Load splash.spl not found!",
        L"Misc::ProfilManager<class Misc::BaseProfil>::LoadFromDisc",
        L"Mahjongg::MahjonggGame::MahjonggGame progress 0",
        L"Mahjongg::MahjonggGame::MahjonggGame progress 0.1",
        L"Mahjongg::MahjonggGame::MahjonggGame progress 0.1",
        L"Engine::XML::Node::Load music.msc not found!",
        L"Mahjongg::MahjonggGame::MahjonggGame progress 0.2",
        L"Engine::XML::Node::Load cursor.tex not found!",
        L"Mahjongg::MahjonggGame::MahjonggGame progress 0.3",
        L"Mahjongg::MahjonggGame::MahjonggGame progress 0.4",
        L"Engine::XML::Node::Load cursor.cur not found!",
        L"Mahjongg::MahjonggGame::MahjonggGame progress 0.5",
        L"Mahjongg::MahjonggGame::MahjonggGame progress 0.8",
        L"Mahjongg::MahjonggGame::MahjonggGame progress 0.9",
        L"Engine::XML::Node::Load default_propertys.cfg not found!",
        L"Mahjongg::MahjonggGame::MahjonggGame progress 1",
    };
    {
        Engine::LogCapture capture;
        Mahjongg::MahjonggGame game(false);
        std::vector<std::wstring> steps;
        for (const std::wstring& message : TestSupport::LogMessages(capture)) {
            if (message.starts_with(L"Engine::XML::Node::Load") || message.starts_with(L"Misc::ProfilManager") ||
                message.starts_with(L"Mahjongg::MahjonggGame::MahjonggGame"))
                // The step's time follows in brackets.
                steps.push_back(message.substr(0, message.find(L" (")));
        }
        ASSERT_EQ(steps.size(), expected.size());
        // The players' line goes on with the file's full name.
        for (std::size_t i = 0; i < steps.size(); ++i)
            EXPECT_TRUE(steps[i] == expected[i] || (expected[i].ends_with(L"LoadFromDisc") && steps[i].starts_with(expected[i])))
                << i;

        const std::shared_ptr<Engine::TimerSlot> ingame = update.FindChild(L"INGAME_TIMER");
        const std::shared_ptr<Engine::TimerSlot> noFocus = update.FindChild(L"TIMER_NO_FOCUS");
        ASSERT_NE(ingame, nullptr);
        ASSERT_NE(noFocus, nullptr);
        EXPECT_FALSE(ingame->GetFollowsRealTime()) << "the level's clock stands still with the game";
        EXPECT_TRUE(noFocus->GetFollowsRealTime());
    }
    for (const wchar_t* name : {L"INGAME_TIMER", L"TIMER_NO_FOCUS", L"SUSPEND"})
        EXPECT_EQ(update.FindChild(name), nullptr);
}

TEST(Construction, LoadsTheContentInItsOrderWithTheSplashsProgress)
{
    TestSupport::TempFolder folder;
    EngineProcess::OnStartedEngine(folder, CheckAnEmptyInstallation);
}

} // namespace Construction
} // namespace
