#include "engine/engine/animation/AnimatedMeshManager.h"

#include <gtest/gtest.h>

#include <memory>

TEST(AnimatedMeshManager, KeepsMeshesAndAnimationSetsApart)
{
    Engine::AnimatedMesh2D::AnimatedMeshManager manager;
    auto mesh = std::make_shared<Engine::AnimatedMesh2D::AnimatedMesh>(L"DRAGON");
    auto animations = std::make_shared<Engine::AnimatedMesh2D::AnimatedAnimations>(L"DRAGON");

    EXPECT_TRUE(manager.GetMeshes().Add(mesh));
    EXPECT_TRUE(manager.GetAnimations().Add(animations));

    EXPECT_EQ(manager.GetMeshes().Get(L"DRAGON"), mesh);
    EXPECT_EQ(manager.GetAnimations().Get(L"DRAGON"), animations);
    manager.GetMeshes().Clear();
    EXPECT_EQ(manager.GetAnimations().Get(L"DRAGON"), animations);
}
