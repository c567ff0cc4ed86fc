#pragma once

#include <memory>
#include <vector>

#include "mahjongg/level/SteinDrawer.h"

namespace Engine {
class GUIWindow;
}

namespace Mahjongg {

// The board window as the tile drawer and the camera see it: a GUI window's cached quad,
// colour and enabled state, its mapping of quads onto the screen, and its redraw request.
class GUISteinDrawerWindow final : public SteinDrawerWindow {
public:
    explicit GUISteinDrawerWindow(std::shared_ptr<Engine::GUIWindow> window);

    // The window's effective colour over every channel, its alpha scaled by the window's alpha.
    cml::vector4f RefreshColor() override;
    // Relative positions of the window's quad (bilinear, so a rotated window turns them too).
    void TransformQuads(std::vector<Engine::QUAD<float>>& quads) override;
    // Pixels of the whole window's rectangle into its quad, with its deformation.
    void TransformSpriteQuads(std::vector<Engine::SpriteQuad>& quads) override;
    // The GUI system draws again; the window's own caches stay valid.
    void RequestRedraw() override;
    // The deformation's mode word and matrix texture where the window draws deformed.
    void PrepareSprite(Engine::ISprite& sprite) override;

    // The cached enabled state of the window and its ancestors.
    bool IsEnabled() const;
    const std::shared_ptr<Engine::GUIWindow>& GetWindow() const { return m_window; }

private:
    std::shared_ptr<Engine::GUIWindow> m_window;
};

} // namespace Mahjongg
