#include "mahjongg/level/GUISteinDrawerWindow.h"

#include <utility>

#include "engine/engine/foundation/ColorMask.h"
#include "engine/engine/foundation/QUAD.h"
#include "engine/engine/gui/GUIFFD.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/rendering/ISprite.h"
#include "engine/engine/rendering/SpriteQuad.h"

namespace Mahjongg {
namespace {

constexpr std::int32_t kAllParts = Engine::ColorMask::USE_COLOR_VALUE | Engine::ColorMask::USE_ALPHA_VALUE |
                                   Engine::ColorMask::R | Engine::ColorMask::G | Engine::ColorMask::B |
                                   Engine::ColorMask::A;

} // namespace

GUISteinDrawerWindow::GUISteinDrawerWindow(std::shared_ptr<Engine::GUIWindow> window)
    : m_window(std::move(window))
{
}

cml::vector4f GUISteinDrawerWindow::RefreshColor()
{
    return m_window->UpdateCachedValues().GetColorByMask(kAllParts);
}

void GUISteinDrawerWindow::TransformQuads(std::vector<Engine::QUAD<float>>& quads)
{
    const Engine::QUAD<float> screen = m_window->GetQuad();
    for (Engine::QUAD<float>& quad : quads)
        quad = screen.GetRelQuad(quad);
}

void GUISteinDrawerWindow::TransformSpriteQuads(std::vector<Engine::SpriteQuad>& quads)
{
    const Engine::QUAD<float> whole(Engine::RECTANGLE<float>(0.0f, 0.0f, 1.0f, 1.0f));
    m_window->TransformSpriteQuads(quads, whole, false);
}

void GUISteinDrawerWindow::RequestRedraw()
{
    // SetDirty with no change would do nothing: the GUI-changed flag is what it would set.
    m_window->MarkGUIChanged();
}

// Only the deformation: the window's own PrepareSprite also takes its pass colour and keeps
// the colour to restore, which belongs to the window's drawing around this step.
void GUISteinDrawerWindow::PrepareSprite(Engine::ISprite& sprite)
{
    Engine::GUIWindow* deforming = m_window->GetFFDWindow();
    const Engine::GUISystem* system = m_window->GetGUISystem();
    if (deforming == nullptr || system == nullptr)
        return;
    deforming->GetFFD().PrepareMatrixTexture();
    sprite.SetParamMode(system->GetFFDModeWord());
}

bool GUISteinDrawerWindow::IsEnabled() const
{
    return m_window->IsEnabled();
}

} // namespace Mahjongg
