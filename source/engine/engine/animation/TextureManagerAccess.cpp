#include "engine/engine/animation/TextureManagerAccess.h"

#include <atomic>

namespace Engine {

namespace {

std::atomic<TextureManagerAccess*> s_installed{nullptr};

} // namespace

TextureManagerAccess::~TextureManagerAccess() = default;

std::weak_ptr<Texture2D> TextureManagerAccess::GetTexture(TextureManager&, const std::wstring&)
{
    return {};
}

void TextureManagerAccess::Load(TextureManager&, const XML::Node&, AnimationManager*) {}

std::weak_ptr<TextureManager> TextureManagerAccess::CreateTextureManager(IRenderer&)
{
    return {};
}

void TextureManagerAccess::ReleaseTextureManager(IRenderer&, const std::weak_ptr<TextureManager>&) {}

SigSlot::signal0* TextureManagerAccess::GetDestroySignal(IRenderer&)
{
    return nullptr;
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
