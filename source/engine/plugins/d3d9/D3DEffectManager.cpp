/*
 * Binds the engine's effect loading to the D3D9 renderer by supplying D3DEffect objects and a name
 * registry for them. The lookup and add calls pass straight through to the registry base.
 */
#include "engine/plugins/d3d9/D3DEffectManager.h"

#include "engine/plugins/d3d9/D3D9Renderer.h"
#include "engine/plugins/d3d9/D3DEffect.h"

namespace D3D9 {

D3DEffectManager::D3DEffectManager(D3D9Renderer* renderer)
    : EffectManager(renderer)
    , m_renderer(renderer)
{
    // Added in the constructor so that it is in place before a load can go through this manager.
    DefaultMacros().push_back({L"D3D9", L"1"});
}

D3DEffectManager::~D3DEffectManager() = default;

std::weak_ptr<Engine::Effect> D3DEffectManager::GetEffect(const std::wstring& name)
{
    return Get(name);
}

bool D3DEffectManager::AddEffect(const std::shared_ptr<Engine::Effect>& effect)
{
    return Add(effect);
}

std::shared_ptr<Engine::Effect> D3DEffectManager::NewEffect()
{
    return std::make_shared<D3DEffect>(m_renderer, L"New D3DEffect", this);
}

} // namespace D3D9
