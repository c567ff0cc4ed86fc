/*
 * Makes the texture manager produce D3DTexture2D objects bound to its renderer, which hold no
 * device texture until they are created.
 */
#include "engine/plugins/d3d9/D3DTextureManager.h"

#include "engine/plugins/d3d9/D3D9Renderer.h"
#include "engine/plugins/d3d9/D3DTexture2D.h"

namespace D3D9 {

D3DTextureManager::D3DTextureManager(D3D9Renderer* renderer)
    : RegistryTextureManager(renderer)
    , m_renderer(renderer)
{
}

std::shared_ptr<Engine::Texture2D> D3DTextureManager::NewTexture2D()
{
    return std::make_shared<D3DTexture2D>(m_renderer);
}

} // namespace D3D9
