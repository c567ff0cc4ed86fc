// The window's draw caches: the sprites of its texture-layer slots and of its text, placed into
// its cached quad, built once per change and replayed by the drawing.
#include <cmath>

#include "engine/engine/animation/AnimatedMesh.h"
#include "engine/engine/animation/Animation2D.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/gui/internal/GUIWindowDrawing.h"
#include "engine/engine/gui/internal/GUIWindowInternal.h"
#include "engine/engine/gui/internal/GUIWindowPlacement.h"
#include "engine/engine/rendering/SpritePlacement.h"
#include "engine/engine/text/FontStyleSlot.h"
#include "engine/engine/text/TextAlign.h"
#include "engine/engine/text/TextLayout.h"

namespace Engine {

namespace {

// The screen rectangle the quads cover; false for none.
bool QuadBounds(const std::vector<SpriteQuad>& quads, RECTANGLE<float>& bounds)
{
    // With no quads this stays false and bounds is left as it came in, so callers must test the
    // result before they read the rectangle.
    bool any = false;
    for (const SpriteQuad& quad : quads) {
        for (const SpriteVertex* vertex : {&quad.topLeft, &quad.topRight, &quad.bottomLeft, &quad.bottomRight}) {
            const float x = vertex->position[0];
            const float y = vertex->position[1];
            // The first vertex seeds a box of zero size and the rest widen it: corners (10, 5),
            // (30, 5), (10, 25) and (30, 25) end as L 10, R 30, T 5, B 25.
            if (!any) {
                bounds = RECTANGLE<float>(x, y, x, y);
                any = true;
                continue;
            }
            bounds.L = std::min(bounds.L, x);
            bounds.R = std::max(bounds.R, x);
            bounds.T = std::min(bounds.T, y);
            bounds.B = std::max(bounds.B, y);
        }
    }
    return any;
}

// Tells a cache built while the windows are being drawn from one built ahead of that; the change
// notes below differ between the two.
bool InDrawWalk() { return GUIWindowDrawing::Depth<GUIWindowDrawing::DrawWalk>::Current() > 0; }

} // namespace

// Refreshes the window's cached state, then rebuilds just the layer and text caches that are out
// of date; a window with nothing changed builds nothing.
void GUIWindow::RebuildDrawData()
{
    // These results are dropped on purpose. The builders read cachedQuad, cachedColor,
    // cachedEnabled and cachedAlpha from m_state, so the getters have to run before any cache is
    // built.
    GetQuad();
    GetColor();
    IsEnabled();
    GetAlpha();
    const float mark = GetMarkFactor();
    // An unmarked window skips its MARK layer, whose cache keeps its state until a mark time, the
    // focus or the input window brings it back.
    const bool marked = m_state.markTime > 0.0f || m_state.focus || m_state.inputWindow;
    for (const auto kind : {GUIAnimKind::NORMAL, GUIAnimKind::MARK, GUIAnimKind::SHAPE, GUIAnimKind::BACKGROUND}) {
        if (kind == GUIAnimKind::MARK && !marked)
            continue;
        // The mark factor fades the MARK layer alone: at 0.25 its sprites get a quarter of their
        // alpha, while the other layers are built at full weight.
        const float weight = kind == GUIAnimKind::MARK ? mark : 1.0f;
        const GUITextures& layer = m_actual.Layer(kind);
        if (layer.NeedsRecache(0))
            BuildLayerCache(kind, 0, weight);
        // Slot 1 holds the second look of a blend and is not built while no blend is active.
        if (layer.IsBlendActive() && layer.NeedsRecache(1))
            BuildLayerCache(kind, 1, weight);
    }
    if (m_actual.Options().GetDrawText(0)) {
        const bool enabled = m_state.cachedEnabled;
        // Enabled and disabled text have a cache each. Just the one for the current state is
        // built; the other stays dirty until the window switches to it.
        if ((enabled ? m_text.GetEnabledCache() : m_text.GetDisabledCache()).dirty) {
            m_text.SetMarkBlend(mark);
            BuildTextCache(enabled, 1.0f);
        }
    }
}

// Lays out one slot of a layer in the placement's flat area rectangle, then moves each vertex into
// the window's quad and stores the result for replay.
void GUIWindow::BuildLayerCache(std::int32_t layer, std::size_t slot, float weight)
{
    // If the lock is not held, the build gives up before it touches the cache, so the dirty flag
    // stays set.
    const LookLock lock(*this, true);
    if (!lock.Held() || slot > 1)
        return;
    // A layer number outside MARK to BACKGROUND builds the NORMAL layer.
    const auto kind = layer >= GUIAnimKind::MARK && layer <= GUIAnimKind::BACKGROUND
                          ? static_cast<GUIAnimKind::Enumeration>(layer)
                          : GUIAnimKind::NORMAL;
    GUITextures& textures = m_actual.Layer(kind);
    GUIDrawCache& cache = textures.GetDrawCache(slot);
    const auto& animation = textures.GetAnimations(0)[slot];
    const auto& mesh = textures.GetMeshes(0)[slot];
    const SpriteDrawParams& params = textures.GetDrawParams(0)[slot];

    // Where a layer's new look lies is not worked out: the frame changes whole.
    if (m_guiSystem != nullptr && InDrawWalk())
        m_guiSystem->NoteWholeDrawChange();
    cache.dirty = false;
    cache.frame = animation ? static_cast<std::int32_t>(static_cast<std::uint32_t>(animation->GetPosition())) : 0;
    cache.color = params.colorKey;
    // Emptied before anything is added, so a slot that has lost its animation and mesh draws
    // nothing instead of its old look.
    cache.quads.clear();
    cache.triangles.clear();

    const cml::vector4f& look = m_state.cachedColor;
    // Tinted on a copy, so the slot keeps its own key. Alpha is a product: key 1, look 0.5, cached
    // alpha 0.8, slot weight 1 and mark weight 0.5 give 0.2.
    SpriteDrawParams drawParams = params;
    drawParams.colorKey = cml::vector4f(params.colorKey[0] * look[0], params.colorKey[1] * look[1],
                                        params.colorKey[2] * look[2],
                                        params.colorKey[3] * look[3] * m_state.cachedAlpha *
                                            textures.GetWeights()[slot] * weight);
    const GUIWindowPlacement::Placement placement =
        GUIWindowPlacement::MakePlacement(*this, m_state.cachedQuad, textures.GetDrawQuads(0)[slot]);

    // Without a GUI system or its sprite the animation adds no quads; a mesh is still built below.
    const ISprite* sprite = m_guiSystem != nullptr ? m_guiSystem->GetSprite() : nullptr;
    if (animation && sprite != nullptr) {
        animation->GetSpriteDescs(*sprite, cache.sprites,
                                  SpritePlacement(placement.areaRect, 0.0f, cml::vector2f(0.0f, 0.0f), 0), drawParams,
                                  -1);
        for (const SpriteDesc& piece : cache.sprites) {
            SpriteQuad quad;
            piece.GetVertices(quad.topLeft, quad.topRight, quad.bottomLeft, quad.bottomRight);
            for (SpriteVertex* vertex : {&quad.topLeft, &quad.topRight, &quad.bottomLeft, &quad.bottomRight})
                placement.Place(*vertex);
            quad.texture = piece.texture;
            cache.quads.push_back(quad);
        }
        // The sprite list is just a work buffer for the conversion to quads and is not kept with
        // the cache.
        cache.sprites.clear();
    }
    if (mesh) {
        for (SpriteTriangle triangle : mesh->Draw(placement.areaRect, drawParams, true, false, true)) {
            for (SpriteVertex* vertex : {&triangle.a, &triangle.b, &triangle.c})
                placement.Place(*vertex);
            cache.triangles.push_back(triangle);
        }
    }
}

// Settles the text scale, has m_text lay the text out, then turns the resulting glyph sprites into
// placed quads. Without the lock the cache stays as it was.
void GUIWindow::BuildTextCache(bool enabled, float weight)
{
    const LookLock lock(*this, true);
    if (!lock.Held())
        return;
    const GUIOptions& options = m_actual.Options();
    GUIWindowPlacement::Placement placement =
        GUIWindowPlacement::MakePlacement(*this, m_state.cachedQuad, options.GetTextAreaRel(0));
    TextLayout& layout = m_text.GetLayout();
    const cml::vector2f scale = TextScale(placement.areaRect.GetWidth(), placement.areaRect.GetHeight());
    // The smaller axis wins so that the text keeps its proportions: a scale of (2, 1.5) gives 1.5.
    float textScale = std::min(scale[0], scale[1]);
    // An empty text has no size to fit: it keeps its scale (a shown cursor alone would
    // otherwise be blown up to the area).
    if (options.GetTextScaleMode(0) == GUIScaleMode::FIT && !m_text.GetText().empty()) {
        // The size the text takes at scale 1 decides how far it must shrink or may grow.
        TextLayout measure(layout);
        measure.SetText(m_text.GetText());
        // Measured on a copy, without the cursor, so that neither the real layout nor the fit
        // depends on whether the cursor is shown.
        measure.SetCursor(false, 0, 0);
        measure.SetTextScale(1.0f);
        measure.SetRect(placement.areaRect);
        measure.Update();
        const RECTANGLE<float> natural = measure.GetTextRect(true);
        if (natural.GetWidth() > 0.0f && natural.GetHeight() > 0.0f) {
            // An area of 200 by 50 with a natural text size of 100 by 40 allows 2 and 1.25, so the
            // text grows by 1.25; a text 400 wide would shrink to 0.5.
            const float fit = std::min(placement.areaRect.GetWidth() / natural.GetWidth(),
                                       placement.areaRect.GetHeight() / natural.GetHeight());
            if (std::isfinite(fit))
                textScale = fit;
        }
    }
    layout.SetTextScale(textScale);
    // The text-entry cursor is laid out with the text; its quads carry the index -1.
    const wchar_t cursor = m_text.GetCursorChar() == 0 ? L'|' : m_text.GetCursorChar();
    layout.SetCursor(m_text.IsShowCursor(), m_text.GetCursorPos(), static_cast<std::uint16_t>(cursor));
    // Scale and cursor have to be set by now: this builds the slot whose sprites are read below.
    m_text.BuildSlot(enabled, placement.areaRect);
    placement.snap = (layout.GetFlags() & TextAlign::NO_PIXEL_ACC) == 0;

    const FontStyleSlot& slot = m_text.GetSlot(enabled);
    GUIDrawCache& cache = enabled ? m_text.GetEnabledCache() : m_text.GetDisabledCache();
    // Where the old text lay counts only for a text laid out while the frame is drawn.
    RECTANGLE<float> before;
    // The old bounds must be taken here, as the quads are cleared just below.
    const bool hadQuads = InDrawWalk() && QuadBounds(cache.quads, before);
    cache.dirty = false;
    cache.quads.clear();
    cache.indices.clear();
    const bool modulate = options.GetModulateTextColor(0);
    const cml::vector4f& look = m_state.cachedColor;
    const std::vector<SpriteDesc>& sprites = slot.GetSprites();
    const std::vector<TextLayoutSpriteInfo>& infos = slot.GetSpriteInfos();
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        SpriteDesc glyph = sprites[i];
        // With the option off the glyphs keep the colours of their slot, and the window's colour
        // and alpha do not reach them.
        if (modulate) {
            glyph.color = cml::vector4f(glyph.color[0] * look[0], glyph.color[1] * look[1], glyph.color[2] * look[2],
                                        glyph.color[3] * m_state.cachedAlpha * look[3]);
        }
        glyph.color[3] *= weight;
        SpriteQuad quad;
        glyph.GetVertices(quad.topLeft, quad.topRight, quad.bottomLeft, quad.bottomRight);
        for (SpriteVertex* vertex : {&quad.topLeft, &quad.topRight, &quad.bottomLeft, &quad.bottomRight})
            placement.Place(*vertex);
        quad.texture = glyph.texture;
        cache.quads.push_back(quad);
        // Indices run parallel to the quads, one for each; a sprite without layout info gets -1
        // like the cursor.
        cache.indices.push_back(i < infos.size() ? infos[i].index : -1);
    }
    NoteTextRebuilt(hadQuads ? &before : nullptr, cache.quads);
}

// Reports which part of the screen a text rebuild touched: the old and new bounds if they are
// known, otherwise a change of the whole.
void GUIWindow::NoteTextRebuilt(const RECTANGLE<float>* before, const std::vector<SpriteQuad>& quads) const
{
    if (m_guiSystem == nullptr)
        return;
    // Built ahead of the drawing (lazy updates): the frame that shows it cannot tell where.
    if (!InDrawWalk()) {
        m_guiSystem->SetGUIChanged(true);
        return;
    }
    // A deforming window moves its quads in the vertex program.
    if (GetFFDWindow() != nullptr) {
        m_guiSystem->NoteWholeDrawChange();
        return;
    }
    RECTANGLE<float> after;
    // A text that became empty has no new bounds; null is passed for them and the old area is
    // still reported.
    const bool hasQuads = QuadBounds(quads, after);
    m_guiSystem->AddDrawnArea(before, hasQuads ? &after : nullptr);
}

} // namespace Engine
