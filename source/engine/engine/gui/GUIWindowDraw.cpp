// The window's drawing: its draw steps, its layers and text replayed from the draw caches, and
// sprite quads placed into the window for code that draws in a draw step.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/engine/animation/Animation2D.h"
#include "engine/engine/foundation/Log.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/gui/GUIWindowCounters.h"
#include "engine/engine/gui/internal/GUIWindowDrawing.h"
#include "engine/engine/gui/internal/GUIWindowInternal.h"
#include "engine/engine/gui/internal/GUIWindowPlacement.h"
#include "engine/engine/rendering/FFD_Mover.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/rendering/ISprite.h"
#include "engine/engine/rendering/SpriteQuad.h"

namespace Engine {

namespace {

// The draw steps of the windows being drawn on this thread: each Draw appends its copy of
// DRAW_STEPS, walks it by index and cuts it off again, so a steady frame allocates nothing and a
// listener may change the window's options.
std::vector<GUIDrawStep::Enumeration>& StepStack()
{
    thread_local std::vector<GUIDrawStep::Enumeration> stack;
    return stack;
}

bool IsSignalStep(GUIDrawStep::Enumeration step)
{
    switch (step) {
    case GUIDrawStep::PRE_WINDOW:
    case GUIDrawStep::POST_WINDOW:
    case GUIDrawStep::PRE_BACKGROUND:
    case GUIDrawStep::POST_BACKGROUND:
    case GUIDrawStep::PRE_TEXTS:
    case GUIDrawStep::POST_TEXTS:
        return true;
    default:
        return false;
    }
}

} // namespace

void GUIWindow::DrawToScreen()
{
    if (m_guiSystem == nullptr)
        return;
    DrawToScreen(m_guiSystem->GetScreenQuad().GetBoundingRect());
}

void GUIWindow::DrawToScreen(const RECTANGLE<float>& screen)
{
    if (m_guiSystem == nullptr)
        return;
    std::int32_t nextBit = 0;
    CreateStencilBuffer(nextBit, 0, screen, true);
    Draw(screen);
    if (ISprite* sprite = m_guiSystem->GetSprite(); sprite != nullptr && sprite->GetRenderer() != nullptr)
        sprite->GetRenderer()->ResetDepthStencilState();
}

void GUIWindow::Draw(const RECTANGLE<float>& clip)
{
    if (!IsVisible())
        return;
    const GUIWindowDrawing::Depth<GUIWindowDrawing::DrawWalk> depth;
    GUIWindowCounters::drawnWindows.fetch_add(1, std::memory_order_relaxed);
    const RECTANGLE<float> bounds = GetQuad().GetBoundingRect();
    const auto moving = [this] {
        const auto mover = m_ffd.GetMover();
        return mover && mover->IsMoving();
    };
    const bool onScreen = bounds.Intersects(clip) || (m_ffd.IsActive() && moving());
    const GUIOptions& options = m_actual.Options();
    const bool drawSubWindows = options.GetDrawSubwindows(0);
    const bool hasListeners = sigDrawStep.has_connections();
    if (m_ownStencilBuffer)
        RebuildStencilBuffer(false);
    const std::int32_t stencilSteps = m_stencilLevel >= 0 ? options.GetActivateStencil(0) : 0;
    const GUIWindowDrawing::ProfilerEvent event(*this);

    std::vector<GUIDrawStep::Enumeration>& stack = StepStack();
    const std::size_t begin = stack.size();
    {
        const GUIOptions::DrawStepList& steps = options.GetDrawSteps(0);
        stack.insert(stack.end(), steps.begin(), steps.end());
    }
    const std::size_t end = stack.size();
    struct Cut {
        std::vector<GUIDrawStep::Enumeration>& stack;
        std::size_t begin;
        ~Cut() { stack.resize(begin); }
    } cut{stack, begin};
    if (end > begin)
        UpdateCachedValues();

    std::shared_ptr<DepthStencilState> saved;
    bool subWindowsDrawn = false;
    const auto signal = [&](GUIDrawStep::Enumeration step) {
        if ((stencilSteps & step) != 0)
            ApplyStencilTest(saved);
        bool handled = false;
        sigDrawStep.emit(this, step, handled);
        if (handled) {
            // The listener used the stencil buffer for its own drawing.
            if (saved)
                RestoreStencilState(saved);
            RebuildStencilBuffer(true);
        }
    };
    const auto stencilFor = [&](GUIDrawStep::Enumeration step) {
        const bool inSteps = (stencilSteps & step) != 0;
        if (inSteps && !saved)
            ApplyStencilTest(saved);
        else if (!inSteps && saved)
            RestoreStencilState(saved);
    };
    for (std::size_t i = begin; i < end; ++i) {
        const GUIDrawStep::Enumeration step = stack[i];
        if (IsSignalStep(step)) {
            if (onScreen && hasListeners)
                signal(step);
            continue;
        }
        switch (step) {
        case GUIDrawStep::PRE_SUBWINDOWS:
        case GUIDrawStep::POST_SUBWINDOWS:
            if ((onScreen || drawSubWindows) && hasListeners)
                signal(step);
            break;
        case GUIDrawStep::WINDOW:
            if (onScreen) {
                stencilFor(step);
                DrawWindowLayers();
            }
            break;
        case GUIDrawStep::BACKGROUND:
            if (onScreen) {
                stencilFor(step);
                DrawBackgroundLayer();
            }
            break;
        case GUIDrawStep::TEXTS:
            if (onScreen) {
                stencilFor(step);
                DrawTexts();
            }
            break;
        case GUIDrawStep::SUBWINDOWS:
            // Once per Draw: a list naming the step again at every level would draw a subtree
            // exponentially often.
            if (drawSubWindows && !subWindowsDrawn) {
                subWindowsDrawn = true;
                stencilFor(step);
                DrawSubWindows(clip);
            }
            break;
        default:
            break;
        }
    }
    if (saved)
        RestoreStencilState(saved);
    if (m_ownStencilBuffer)
        RebuildStencilBuffer(true);
}

void GUIWindow::DrawSubWindows(const RECTANGLE<float>& clip)
{
    if (GUIWindowDrawing::Depth<GUIWindowDrawing::DrawWalk>::Current() >= kMaxNesting) {
        bool any = false;
        {
            const ChildLock lock(m_childLock, false);
            any = !m_drawList.empty();
        }
        if (any)
            ReportTooDeep(L"Engine::GUIWindow::Draw", kDrawWalk);
        return;
    }
    SortSubWindows();
    RECTANGLE<float> subClip = clip;
    if (m_actual.Options().GetDrawInClientAreaOnly(0)) {
        RECTANGLE<float> overlap;
        if (RECTANGLE<float>::Intersection(clip, m_state.cachedQuad.GetBoundingRect(), overlap))
            subClip = overlap;
    }
    ForEachSubWindow([&subClip](GUIWindow& child) { child.Draw(subClip); });
}

void GUIWindow::ReportTooDeep(const wchar_t* method, std::uint8_t walk) const
{
    if ((m_tooDeepReported.fetch_or(walk, std::memory_order_relaxed) & walk) != 0)
        return;
    const LogSource& log = GUIWindowLogSource();
    if (log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
        Log(log, LogSeverity::ERR, LogLevel::L0).Get()
            << LogHead(method) << L": sub-windows deeper than " << kMaxNesting << L" levels skipped";
}

void GUIWindow::PrepareSprite()
{
    ISprite* sprite = m_guiSystem != nullptr ? m_guiSystem->GetSprite() : nullptr;
    if (sprite == nullptr)
        return;
    if (GUIWindow* deforming = GetFFDWindow()) {
        deforming->m_ffd.PrepareMatrixTexture();
        sprite->SetParamMode(m_guiSystem->GetFFDModeWord());
    } else if (sprite->GetEffectiveSpriteParam().mode != m_guiSystem->GetSpriteModeWord()) {
        sprite->SetParamMode(m_guiSystem->GetSpriteModeWord());
    }
    m_restoreExtraColor = false;
    const GUIOptions& options = m_actual.Options();
    if (!options.GetSetExtraPassColor(0))
        return;
    const GUIOptions::ColorMap& colors = options.GetExtraPassColor(0);
    const auto found = colors.find(sprite->GetName());
    if (found == colors.end())
        return;
    m_savedExtraColor = sprite->SetExtraColor(found->second);
    m_restoreExtraColor = true;
}

void GUIWindow::RestoreExtraColor(ISprite& sprite)
{
    if (m_restoreExtraColor && m_actual.Options().GetResetExtraPassColor(0)) {
        sprite.SetExtraColor(m_savedExtraColor);
        m_restoreExtraColor = false;
    }
}

void GUIWindow::DrawLayerSlots(ISprite& sprite, std::int32_t layer, float weight, bool rebuild, bool slot1OwnSubdivision)
{
    const auto kind = static_cast<GUIAnimKind::Enumeration>(layer);
    const GUITextures& textures = m_actual.Layer(kind);
    const auto& animations = textures.GetAnimations(0);
    const auto& meshes = textures.GetMeshes(0);
    const auto& subdivide = textures.GetSubdivide(0);
    if (animations[0] || meshes[0]) {
        if (rebuild && textures.NeedsRecache(0))
            BuildLayerCache(kind, 0, weight);
        DrawLayerCache(sprite, textures.GetDrawCache(0), subdivide[0]);
    }
    if (textures.IsBlendActive() && (animations[1] || meshes[1])) {
        if (rebuild && textures.NeedsRecache(1))
            BuildLayerCache(kind, 1, weight);
        DrawLayerCache(sprite, textures.GetDrawCache(1), slot1OwnSubdivision ? subdivide[1] : subdivide[0]);
    }
}

void GUIWindow::DrawWindowLayers()
{
    ISprite* sprite = m_guiSystem != nullptr ? m_guiSystem->GetSprite() : nullptr;
    if (sprite == nullptr)
        return;
    const bool rebuild = m_guiSystem->GetLazyUpdates() != GUIUpdateMode::NEVER;
    PrepareSprite();
    const float mark = GetMarkFactor();
    DrawLayerSlots(*sprite, GUIAnimKind::NORMAL, 1.0f, rebuild, true);
    if (m_state.markTime > 0.0f || m_state.focus || m_state.inputWindow)
        DrawLayerSlots(*sprite, GUIAnimKind::MARK, mark, rebuild, false);
    RestoreExtraColor(*sprite);
}

void GUIWindow::DrawBackgroundLayer()
{
    ISprite* sprite = m_guiSystem != nullptr ? m_guiSystem->GetSprite() : nullptr;
    if (sprite == nullptr)
        return;
    PrepareSprite();
    DrawLayerSlots(*sprite, GUIAnimKind::BACKGROUND, 1.0f, true, false);
    RestoreExtraColor(*sprite);
}

void GUIWindow::DrawTexts()
{
    ISprite* sprite = m_guiSystem != nullptr ? m_guiSystem->GetSprite() : nullptr;
    if (sprite == nullptr)
        return;
    const bool rebuild = m_guiSystem->GetLazyUpdates() != GUIUpdateMode::NEVER;
    PrepareSprite();
    const float mark = GetMarkFactor();
    if (m_actual.Options().GetDrawText(0)) {
        const bool allQuads = m_guiSystem->GetBlinkPhase() || !m_text.IsShowCursor();
        if (m_text.IsShowCursor())
            m_guiSystem->NoteBlinkingCursorDrawn();
        const bool enabled = m_state.cachedEnabled;
        const GUIDrawCache& cache = enabled ? m_text.GetEnabledCache() : m_text.GetDisabledCache();
        if (rebuild && cache.dirty) {
            m_text.SetMarkBlend(mark);
            BuildTextCache(enabled, 1.0f);
        }
        DrawTextCache(*sprite, cache, allQuads);
    }
    RestoreExtraColor(*sprite);
}

void GUIWindow::DrawLayerCache(ISprite& sprite, const GUIDrawCache& cache, unsigned subdivision) const
{
    const LookLock lock(*this, false);
    for (const SpriteQuad& quad : cache.quads)
        sprite.DrawQuad(quad, subdivision);
    for (const SpriteTriangle& triangle : cache.triangles)
        sprite.DrawTriangle(triangle, subdivision);
}

void GUIWindow::DrawTextCache(ISprite& sprite, const GUIDrawCache& cache, bool allQuads) const
{
    const LookLock lock(*this, false);
    constexpr unsigned kWhole = 0;
    const std::size_t indexed = cache.indices.size();
    for (std::size_t i = 0; i < cache.quads.size(); ++i) {
        if (allQuads || i >= indexed || cache.indices[i] != -1)
            sprite.DrawQuad(cache.quads[i], kWhole);
    }
}

void GUIWindow::TransformSpriteQuads(std::vector<SpriteQuad>& quads, const QUAD<float>& drawQuad,
                                     bool relativeInput) const
{
    const QUAD<float> cachedQuad = GetQuad();
    const GUIWindowPlacement::Placement placement = GUIWindowPlacement::MakePlacement(*this, cachedQuad, drawQuad);
    for (SpriteQuad& quad : quads) {
        for (SpriteVertex* vertex : {&quad.topLeft, &quad.topRight, &quad.bottomLeft, &quad.bottomRight}) {
            if (relativeInput) {
                const cml::vector2f relative = vertex->position;
                vertex->texCoord = relative;
                vertex->position = placement.areaQuad.GetRelPoint(relative);
                placement.Deform(*vertex);
            } else {
                placement.Place(*vertex);
            }
        }
    }
}

} // namespace Engine
