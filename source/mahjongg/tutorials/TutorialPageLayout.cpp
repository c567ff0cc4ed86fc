// The page's layout and its darkening, both over the free space its arrows' goals leave.

#include <algorithm>
#include <cmath>

#include "engine/engine/animation/Animation2D.h"
#include "engine/engine/foundation/ColorMask.h"
#include "engine/engine/gui/GUIShape.h"
#include "engine/engine/gui/GUIShapeGoal.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/ISprite.h"
#include "engine/engine/rendering/SpriteDrawType.h"
#include "engine/engine/rendering/SpritePlacement.h"
#include "engine/engine/resources/MyEngine.h"
#include "mahjongg/tutorials/CheckMode.h"
#include "mahjongg/tutorials/FreeAreaSearch.h"
#include "mahjongg/tutorials/TutorialManager.h"
#include "mahjongg/tutorials/TutorialPage.h"
#include "mahjongg/tutorials/TutorialPoint.h"
#include "mahjongg/tutorials/TutorialPointTo.h"
#include "mahjongg/tutorials/internal/TutorialDrawing.h"
#include "mahjongg/tutorials/internal/TutorialNodes.h"

namespace Tutorial {

namespace {

using Rect = Engine::RECTANGLE<float>;
using Quad = Engine::QUAD<float>;

// One NaN or infinite side is enough to fail, and Layout then leaves the page quad as it was.
bool IsFinite(const Rect& rect)
{
    return std::isfinite(rect.L) && std::isfinite(rect.R) && std::isfinite(rect.T) && std::isfinite(rect.B);
}

// Screen pixels as floats: the layout area of a tutorial window without a parent, and the space
// the darkening has to fill.
Rect RenderArea()
{
    return Rect(Engine::MyEngine::Instance().GetDisplay()->GetRenderRect());
}

// Corner by corner; a zero width or height counts as 1.
template <class Map>
Quad MapCorners(const Quad& quad, Map&& map)
{
    return Quad(map(quad.c0), map(quad.c1), map(quad.c2), map(quad.c3));
}

// Pixels to shares of the area: with L = 100 and a width of 400, x = 300 becomes (300 - 100) / 400
// = 0.5.
Quad ToRelative(const Quad& quad, const Rect& area)
{
    const float width = area.GetWidth() == 0.0f ? 1.0f : area.GetWidth();
    const float height = area.GetHeight() == 0.0f ? 1.0f : area.GetHeight();
    return MapCorners(quad, [&](const Quad::Point& p) {
        return Quad::Point((p[0] - area.L) / width, (p[1] - area.T) / height);
    });
}

// The way back from ToRelative: with L = 100 and a width of 400, 0.5 becomes 100 + 0.5 * 400 =
// 300.
Quad ToAbsolute(const Quad& quad, const Rect& area)
{
    return MapCorners(quad, [&](const Quad::Point& p) {
        return Quad::Point(area.L + p[0] * area.GetWidth(), area.T + p[1] * area.GetHeight());
    });
}

// Keeps the centre: shrinks (or grows) one extent to the size.
void SetExtentAboutCentre(float& low, float& high, float size)
{
    // 100 to 500 with size 200 has its centre at 300 and becomes 200 to 400.
    const float centre = (low + high) / 2.0f;
    low = centre - size / 2.0f;
    high = centre + size / 2.0f;
}

} // namespace

// Needs a tutorial window; Layout checks that first. A rotated parent counts with the upright
// rectangle around its quad.
Rect TutorialPage::LayoutArea() const
{
    if (Engine::GUIWindow* parent = m_tutorialWindow->GetParent())
        return parent->UpdateCachedValues().cachedQuad.GetBoundingRect();
    return RenderArea();
}

// Works in two stages. The first computes m_pageQuad in pixels and is skipped while the free
// rectangle stays the same; the second runs on each call that gets past the early returns and
// writes the stored quad into the window's shape, relative to the area.
void TutorialPage::Layout(const bool* force)
{
    if (m_tutorialWindow == nullptr)
        return;
    const Rect area = LayoutArea();
    // A parent whose look is no number yet gives nothing to place the window in.
    if (!IsFinite(area))
        return;
    FreeAreaSearch search(area);
    ForEachArrow([&](TutorialPointTo& arrow) { search.AddHole(arrow.GetGoalArea(), true); });
    const Rect candidate = search.FindLargest();

    const bool unchanged = candidate.L == m_pageRect.L && candidate.R == m_pageRect.R &&
                           candidate.T == m_pageRect.T && candidate.B == m_pageRect.B;
    // A null force counts as forced. The text is measured only in here, so after a change of text
    // alone the caller has to force the layout.
    if (!unchanged || force == nullptr || *force) {
        m_pageRect = candidate;
        m_pageQuad = Quad(candidate);
        if (m_textWindow != nullptr) {
            const Rect text = m_textWindow->MeasureText();
            float width = text.GetWidth();
            float height = text.GetHeight();
            // The ratio is width over height. A text of 900 x 100 with ratio 4 gives sqrt(4 *
            // 90000) = 600 by 600 / 4 = 150, again 90000 square pixels.
            if (m_sizeRatio > 0.0f) {
                // The same area in the ratio.
                width = std::sqrt(m_sizeRatio * width * height);
                height = width / m_sizeRatio;
            }
            // The relative margin is a share of the whole area, not of the free rectangle: 800 *
            // 0.05 + 10 + a text width of 300 makes 350.
            const float neededWidth = area.GetWidth() * m_extraSizeRelative[0] + m_extraSizeAbsolute[0] + width;
            const float neededHeight = area.GetHeight() * m_extraSizeRelative[1] + m_extraSizeAbsolute[1] + height;
            Rect bound = m_pageQuad.GetBoundingRect();
            // The free rectangle is only cut down here. An extent smaller than the text needs
            // stays as it is, since widening it could cover a goal.
            if (bound.GetWidth() > neededWidth)
                SetExtentAboutCentre(bound.L, bound.R, neededWidth);
            if (bound.GetHeight() > neededHeight)
                SetExtentAboutCentre(bound.T, bound.B, neededHeight);
            if (IsFinite(bound))
                m_pageQuad.FitToRect(bound);
        }
        // The minimum size is given as a share of the area, so it is compared in relative
        // coordinates.
        const Quad relative = ToRelative(m_pageQuad, area);
        const Rect old = relative.GetBoundingRect();
        Rect grown = old;
        // The minimum is applied last and wins over the text size and the free space: 0.2 to 0.4
        // with a minimum of 0.5 becomes 0.05 to 0.55, which may reach beyond the free rectangle.
        if (grown.GetWidth() < m_minSizeRelative[0])
            SetExtentAboutCentre(grown.L, grown.R, m_minSizeRelative[0]);
        if (grown.GetHeight() < m_minSizeRelative[1])
            SetExtentAboutCentre(grown.T, grown.B, m_minSizeRelative[1]);
        if (grown.L != old.L || grown.R != old.R || grown.T != old.T || grown.B != old.B) {
            const float oldWidth = old.GetWidth() == 0.0f ? 1.0f : old.GetWidth();
            const float oldHeight = old.GetHeight() == 0.0f ? 1.0f : old.GetHeight();
            // Each corner keeps its place within the bounds, so a quad that is not upright keeps
            // its form: x = 0.4 in 0.2 to 0.4 has share 1 and goes to 0.55 in 0.05 to 0.55.
            const Quad mapped = MapCorners(relative, [&](const Quad::Point& p) {
                return Quad::Point(grown.L + (p[0] - old.L) / oldWidth * grown.GetWidth(),
                                   grown.T + (p[1] - old.T) / oldHeight * grown.GetHeight());
            });
            m_pageQuad = ToAbsolute(mapped, area);
        }
    }

    const bool position = (m_sizeOptions & CheckMode::CHANGE_POSITION) != 0;
    const bool size = (m_sizeOptions & CheckMode::CHANGE_SIZE) != 0;
    if (position || size) {
        const auto& goals = m_tutorialWindow->GetShapeGoals();
        const auto goal = goals.find(m_shapeToChange);
        // Without a usable goal of that name the window's actual shape is edited in place, which
        // is why ApplyActualChanges follows in that case only.
        const bool ownGoal = goal != goals.end() && goal->second != nullptr;
        Engine::GUIShape& shape = ownGoal ? static_cast<Engine::GUIShape&>(*goal->second)
                                          : m_tutorialWindow->GetActualState().Shape();
        const Quad page = ToRelative(m_pageQuad, area);
        Quad current = shape.GetRelativ(0);
        if (position && size) {
            current = page;
        } else if (position) {
            // Moves the shape until its anchor point meets the page's, with its size unchanged:
            // anchor points at 0.1 and 0.3 give a shift of 0.2.
            const Quad::Point offset = page.GetRelPoint(m_anchor) - current.GetRelPoint(m_anchor);
            current = MapCorners(current, [&](const Quad::Point& p) { return p + offset; });
        } else {
            Rect bound = current.GetBoundingRect();
            // Only the page's size is taken over; the anchor is the point the resizing goes
            // around.
            bound.SetSizeAround(page.GetBoundingRect().GetSize(), m_anchor);
            current.FitToRect(bound);
        }
        shape.SetRelativ(current);
        if (!ownGoal)
            m_tutorialWindow->ApplyActualChanges();
        m_tutorialWindow->MarkGUIChanged();
    }
    // Also reached when neither size option is set: the shape is then left alone and the window
    // still blends in.
    Internal::BlendTo(m_tutorialWindow, m_goalOn, m_speedOn);
}

void TutorialPage::RedrawGoalWindows(Engine::GUIWindow* darkening)
{
    ForEachArrow([&](TutorialPointTo& arrow) {
        const std::shared_ptr<TutorialPoint>& goal = arrow.GetGoal();
        // A goal on the bare screen has no window to draw.
        Engine::GUIWindow* window = goal != nullptr ? goal->GetWindow().get() : nullptr;
        if (window == nullptr)
            return;
        // The darkening window and its ancestors are being drawn: drawing one of them again
        // from here would come back into this step.
        for (Engine::GUIWindow* drawn = darkening; drawn != nullptr; drawn = drawn->GetParent())
            if (drawn == window)
                return;
        window->DrawToScreen();
    });
}

// Keeps the goals bright in one of two ways: either their areas are left out of the darkening, or,
// with m_redrawGoals, everything is darkened and the goal windows are drawn again on top.
int TutorialPage::onDrawDarkening(Engine::GUIWindow* window, const Engine::GUIDrawStep::Enumeration& step, bool& restore)
{
    if (step != m_darkenStep || (m_arrows.empty() && m_contentArrows.empty()) || window == nullptr || m_darkening)
        return 0;
    Engine::GUISystem* gui = m_manager != nullptr ? m_manager->GetGUISystem() : nullptr;
    Engine::ISprite* sprite = gui != nullptr ? gui->GetSprite() : nullptr;
    if (sprite == nullptr)
        return 0;
    // Set only after the early returns above. A return added between here and the reset at the end
    // would keep the darkening from ever drawing again.
    m_darkening = true;
    const cml::vector4f own = window->UpdateCachedValues().GetColorByMask(
        Engine::ColorMask::ONE | Engine::ColorMask::A | Engine::ColorMask::USE_ALPHA_VALUE |
        Engine::ColorMask::USE_COLOR_VALUE);
    // The darkening fades with its window: a window alpha of 0.5 and a darkening alpha of 0.8 give
    // 0.4.
    const cml::vector4f color(own[0] * m_darkenColor[0], own[1] * m_darkenColor[1], own[2] * m_darkenColor[2],
                              own[3] * m_darkenColor[3]);
    if (m_darkenAnimation != nullptr && color[3] > 0.0f) {
        sprite->Flush();
        const Engine::SpriteParam saved = sprite->GetSpriteParam();
        FreeAreaSearch search(RenderArea());
        if (!m_redrawGoals)
            ForEachArrow([&](TutorialPointTo& arrow) { search.AddHole(arrow.GetGoalArea(), true); });
        const Engine::SpriteDrawParams params =
            Internal::PlainDrawParams(color, Engine::SpriteDrawType::DEFAULT, Engine::SpriteDrawType::DEFAULT);
        // The space around the holes is in general not one rectangle, so the animation is drawn
        // once for each piece.
        for (const Rect& rect : search.FreeRects(0, false)) {
            const Engine::SpritePlacement placement(rect, 0.0f, cml::vector2f(0.0f, 0.0f), 0);
            m_darkenAnimation->Draw(*sprite, placement, params, -1);
        }
        if (m_redrawGoals) {
            // The queued darkening has to go out before the goal windows are drawn, or it could
            // end up over them.
            sprite->Flush();
            RedrawGoalWindows(window);
            restore = true;
        }
        sprite->SetSpriteParam(saved);
    } else if (m_redrawGoals) {
        // With no animation or an alpha of 0 there is nothing to darken, but the goal windows
        // still come out on top of what was drawn so far.
        const Engine::SpriteParam saved = sprite->GetSpriteParam();
        sprite->Flush();
        RedrawGoalWindows(window);
        restore = true;
        sprite->SetSpriteParam(saved);
    }
    m_darkening = false;
    return 0;
}

} // namespace Tutorial
