#pragma once

#include <memory>

#include "engine/engine/rendering/RegistryTextureManager.h"

namespace D3D9 {

class D3D9Renderer;

// The renderer's texture managers: the name registry, and D3DTexture2D as the 2D texture.
class D3DTextureManager final : public Engine::RegistryTextureManager {
public:
    // The renderer (not owned) outlives its managers.
    explicit D3DTextureManager(D3D9Renderer* renderer);

    // A D3DTexture2D bound to the renderer, without device textures, registered nowhere.
    std::shared_ptr<Engine::Texture2D> NewTexture2D() override;

private:
    D3D9Renderer* m_renderer;
};

} // namespace D3D9
