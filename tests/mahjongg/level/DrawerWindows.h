#pragma once
// Board windows for the tile drawer that tests and benchmarks share: one that scales relative
// coordinates to the pixels of a target, one that lands them in a GUI window's quad.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/engine/foundation/QUAD.h"
#include "engine/engine/gui/GUIWindow.h"
#include "mahjongg/level/SteinDrawer.h"

namespace LevelTest {

// Relative coordinates scale to the pixels of a whole target; sprite quads come in its pixels.
class PixelWindow : public Mahjongg::SteinDrawerWindow {
public:
    PixelWindow(std::uint32_t width, std::uint32_t height)
        : m_width(static_cast<float>(width))
        , m_height(static_cast<float>(height))
    {
    }
    cml::vector4f RefreshColor() override { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    void TransformQuads(std::vector<Engine::QUAD<float>>& quads) override
    {
        for (Engine::QUAD<float>& quad : quads) {
            for (Engine::QUAD<float>::Point* corner : {&quad.c0, &quad.c1, &quad.c2, &quad.c3})
                *corner = Engine::QUAD<float>::Point((*corner)[0] * m_width, (*corner)[1] * m_height);
        }
    }
    void TransformSpriteQuads(std::vector<Engine::SpriteQuad>& quads) override
    {
        if (shift == cml::vector2f(0.0f, 0.0f))
            return;
        for (Engine::SpriteQuad& quad : quads) {
            for (Engine::SpriteVertex* vertex : {&quad.topLeft, &quad.topRight, &quad.bottomLeft, &quad.bottomRight})
                vertex->position += shift;
        }
    }
    void RequestRedraw() override { ++redrawsAsked; }

    std::size_t redrawsAsked = 0;
    // Where the window lies off the target's corner: added to every quad's corners.
    cml::vector2f shift{0.0f, 0.0f};

private:
    float m_width;
    float m_height;
};

// Relative coordinates land in the GUI window's quad, as long as the window lives.
class GUIWindowSeam : public Mahjongg::SteinDrawerWindow {
public:
    explicit GUIWindowSeam(const std::shared_ptr<Engine::GUIWindow>& window)
        : m_window(window)
    {
    }
    cml::vector4f RefreshColor() override { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    void TransformQuads(std::vector<Engine::QUAD<float>>& quads) override
    {
        const std::shared_ptr<Engine::GUIWindow> window = m_window.lock();
        if (!window)
            return;
        const Engine::QUAD<float> area = window->GetQuad();
        for (Engine::QUAD<float>& quad : quads) {
            for (Engine::QUAD<float>::Point* corner : {&quad.c0, &quad.c1, &quad.c2, &quad.c3})
                *corner = area.GetRelPoint(*corner);
        }
    }
    void RequestRedraw() override {}

private:
    std::weak_ptr<Engine::GUIWindow> m_window;
};

} // namespace LevelTest
