#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "engine/engine/animation/Animation2D.h"
#include "engine/engine/foundation/BaseManagerSharedPtr.h"

namespace Engine {

class IRenderer;
class Texture2D;
class TextureManager;
namespace XML {
class Node;
}

// The frame animations by name. It loads them from animation list files with the textures those
// declare, hands out independent copies, makes one-frame animations from textures, and may own
// a texture manager, which the renderer makes and keeps. The engine keeps a default one and
// makes more on request. A manager outlives the animations it made, copies included.
class AnimationManager : public BaseManagerSharedPtr<Animation2D> {
public:
    AnimationManager();
    // Hands the own texture manager back to the renderer, then releases every animation.
    ~AnimationManager() override;

    // The root of an animation list file: "TEXTURES", "TEXTURE_FILES", every "TEXTURE_FILE",
    // then every "ANIMATION_2D". Textures come first, so the default animations they ask for
    // take their names before the listed animations.
    void Load(const XML::Node& node);
    // Registers the one-frame animation of the texture, which must be alive; false, dropping
    // it, when the name is taken.
    bool AddDefaultAnimationFromTexture(const std::wstring& name, const std::weak_ptr<Texture2D>& texture);
    // A copy of the registered animation, not registered; empty when no animation has the name.
    std::shared_ptr<Animation2D> CloneAnimation2D(const std::wstring& name);
    // A one-frame animation of the texture, which must be alive; not registered.
    std::shared_ptr<Animation2D> CreateAnimationFromTexture(const std::wstring& name,
                                                            const std::weak_ptr<Texture2D>& texture);

    // The own texture manager; with create, the renderer makes one when there is none yet.
    std::weak_ptr<TextureManager> GetTextureManager(const bool& create);
    // A live manager other than the current one becomes the own texture manager; the one it
    // replaces is not released.
    void SetTextureManager(const std::weak_ptr<TextureManager>& manager);
    // Slot of the renderer's destruction signal: its texture managers go with it, and so do
    // the animations whose textures they held. Returns 0.
    int onRendererDestroyed();

private:
    void ConnectToRenderer(IRenderer& renderer);
    void LoadTextureList(const XML::Node& list);

    std::weak_ptr<TextureManager> m_textureManager;
    // Guards m_textureManager: loads on several threads may ask for it at once.
    std::mutex m_textureManagerLock;
};

} // namespace Engine
