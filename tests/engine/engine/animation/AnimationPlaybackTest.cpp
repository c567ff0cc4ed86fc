// An animation list file from disk, played by the engine's update steps and drawn through the
// renderer's sprite interface. Textures load through the real texture managers (on the CPU).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "engine/engine/animation/Animation2D.h"
#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/TimerSlot.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/LockFlags.h"
#include "engine/engine/rendering/SpriteDesc.h"
#include "engine/engine/rendering/SpriteDrawParams.h"
#include "engine/engine/rendering/SpriteDrawType.h"
#include "engine/engine/rendering/SpritePlacement.h"
#include "engine/engine/rendering/SpriteScaleOptions.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "support/RecordingSprite.h"
#include "support/TextureFiles.h"

namespace {

using Engine::MyEngine;
using TestSupport::Rgba;

// Its further texture managers are CPU ones, kept until they are released.
class PlaybackRenderer final : public TestSupport::SpriteRenderer {
public:
    std::weak_ptr<Engine::TextureManager> CreateTextureManager() override
    {
        m_textureManagers.push_back(std::make_shared<TestSupport::CpuTextureManager>(this));
        return m_textureManagers.back();
    }
};

// The renderer in the engine's display, and the update period put back afterwards.
class AnimationPlayback : public testing::Test {
protected:
    AnimationPlayback() { engine.GetDisplay()->InstallRenderer(renderer); }
    ~AnimationPlayback() override
    {
        engine.GetDisplay()->UninstallRenderer(renderer);
        engine.SetUpdatePeriod(updatePeriod);
    }

    // Update steps as the engine's loop runs them, each `seconds` long.
    void RunUpdateSteps(int steps, double seconds)
    {
        engine.SetUpdatePeriod(seconds);
        Engine::TimerSlot slot(L"TIMER_UPDATE");
        for (int i = 0; i < steps; ++i)
            engine.onUpdateTimer(slot, 0.0);
    }

    MyEngine& engine = MyEngine::Instance();
    const double updatePeriod = engine.GetUpdatePeriod();
    TestSupport::TextureFiles files;
    std::shared_ptr<PlaybackRenderer> renderer = std::make_shared<PlaybackRenderer>();
};

TEST_F(AnimationPlayback, AListFilesAnimationPlaysThroughTheSprite)
{
    // Four 16 x 16 cells side by side, each of its own colour.
    const Rgba colours[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    files.WritePng(L"cells.png", 64, 16, [&](int x, int) { return colours[x / 16]; });
    files.Write(L"spin.xml", CoreTest::ToBytes(
                                 "<ANIMATIONS><TEXTURES><TEXTUR2D NAME=\"CELLS\" FILE_NAME=\"cells.png\"/></TEXTURES>"
                                 "<ANIMATION_2D NAME=\"SPIN\" ANIMSPEED=\"4\" PLAY_TYPE=\"LOOP\" "
                                 "AUTO_UPDATE_ON_PLAY=\"1\" PLAY=\"1\"><FRAMES TEXTUR=\"CELLS\">"
                                 "<FRAME_PARAMS ANZ_FRAMES=\"4\" SPALTEN=\"4\"/></FRAMES></ANIMATION_2D>"
                                 "</ANIMATIONS>"));

    Engine::AnimationManager manager;
    Engine::XML::Node list;
    ASSERT_TRUE(Engine::XML::NodeFile::Load(list, L"spin.xml"));
    manager.Load(list);
    const std::shared_ptr<Engine::Animation2D> spin = manager.Get(L"SPIN");
    ASSERT_NE(spin, nullptr);
    ASSERT_EQ(spin->GetFrames().size(), 4u);
    const std::shared_ptr<Engine::Texture2D> cells = spin->GetFrames()[0].parts.at(0).texture.lock();
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->GetName(), L"CELLS");

    // Half a second at four frames a second, in eight steps of 1/16 s (exact in binary).
    RunUpdateSteps(8, 0.0625);
    EXPECT_FLOAT_EQ(spin->GetPosition(), 2.0f);

    TestSupport::RecordingSprite& sprite = renderer->Sprite();
    const Engine::SpriteDrawParams params(
        cml::vector4f(1, 1, 1, 1), Engine::SpriteDrawType::DEFAULT, Engine::SpriteDrawType::DEFAULT,
        cml::vector2f(1, 1), cml::vector4f(0, 0, 0, 0), cml::vector4f(0, 0, 0, 0), Engine::SpriteScaleOptions::NONE,
        cml::vector2f(1, 1), cml::vector2i(1, 1), cml::vector4f(0, 0, 0, 0));
    EXPECT_TRUE(spin->Draw(sprite, Engine::SpritePlacement(cml::vector2f(100, 50), cml::vector2f(32, 32), 0.0f,
                                                          cml::vector2f(0, 0), 0),
                           params, -1));

    ASSERT_EQ(sprite.sprites.size(), 1u);
    const Engine::SpriteDesc& drawn = sprite.sprites[0];
    EXPECT_EQ(drawn.texture.lock(), cells);
    EXPECT_FLOAT_EQ(drawn.texRect.L, 32.0f);
    EXPECT_FLOAT_EQ(drawn.texRect.T, 0.0f);
    EXPECT_FLOAT_EQ(drawn.texRect.R, 48.0f);
    EXPECT_FLOAT_EQ(drawn.texRect.B, 16.0f);
    EXPECT_FLOAT_EQ(drawn.position[0], 100.0f);
    EXPECT_FLOAT_EQ(drawn.scale[0], 2.0f);

    // The rectangle holds cell 2's colour in the texture (what reaches the screen is the
    // device sprite batch's part).
    const Engine::Texture2D::Rect rect(32, 0, 48, 16);
    ASSERT_TRUE(cells->Lock(rect, Engine::LockFlags::READ, 0));
    for (const auto& [x, y] : {std::pair<std::uint32_t, std::uint32_t>{0, 0}, {15, 15}}) {
        Engine::Texture2D::Color colour;
        ASSERT_TRUE(cells->GetPixel(colour, x, y));
        EXPECT_FLOAT_EQ(colour[0], 0.0f);
        EXPECT_FLOAT_EQ(colour[1], 0.0f);
        EXPECT_FLOAT_EQ(colour[2], 1.0f);
    }
    cells->Unlock(0);

    // Stopped, it holds its frame through further steps.
    spin->SetStopped(true);
    RunUpdateSteps(4, 0.0625);
    EXPECT_FLOAT_EQ(spin->GetPosition(), 2.0f);
}

} // namespace
