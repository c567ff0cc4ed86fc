#include "engine/engine/animation/AnimationManager.h"

#include <memory>

#include <gtest/gtest.h>

namespace {

// The texture side is the texture manager's; here only the registry's answers count.
TEST(AnimationManager, ADefaultAnimationGrowsTheRegistryUnlessItsNameIsTaken)
{
    Engine::AnimationManager manager;
    const std::weak_ptr<Engine::Texture2D> noTexture;
    EXPECT_TRUE(manager.AddDefaultAnimationFromTexture(L"Walk", noTexture));
    const auto first = manager.Get(L"Walk");
    EXPECT_FALSE(manager.AddDefaultAnimationFromTexture(L"Walk", noTexture));
    EXPECT_TRUE(manager.AddDefaultAnimationFromTexture(L"Run", noTexture));

    EXPECT_EQ(manager.GetAll().size(), 2u);
    EXPECT_EQ(manager.Get(L"Walk"), first);
    EXPECT_EQ(first->GetFrameTextures().size(), 1u);
    EXPECT_EQ(first->GetManager(), &manager);
}

} // namespace
