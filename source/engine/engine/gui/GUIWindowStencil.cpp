// The stencil pass: each window that clips its sub-windows (DRAW_IN_CLIENT_AREA_ONLY) gets a bit
// of the stencil buffer, set inside its shape and inside every clipping ancestor's; drawing then
// tests that bit while the window's sub-windows draw.
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/gui/internal/GUIWindowDrawing.h"
#include "engine/engine/gui/internal/GUIWindowInternal.h"
#include "engine/engine/rendering/IPostProcessRenderer.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/rendering/ISprite.h"
#include "engine/engine/rendering/RenderStates.h"

namespace Engine {

namespace {

// Every bit set: the bits that count are chosen by the masks.
constexpr std::int32_t kAllBits = static_cast<std::int32_t>(0xFFFFFFFFu);

// The pass running on this thread: one overflow line per pass, and whether the buffer was
// cleared. A tree without a clipping window costs no clear, no flush and no state change: its
// windows never test the buffer.
struct Pass {
    bool overflowReported = false;
    bool started = false;
};
thread_local Pass t_pass;

// Stands for "the renderer's default state" among saved states, where the renderer itself
// holds none.
class DefaultDepthStencil final : public DepthStencilState {
public:
    void Apply(const std::int32_t& stencilRef) override { lastStencilRef = stencilRef; }
};

// One shared instance, made on the first call, so that Bind can recognise it by pointer alone.
const std::shared_ptr<DepthStencilState>& DefaultStandIn()
{
    static const std::shared_ptr<DepthStencilState> s_default = std::make_shared<DefaultDepthStencil>();
    return s_default;
}

void Bind(IRenderer& renderer, const std::shared_ptr<DepthStencilState>& state)
{
    if (!state || state == DefaultStandIn())
        renderer.ResetDepthStencilState();
    else
        renderer.SetDepthStencilState(state->lastStencilRef, state);
}

IRenderer* RendererOf(const ISprite* sprite) { return sprite != nullptr ? sprite->GetRenderer() : nullptr; }

} // namespace

// Walks the tree depth first. nextBit is the last bit handed out and is shared by the whole walk,
// while parentBit is the bit of the nearest clipping ancestor, 0 at the top. A clipping window
// draws its shape where parentBit is set and so marks its own bit, which its sub-windows then
// receive as parentBit.
void GUIWindow::CreateStencilBuffer(std::int32_t& nextBit, std::int32_t parentBit, const RECTANGLE<float>& clip,
                                    bool top)
{
    // Reset before the early returns, so a window that is now hidden does not keep testing a bit
    // from an earlier pass.
    m_stencilLevel = -1;
    if (!IsVisible())
        return;
    ISprite* sprite = m_guiSystem != nullptr ? m_guiSystem->GetSprite() : nullptr;
    if (sprite == nullptr)
        return;
    IRenderer* renderer = RendererOf(sprite);
    const GUIWindowDrawing::Depth<GUIWindowDrawing::StencilWalk> depth;

    std::optional<GUIWindowDrawing::ProfilerEvent> passEvent;
    // A pass started by a draw-step listener inside another keeps the outer one's state.
    std::optional<Pass> outerPass;
    if (top) {
        passEvent.emplace(L"createStencilBuffer");
        outerPass = std::exchange(t_pass, Pass{});
    }
    const auto startPass = [&] {
        if (t_pass.started)
            return;
        t_pass.started = true;
        // Sprites still queued belong to the drawing before the pass and must go out before the
        // buffer and the parameter mode change.
        sprite->Flush();
        if (renderer != nullptr) {
            ClearRequest clear;
            clear.clearStencil = true;
            // The value 1 sets bit 0 everywhere. It serves as the parent bit of the outermost
            // clipping windows, whose read mask is 1 << 0.
            clear.stencil = 1;
            renderer->Clear(clear);
        }
        sprite->SetParamMode(m_guiSystem->GetStencilModeWord());
    };
    {
        const GUIWindowDrawing::ProfilerEvent event(*this, L"_STENCIL");
        const GUIOptions& options = m_actual.Options();
        const bool clips = options.GetDrawInClientAreaOnly(0);
        // Only a clipping window's place matters to the pass; the rest are walked through.
        const RECTANGLE<float> bounds = clips ? GetQuad().GetBoundingRect() : RECTANGLE<float>();
        std::int32_t childParentBit = parentBit;
        if (clips) {
            startPass();
            if (nextBit >= kMaxStencilBit) {
                // 1 << 8 and above leave the 8-bit buffer; the enclosing clip stays in force.
                if (!t_pass.overflowReported) {
                    t_pass.overflowReported = true;
                    const LogSource& log = GUIWindowLogSource();
                    if (log.IsEnabled(LogSeverity::WARN, LogLevel::L0))
                        Log(log, LogSeverity::WARN, LogLevel::L0).Get()
                            << LogHead(L"Engine::GUIWindow::CreateStencilBuffer") << L": more than "
                            << kMaxStencilBit
                            << L" clipping windows in one stencil pass; this one does not clip its sub-windows";
                }
            } else {
                // A shape outside the clip is not drawn, but the window still takes a bit below.
                // That bit stays clear everywhere, so sub-windows testing it show nothing.
                if (renderer != nullptr && bounds.Intersects(clip)) {
                    sprite->Flush();
                    const std::shared_ptr<DepthStencilState> stencil = renderer->CreateDepthStencilState().lock();
                    const std::shared_ptr<BlendState> blend = renderer->CreateBlendState().lock();
                    if (stencil && blend) {
                        stencil->stencilEnable = true;
                        stencil->depthWriteEnable = false;
                        // Example: window A (parentBit 0, nextBit 0) reads mask 1 and writes mask
                        // 2. B inside A (parentBit 1, nextBit 1) reads 2 and writes 4. C, a
                        // sibling of A visited next (parentBit 0, nextBit 2), reads 1 and writes
                        // 8.
                        stencil->stencilReadMask = 1u << parentBit;
                        stencil->stencilWriteMask = 1u << (nextBit + 1);
                        // The reference has every bit set, so under the read mask EQUAL holds
                        // exactly where the parent's bit is set. REPLACE then sets the one bit the
                        // write mask lets through and leaves the other windows' bits alone.
                        stencil->frontStencilFunc = stencil->backStencilFunc = ComparisonFunc::EQUAL;
                        stencil->frontStencilPassOp = stencil->backStencilPassOp = StencilOp::REPLACE;
                        stencil->frontStencilFailOp = stencil->backStencilFailOp = StencilOp::KEEP;
                        stencil->frontStencilDepthFailOp = stencil->backStencilDepthFailOp = StencilOp::KEEP;
                        RenderTargetBlendState& target = blend->renderTarget[0];
                        // No colour channel is written: the shape goes to the stencil buffer only.
                        target.renderTargetWriteMask = 0;
                        target.blendEnable = true;
                        target.srcBlend = BlendFactor::SRC_ALPHA;
                        target.destBlend = BlendFactor::INV_SRC_ALPHA;
                        const std::shared_ptr<DepthStencilState> previousStencil = renderer->GetDepthStencilState();
                        const std::shared_ptr<BlendState> previousBlend = renderer->GetBlendState();
                        renderer->SetDepthStencilState(kAllBits, stencil);
                        renderer->SetBlendState(blend);
                        DrawStencilShape();
                        // The shape must reach the renderer while the marking states are still
                        // bound, hence the flush before they are put back.
                        sprite->Flush();
                        Bind(*renderer, previousStencil);
                        renderer->SetBlendState(previousBlend);
                        sprite->SetParamMode(m_guiSystem->GetStencilModeWord());
                    }
                    // Checked separately, because one state may have been created when the other
                    // was not.
                    if (stencil)
                        renderer->ReleaseDepthStencilState(stencil);
                    if (blend)
                        renderer->ReleaseBlendState(blend);
                }
                // Counted up even when no shape was drawn, so that no other window of this pass
                // shares the bit.
                ++nextBit;
                m_stencilLevel = nextBit;
                childParentBit = nextBit;
            }
        }

        if (options.GetDrawSubwindows(0)) {
            if (GUIWindowDrawing::Depth<GUIWindowDrawing::StencilWalk>::Current() >= kMaxNesting) {
                // Draw reports the subtree it leaves out.
            } else {
                RECTANGLE<float> subClip = clip;
                if (clips)
                    subClip = RECTANGLE<float>(std::min(clip.L, bounds.L), std::min(clip.T, bounds.T),
                                               std::max(clip.R, bounds.R), std::max(clip.B, bounds.B));
                SortSubWindows();
                // nextBit goes by reference, so siblings and their subtrees continue the
                // numbering. childParentBit is a copy and is the same for all direct sub-windows.
                ForEachSubWindow([&nextBit, childParentBit, &subClip](GUIWindow& child) {
                    // A child with its own stencil buffer is the top of a separate pass, which
                    // RebuildStencilBuffer starts at it.
                    if (!child.m_ownStencilBuffer)
                        child.CreateStencilBuffer(nextBit, childParentBit, subClip, false);
                });
            }
        }
    }
    if (top) {
        if (t_pass.started) {
            sprite->Flush();
            sprite->SetParamMode(m_guiSystem->GetSpriteModeWord());
        }
        // outerPass is filled whenever top is true, so the dereference holds.
        t_pass = *outerPass;
    }
}

void GUIWindow::DrawStencilShape()
{
    ISprite* sprite = m_guiSystem != nullptr ? m_guiSystem->GetSprite() : nullptr;
    if (sprite == nullptr)
        return;
    UpdateCachedValues();
    PrepareSprite();
    // A SHAPE animation in slot 0 decides the outline; without one, the NORMAL layer does.
    const bool shaped = static_cast<bool>(m_actual.Layer(GUIAnimKind::SHAPE).GetAnimations(0)[0]);
    // The stencil shape is rebuilt whatever "LAZY_UPDATES" says.
    DrawLayerSlots(*sprite, shaped ? GUIAnimKind::SHAPE : GUIAnimKind::NORMAL, 1.0f, true, false);
    RestoreExtraColor(*sprite);
}

// Limits the drawing that follows to this window's bit. A window without a bit changes nothing, so
// a test already bound by an ancestor stays in force.
void GUIWindow::ApplyStencilTest(std::shared_ptr<DepthStencilState>& saved)
{
    if (m_stencilLevel < 0)
        return;
    ISprite* sprite = m_guiSystem != nullptr ? m_guiSystem->GetSprite() : nullptr;
    IRenderer* renderer = RendererOf(sprite);
    if (renderer == nullptr)
        return;
    if (!saved) {
        saved = renderer->GetDepthStencilState();
        if (!saved)
            saved = DefaultStandIn();
    }
    sprite->Flush();
    const std::shared_ptr<DepthStencilState> test = renderer->CreateDepthStencilState().lock();
    if (!test)
        return;
    test->stencilEnable = true;
    test->depthWriteEnable = false;
    test->stencilReadMask = 1u << m_stencilLevel;
    // Drawing under the test must not alter the bits, since other windows still test them.
    test->stencilWriteMask = 0;
    test->frontStencilFunc = test->backStencilFunc = ComparisonFunc::EQUAL;
    test->frontStencilPassOp = test->backStencilPassOp = StencilOp::KEEP;
    renderer->SetDepthStencilState(kAllBits, test);
    renderer->ReleaseDepthStencilState(test);
}

// Undoes ApplyStencilTest. Clearing saved at the end, even without a renderer, lets the variable
// be used for another round.
void GUIWindow::RestoreStencilState(std::shared_ptr<DepthStencilState>& saved)
{
    if (!saved)
        return;
    ISprite* sprite = m_guiSystem != nullptr ? m_guiSystem->GetSprite() : nullptr;
    if (IRenderer* renderer = RendererOf(sprite)) {
        sprite->Flush();
        Bind(*renderer, saved);
    }
    saved.reset();
}

// Climbs to the nearest window that has its own stencil buffer, or to the root, and runs the pass
// there. A leaving window hands over to its parent even if it has its own buffer; the parent is
// called with false, so the climb can stop at it.
void GUIWindow::RebuildStencilBuffer(bool leaving)
{
    if (m_parent != nullptr && (leaving || !m_ownStencilBuffer)) {
        m_parent->RebuildStencilBuffer(false);
        return;
    }
    if (m_guiSystem == nullptr)
        return;
    const RECTANGLE<float> screen = m_guiSystem->GetScreenQuad().GetBoundingRect();
    // Bit 0 is the one the clear sets, so the first clipping window gets bit 1.
    std::int32_t nextBit = 0;
    CreateStencilBuffer(nextBit, 0, screen, true);
}

} // namespace Engine
