#include "engine/engine/gui/GUISystem.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/animation/AnimatedMeshManager.h"
#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/gui/GUITestSupport.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/resources/MyEngine.h"
#include "support/ReportingLevels.h"

TEST(GUISystem, ANewSystemReportsCachingOff)
{
    const Engine::GUISystem system;
    EXPECT_EQ(system.GetCachingStatusText(), L"GUI Caching off!");
}

TEST(GUISystem, UsesItsOwnManagersElseTheEngines)
{
    Engine::GUISystem system;
    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    EXPECT_EQ(system.GetAnimationManager(), engine.GetAnimationManager());
    EXPECT_EQ(system.GetAnimatedMeshManager(), engine.GetAnimatedMeshManager());
    EXPECT_EQ(Engine::GetAnimationManagerOf(nullptr), engine.GetAnimationManager());

    auto animations = std::make_shared<Engine::AnimationManager>();
    auto meshes = std::make_shared<Engine::AnimatedMesh2D::AnimatedMeshManager>();
    system.SetAnimationManager(animations);
    system.SetAnimatedMeshManager(meshes);
    EXPECT_EQ(Engine::GetAnimationManagerOf(&system), animations.get());
    EXPECT_EQ(Engine::GetAnimatedMeshManagerOf(&system), meshes.get());

    EXPECT_FALSE(system.IsGUIChanged());
    system.SetGUIChanged(true);
    EXPECT_TRUE(system.IsGUIChanged());
}

namespace GUISystemFileTest {

using Engine::GUIWindow;
using Ptr = std::shared_ptr<GUIWindow>;

std::size_t CountWindows(const GUIWindow& window)
{
    std::size_t count = 1;
    for (const Ptr& child : window.GetSubWindows())
        count += CountWindows(*child);
    return count;
}

TEST(GUISystemFile, TemplatesNamingTemplatesStopAtTheLoadsBudget)
{
    // Each template holds the one before twice: 2^40 windows if nothing stopped it.
    std::wstring text = L"<GUI><PREFAB><WINDOW NAME=\"T0\"/>";
    for (int k = 1; k <= 40; ++k) {
        const std::wstring before = L"T" + std::to_wstring(k - 1);
        text += L"<WINDOW NAME=\"T" + std::to_wstring(k) + L"\" PREFAB=\"" + before + L"\"><WINDOW PREFAB=\"" +
                before + L"\"/></WINDOW>";
    }
    text += L"</PREFAB><WINDOW PREFAB=\"T40\"/><WINDOW PREFAB=\"T40\"/></GUI>";
    const TestSupport::DefaultLogLevels levels;
    Engine::LogCapture capture;
    Engine::GUISystem system;
    system.Load(GUITest::Parse(text));

    std::size_t windows = 0;
    for (int k = 0; k <= 40; ++k) {
        if (const Ptr prefab = system.GetPrefab(L"T" + std::to_wstring(k)))
            windows += CountWindows(*prefab);
    }
    for (const Ptr& window : system.GetWindows())
        windows += CountWindows(*window);
    EXPECT_GT(windows, 1000u);
    EXPECT_LE(windows, 1u << 13);
    const std::vector<std::wstring> messages = TestSupport::LogMessages(capture);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(L"too many windows for one load"), std::wstring::npos);
}

} // namespace GUISystemFileTest
