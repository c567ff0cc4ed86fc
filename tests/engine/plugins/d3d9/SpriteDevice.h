#pragma once
// Graphics tests on the device of a started D3D9 renderer (see OffscreenDevice.h) that draws
// with the game's sprite effects: the effects put where the renderer looks, the renderer's device
// and sprite taken over by the test, and textures of its own.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/engine/rendering/EffectFiles.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/rendering/Texture2DInfo.h"
#include "engine/engine/rendering/TextureManager.h"
#include "engine/plugins/d3d9/D3D9Renderer.h"
#include "engine/plugins/d3d9/D3DSprite.h"
#include "platform/gfx/Direct3D.h"
#include "platform/gfx/GfxDevice.h"

namespace D3D9Test {

#ifdef VERDALUNE_CONTENT_DIR
// The content's sprite effect and its code, which the renderer's sprite loads when it starts.
inline void WriteSpriteEffects(TestSupport::EffectFiles& effects)
{
    for (const char* name : {"sprite_dx9.eff", "sprite_dx9.fx"}) {
        std::ifstream in(std::filesystem::path(VERDALUNE_CONTENT_DIR) / "Effects" / name, std::ios::binary);
        effects.WriteInRoot(name, std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    }
}
#endif

// The renderer's Direct3D and device, each with a reference of the caller's own, and its sprite,
// whose effects must have loaded.
inline void TakeDevice(D3D9::D3D9Renderer& renderer, Platform::Direct3D*& direct3D, Platform::GfxDevice*& device,
                       D3D9::D3DSprite*& sprite)
{
    direct3D = renderer.GetDirect3D();
    direct3D->AddRef();
    device = renderer.GetDevice();
    device->AddRef();
    sprite = dynamic_cast<D3D9::D3DSprite*>(renderer.GetSprite());
    ASSERT_NE(sprite, nullptr);
    ASSERT_TRUE(sprite->GetCurrentEffect()) << "the sprite effects did not load";
}

// A texture of the renderer's, width x height, each texel colorAt(x, y); null when none was made.
inline std::shared_ptr<Engine::Texture2D> MakeTexture(
    D3D9::D3D9Renderer& renderer, std::int32_t width, std::int32_t height,
    const std::function<Engine::Texture2D::Color(std::uint32_t, std::uint32_t)>& colorAt)
{
    std::shared_ptr<Engine::Texture2D> texture = renderer.GetTextureManager()->CreateTexture2D().lock();
    EXPECT_TRUE(texture);
    if (!texture)
        return nullptr;
    Engine::Texture2DInfo info;
    info.width = width;
    info.height = height;
    info.mipLevels = 1;
    EXPECT_TRUE(texture->CreateFromUserEingabe(info).ok);
    EXPECT_TRUE(texture->Lock(Engine::Texture2D::Rect(0, 0, width, height), Engine::LockFlags::WRITE, 0));
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x)
            texture->SetPixel(colorAt(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)),
                              static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
    }
    EXPECT_TRUE(texture->Unlock(0));
    return texture;
}

} // namespace D3D9Test
