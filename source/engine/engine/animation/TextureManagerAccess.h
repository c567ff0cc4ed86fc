#pragma once

#include <memory>
#include <string>

#include "engine/engine/foundation/SigSlot.h"

namespace Engine {

class AnimationManager;
class IRenderer;
class Texture2D;
class TextureManager;
namespace XML {
class Node;
}

// What animations and meshes ask of texture managers and of the renderer that keeps them:
// find a 2D texture by name, load a texture list, have the renderer make and release further
// texture managers, and learn when the renderer goes. Every such call passes through the one
// object installed here, so the animation code does not depend on how the rendering interface
// stores its textures, and tests put a texture manager of their own in place.
//
// The built-in answer asks the texture manager and the renderer themselves.
class TextureManagerAccess {
public:
    virtual ~TextureManagerAccess();

    // The 2D texture registered under the name in that manager; empty when there is none.
    virtual std::weak_ptr<Texture2D> GetTexture(TextureManager& manager, const std::wstring& name);
    // Loads a texture list node into the manager with the base load parameters. Textures that
    // ask for a default animation get it in `animations`, or in the engine's default animation
    // manager when it is null.
    virtual void Load(TextureManager& manager, const XML::Node& list, AnimationManager* animations);
    // A further texture manager that the renderer keeps; empty when it makes none.
    virtual std::weak_ptr<TextureManager> CreateTextureManager(IRenderer& renderer);
    // Drops the renderer's hold on a manager it made; an expired reference changes nothing.
    virtual void ReleaseTextureManager(IRenderer& renderer, const std::weak_ptr<TextureManager>& manager);
    // The signal the renderer emits first when it is destroyed; null when it announces nothing.
    virtual SigSlot::signal0* GetDestroySignal(IRenderer& renderer);

    // The installed object, or the built-in one.
    static TextureManagerAccess& Get();
    // The caller keeps the object alive while it is installed; null puts the built-in one back.
    // Install before animations are made, not while other threads use them.
    static void Install(TextureManagerAccess* access);
};

} // namespace Engine
