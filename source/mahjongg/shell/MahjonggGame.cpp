#include "mahjongg/shell/MahjonggGame.h"

#include "engine/engine/resources/MyEngine.h"

namespace Mahjongg {

MahjonggGame::MahjonggGame(const bool& showPlayable)
    : m_showPlayable(showPlayable)
{
    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    engine.SignalRender.connect(this, &MahjonggGame::onRender, SigSlot::kDefaultPriority);
    engine.SignalUpdate.connect(this, &MahjonggGame::onUpdate, SigSlot::kDefaultPriority);
}

MahjonggGame::~MahjonggGame() = default;

int MahjonggGame::onRender(Engine::Timer&)
{
    return 0;
}

int MahjonggGame::onUpdate(Engine::Timer&)
{
    return 0;
}

} // namespace Mahjongg
