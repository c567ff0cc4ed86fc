#include "engine/engine/animation/TextureManagerAccess.h"

#include <atomic>

#include "engine/engine/foundation/LoopSetting.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/rendering/TextureManager.h"

namespace Engine {

namespace {

std::atomic<TextureManagerAccess*> s_installed{nullptr};

} // namespace

TextureManagerAccess::~TextureManagerAccess() = default;

std::weak_ptr<Texture2D> TextureManagerAccess::GetTexture(TextureManager& manager, const std::wstring& name)
{
    return manager.GetTexture2D(name);
}

void TextureManagerAccess::Load(TextureManager& manager, const XML::Node& list, AnimationManager* animations)
{
    manager.Load(list, animations, TextureManager::GetBaseLoadParams().Get());
}

std::weak_ptr<TextureManager> TextureManagerAccess::CreateTextureManager(IRenderer& renderer)
{
    return renderer.CreateTextureManager();
}

void TextureManagerAccess::ReleaseTextureManager(IRenderer& renderer, const std::weak_ptr<TextureManager>& manager)
{
    renderer.ReleaseTextureManager(manager);
}

SigSlot::signal0* TextureManagerAccess::GetDestroySignal(IRenderer& renderer)
{
    return &renderer.RendererDestroyedSignal;
}

TextureManagerAccess& TextureManagerAccess::Get()
{
    static TextureManagerAccess builtIn;
    TextureManagerAccess* installed = s_installed.load(std::memory_order_acquire);
    return installed ? *installed : builtIn;
}

void TextureManagerAccess::Install(TextureManagerAccess* access)
{
    s_installed.store(access, std::memory_order_release);
}

} // namespace Engine
