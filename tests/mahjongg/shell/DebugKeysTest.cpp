// The game's debug keys, through the engine's key input, on a started engine in a child process.
#include <gtest/gtest.h>

#include "EngineProcess.h"
#include "engine/engine/foundation/VirtualKeyCode.h"
#include "engine/engine/input/IKeyInput.h"
#include "engine/engine/input/ProcessedList.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/rendering/ISprite.h"
#include "engine/engine/rendering/SpriteBatchFlags.h"
#include "engine/engine/resources/MyEngine.h"
#include "mahjongg/shell/MahjonggGame.h"
#include "support/TempFolder.h"
#include "support/TestInputs.h"

namespace {

using Engine::VirtualKeyCode;

// Emits the engine's KeyDown signal directly, so no window event is needed, and checks each press
// twice: in the game's own state and in the draw options of the renderer's sprite.
void SwitchBatching(Engine::MyEngine& engine)
{
    Mahjongg::MahjonggGame game(false);
    Engine::ISprite& sprite = *engine.GetRenderer()->GetSprite();
    const auto press = [&](bool shift) {
        // A fresh key state for each press, so Shift from an earlier one cannot carry over.
        TestSupport::TestKeyState keys;
        if (shift)
            keys.Press(VirtualKeyCode::VKC_SHIFT);
        keys.Press(VirtualKeyCode::VKC_F1);
        Engine::ProcessedList processed;
        engine.GetKeyInput()->GetSignals(false).KeyDown.emit(keys, VirtualKeyCode::VKC_F1, processed);
    };
    // Masked to the two batching flags, so other draw options cannot disturb the comparisons.
    const auto batchingFlags = [&] {
        return sprite.GetDrawOptions().flags &
               (Engine::SpriteBatchFlags::FORCE_BATCHING | Engine::SpriteBatchFlags::FORCE_NO_BATCHING);
    };
    // An ignored press is compared with this starting value, so the check assumes neither flag to
    // be set at first.
    const std::uint32_t flagsBefore = batchingFlags();

    engine.SetDebugMode(false);
    press(true);
    EXPECT_TRUE(game.IsSpriteBatching()) << "outside debug mode";
    EXPECT_EQ(batchingFlags(), flagsBefore);

    engine.SetDebugMode(true);
    press(false);
    EXPECT_TRUE(game.IsSpriteBatching()) << "F1 without Shift";
    press(true);
    EXPECT_FALSE(game.IsSpriteBatching());
    // Equality on the masked value also proves that the opposite flag was cleared, here and after
    // the next press.
    EXPECT_EQ(batchingFlags(), Engine::SpriteBatchFlags::FORCE_NO_BATCHING);
    press(true);
    EXPECT_TRUE(game.IsSpriteBatching());
    EXPECT_EQ(batchingFlags(), Engine::SpriteBatchFlags::FORCE_BATCHING);
    engine.SetDebugMode(false);
}

TEST(DebugKeys, ShiftF1SwitchesTheSpriteBatchingInDebugModeOnly)
{
    TestSupport::TempFolder folder;
    // A failed expectation makes the child end with 1 instead of 0, which fails this test in the
    // parent.
    EngineProcess::OnStartedEngine(folder, SwitchBatching);
}

} // namespace
