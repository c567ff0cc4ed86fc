#pragma once

#include "engine/engine/foundation/SigSlot.h"

namespace Engine {
class Timer;
}

namespace Mahjongg {

// The game. For now it only hangs its frame drawing and its per-frame update on the engine's
// render and update signals; the content and the game's managers come with the game shell.
class MahjonggGame : public SigSlot::has_slots {
public:
    // showPlayable: also create the show-playable option.
    explicit MahjonggGame(const bool& showPlayable);
    ~MahjonggGame() override;
    MahjonggGame(const MahjonggGame&) = delete;
    MahjonggGame& operator=(const MahjonggGame&) = delete;

    // Both return 0, so the emission goes on.
    int onRender(Engine::Timer& timer);
    int onUpdate(Engine::Timer& timer);

private:
    // Read once the game has its options.
    [[maybe_unused]] bool m_showPlayable;
};

} // namespace Mahjongg
