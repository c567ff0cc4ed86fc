#include "engine/engine/gui/GUISystem.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/engine/animation/AnimatedMeshManager.h"
#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/resources/MyEngine.h"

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
