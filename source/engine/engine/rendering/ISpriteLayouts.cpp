// The layouts of ISprite::CreateQuads: one sprite request into SpriteDesc pieces.
#include "engine/engine/rendering/ISprite.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/TransformFlags.h"
#include "engine/engine/rendering/DisplayBaseParams.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/rendering/SpriteDrawParams.h"
#include "engine/engine/rendering/SpriteDrawType.h"
#include "engine/engine/rendering/SpritePlacement.h"
#include "engine/engine/rendering/SpriteScaleOptions.h"
#include "engine/engine/rendering/Texture2D.h"

namespace Engine {
namespace {

// Turns one sprite request into SpriteDesc pieces by working on the two axes separately: each
// becomes a tile count, then a list of spans, and every x span is paired with every y span. A
// framed request is first cut into three or nine rectangles, which FrameLayout sends one by one
// through TiledLayout, so all pieces are made at the end of that function. MakeSpans runs after
// the checks there because it divides by values they have proved usable. Pieces are appended, and
// the only member changed on the way is the flag that limits fault logging.
constinit LogSource s_log(L"ISprite", L"RENDERER");

// One axis of a layout: texture coordinate t in [tex0, tex1] lands on origin + (t - tex0) scale;
// a negative scale runs backwards from origin (a mirrored tile).
struct Span {
    // Screen units per texture unit. With origin 100, tex0 0 and tex1 64, a scale of 2 covers 100
    // to 228, and a scale of -2 covers 100 down to -28.
    float scale;
    float origin;
    float tex0;
    float tex1;
};

// The spans of one axis. A plain sprite has one, so a few live inline and drawing a plain
// sprite allocates nothing.
class SpanList {
public:
    // Keeps the order of the calls across both stores: the fifth span becomes m_overflow[0], which
    // operator[] finds again by subtracting the inline size.
    void Add(float scale, float origin, float tex0, float tex1)
    {
        const Span span{scale, origin, tex0, tex1};
        if (m_count < m_inline.size())
            m_inline[m_count] = span;
        else
            m_overflow.push_back(span);
        ++m_count;
    }
    std::size_t Size() const { return m_count; }
    // The index must be below Size(); an inline slot past the count would read as an all-zero
    // span.
    const Span& operator[](std::size_t i) const
    {
        return i < m_inline.size() ? m_inline[i] : m_overflow[i - m_inline.size()];
    }

private:
    std::array<Span, 4> m_inline{};
    std::vector<Span> m_overflow;
    std::size_t m_count = 0;
};

// True when any bit of flag is set, so a mask such as CLAMP | BORDER asks for either of them.
bool Has(std::int32_t flags, std::int32_t flag)
{
    return (flags & flag) != 0;
}

cml::vector2f Times(const cml::vector2f& a, const cml::vector2f& b)
{
    return {a[0] * b[0], a[1] * b[1]};
}

// "Integer part of n + 0.5, at least 1"; a count beyond any measure stays as it is for the
// caller's bound to refuse.
double RoundedCount(double n)
{
    if (!std::isfinite(n) || n > ISprite::kMaxSpansPerAxis)
        return n;
    return std::max(1.0, std::trunc(n + 0.5));
}

// 0 with ALIGN_FRONT, 1 with ALIGN_BACK, else 0.5: the share of a remainder that goes first.
double LeadShare(std::int32_t drawType)
{
    if (Has(drawType, SpriteDrawType::ALIGN_FRONT))
        return 0.0;
    if (Has(drawType, SpriteDrawType::ALIGN_BACK))
        return 1.0;
    return 0.5;
}

// How many spans MakeSpans makes for the axis; the bound on runaway counts is checked on it
// before anything is made.
double SpanCount(std::int32_t drawType, double count, std::int32_t subdivide)
{
    const double pieces = subdivide > 1 ? subdivide : 1;
    if (!Has(drawType, SpriteDrawType::USE_COUNT))
        return pieces;
    if (count < 1.0)
        return 1.0;
    if (Has(drawType, SpriteDrawType::CLAMP | SpriteDrawType::BORDER))
        return 3.0;
    return std::floor(count) * pieces + 2.0;
}

// Splits [start, start + size] along one axis into spans of the texture range [t0, t1]. The caller
// guarantees that t1 - t0 is not 0 and, with USE_COUNT, that count is finite, not 0 and within the
// span limit.
void MakeSpans(SpanList& spans, std::int32_t drawType, float count, std::int32_t subdivide, float size,
               float start, float t0, float t1)
{
    const float ext = t1 - t0;
    if (!Has(drawType, SpriteDrawType::USE_COUNT)) {
        const float scale = size / ext;
        // The slices keep the scale of the whole and share their edges, so no gap opens. With size
        // 100, texture 0 to 64 and subdivide 2, texture 0 to 32 starts at start and 32 to 64 at
        // start + 50.
        if (subdivide > 1) {
            const float n = static_cast<float>(subdivide);
            for (std::int32_t k = 0; k < subdivide; ++k) {
                const float fk = static_cast<float>(k);
                spans.Add(scale, start + size * fk / n, t0 + ext * fk / n, t0 + ext * (fk + 1.0f) / n);
            }
        } else {
            spans.Add(scale, start, t0, t1);
        }
        return;
    }

    // The scale makes count tiles fill the size exactly: size 100, extent 50 and count 2.5 give a
    // scale of 0.8 and tiles 40 wide.
    const float scale = size / ext / count;
    const float tile = size / count;
    // With size 100, texture 0 to 64 and count 0.5, 32 texture units are used at scale 3.125,
    // which is again 100 wide. Centred, they are 16 to 48. Subdivision has no effect here.
    if (count < 1.0f) {
        // Part of the texture fills the whole size.
        const float used = ext * count;
        if (Has(drawType, SpriteDrawType::ALIGN_FRONT))
            spans.Add(scale, start, t0, t0 + used);
        else if (Has(drawType, SpriteDrawType::ALIGN_BACK))
            spans.Add(scale, start, t1 - used, t1);
        else
            spans.Add(scale, start, (t0 + t1 - used) / 2.0f, (t0 + t1 + used) / 2.0f);
        return;
    }

    // The texture appears once, one tile wide, and the remaining count - 1 tiles are empty room
    // shared out by the alignment. With size 90 and count 3, centred, the texture takes the middle
    // 30 and each side has 30. Without BORDER that room gets no span.
    if (Has(drawType, SpriteDrawType::CLAMP | SpriteDrawType::BORDER)) {
        const bool border = Has(drawType, SpriteDrawType::BORDER);
        const float empty = count - 1.0f;
        const float lead = empty * static_cast<float>(LeadShare(drawType));
        const float trail = empty - lead;
        // A border stretches one texture unit from the texture's edge over the empty room, so its
        // scale is simply the room's width. A side without room is skipped, as its scale would be
        // 0.
        if (border && lead != 0.0f)
            spans.Add(lead * tile, start, t0, t0 + 1.0f);
        spans.Add(scale, start + lead * tile, t0, t1);
        if (border && trail != 0.0f)
            spans.Add(trail * tile, start + size - trail * tile, t1 - 1.0f, t1);
        return;
    }

    // The cast is in range because the caller has refused counts beyond the span limit, and whole
    // is at least 1 as smaller counts have returned above. A centred count of 2.5 gives lead 0.25,
    // two whole tiles and trail 0.25.
    const std::int32_t whole = static_cast<std::int32_t>(count);
    const float rest = count - static_cast<float>(whole);
    const float lead = rest * static_cast<float>(LeadShare(drawType));
    const float trail = rest - lead;
    const bool mirror = Has(drawType, SpriteDrawType::MIRROR);
    bool odd = false;
    // A mirrored lead ends in t0 where the first whole tile starts with it, so the seams
    // continue the texture's edge.
    if (lead != 0.0f) {
        if (mirror)
            spans.Add(-scale, start + lead * tile, t0, t0 + lead * ext);
        else
            spans.Add(scale, start, t1 - lead * ext, t1);
    }
    for (std::int32_t i = 0; i < whole; ++i) {
        const bool mirrored = mirror && odd;
        const float tileStart = start + (static_cast<float>(i) + lead) * tile;
        if (subdivide > 1) {
            const float n = static_cast<float>(subdivide);
            for (std::int32_t s = 0; s < subdivide; ++s) {
                const float f0 = static_cast<float>(s) / n;
                const float f1 = static_cast<float>(s + 1) / n;
                // A mirrored tile runs back from its far edge, so its slices are placed from that
                // end: with two slices, the first half of the texture covers the far half of the
                // tile.
                const float origin = mirrored ? tileStart + tile - f0 * tile : tileStart + f0 * tile;
                spans.Add(mirrored ? -scale : scale, origin, t0 + f0 * ext, t0 + f1 * ext);
            }
        } else if (mirrored) {
            spans.Add(-scale, tileStart + tile, t0, t1);
        } else {
            spans.Add(scale, tileStart, t0, t1);
        }
        odd = !odd;
    }
    // After the loop odd tells which way the last whole tile ran. If that tile was not mirrored it
    // ended in t1, so a mirrored trail must start there and run back, which puts its origin at the
    // far end of the axis. Otherwise the trail starts with t0.
    if (trail != 0.0f) {
        if (mirror && odd)
            spans.Add(-scale, start + count * tile, t1 - trail * ext, t1);
        else
            spans.Add(scale, start + (count - trail) * tile, t0, t0 + trail * ext);
    }
}

} // namespace

// A missing renderer or missing display parameters leave both ratios at 1, so scaling by them
// changes nothing.
ISprite::WindowRatios ISprite::GetWindowRatios() const
{
    WindowRatios ratios;
    DisplayBaseParams* params = m_renderer ? m_renderer->GetDisplayParams() : nullptr;
    if (!params)
        return ratios;
    // Under the mode's lock: a mode change on another loop writes all four at once.
    std::lock_guard guard(params->modeLock);
    const DisplayModeFullscreen& mode = params->actualMode;
    ratios.renderToWindow = cml::vector2f(mode.renderToWindowX, mode.renderToWindowY);
    ratios.windowToRender = cml::vector2f(mode.windowToRenderX, mode.windowToRenderY);
    return ratios;
}

// The exchange lets one caller through even when several threads lay out sprites at once. One flag
// serves all kinds of fault, and it is used up even when the log level is switched off.
void ISprite::ReportLayoutFault(const wchar_t* what) const
{
    if (m_layoutFaultLogged.exchange(true))
        return;
    if (s_log.IsEnabled(LogSeverity::WARN, LogLevel::L0))
        Log(s_log, LogSeverity::WARN, LogLevel::L0).Get()
            << L"Engine::ISprite::CreateQuads" << L" " << what
            << L" (logged once; later sprites with this fault are skipped silently)";
}

void ISprite::CreateQuads(std::vector<SpriteDesc>& pieces, const SpritePlacement& placement,
                          const SpriteDrawParams& params, const RECTANGLE<float>& texRect,
                          const std::weak_ptr<Texture2D>& texture) const
{
    if (Has(params.drawTypeX, SpriteDrawType::FRAME) || Has(params.drawTypeY, SpriteDrawType::FRAME))
        FrameLayout(pieces, placement, params, texRect, texture);
    else
        TiledLayout(pieces, placement, params, texRect, texture);
}

// Lays out one rectangle. Every early return comes before the first push_back, so a refused
// request leaves pieces as it was.
void ISprite::TiledLayout(std::vector<SpriteDesc>& pieces, const SpritePlacement& placement,
                          const SpriteDrawParams& params, const RECTANGLE<float>& texRect,
                          const std::weak_ptr<Texture2D>& texture) const
{
    const std::int32_t options = params.scaleOptions;
    const bool windowScale = Has(options, SpriteScaleOptions::USE_RENDERWINDOWVERH);
    const WindowRatios ratios = windowScale ? GetWindowRatios() : WindowRatios{};
    // With USE_RENDERWINDOWVERH the window ratio replaces the user scale; the two are not
    // combined.
    const cml::vector2f factor = windowScale ? ratios.renderToWindow : params.userScale;

    cml::vector2f position = placement.position;
    cml::vector2f size = placement.size;
    if (Has(options, SpriteScaleOptions::SCALE_RECT_POS))
        position = Times(position, factor);
    if (Has(options, SpriteScaleOptions::SCALE_RECT_SIZE))
        size = Times(size, factor);

    // The order matters: a relative centre is multiplied by the size after scaling, and a centre
    // given on the screen is then made relative to the scaled position.
    cml::vector2f center = placement.rotCenter;
    if (Has(placement.flags, TransformFlags::RELATIV_TO_SIZE))
        center = Times(center, size);
    if (Has(placement.flags, TransformFlags::FROM_SCREEN))
        center -= position;
    // Moving the rectangle back by the centre puts the rotation point on the position: position
    // 100, size 50 and a relative centre of 0.5 give centre 25, origin 75 and a turn about 100.
    cml::vector2f origin =
        Has(placement.flags, TransformFlags::MOVE_ROTCENTER_TO_POSITION) ? position - center : position;

    // The flags as asked for are kept because the loop below rewrites USE_SCALE into USE_COUNT,
    // while the proportion step still has to tell the two apart.
    const std::int32_t requested[2] = {params.drawTypeX, params.drawTypeY};
    const float ext[2] = {texRect.R - texRect.L, texRect.B - texRect.T};
    const float t0[2] = {texRect.L, texRect.T};
    const float t1[2] = {texRect.R, texRect.B};
    std::int32_t drawType[2] = {params.drawTypeX, params.drawTypeY};
    float count[2] = {params.number[0], params.number[1]};

    for (int a = 0; a < 2; ++a) {
        // A texture that is not made yet has no extent: nothing to spread over the axis.
        if (!(std::isfinite(ext[a]) && ext[a] != 0.0f)) {
            ReportLayoutFault(a == 0 ? L"texture extent 0 on x: nothing laid out"
                                     : L"texture extent 0 on y: nothing laid out");
            return;
        }
        double n = count[a];
        if (Has(drawType[a], SpriteDrawType::USE_SCALE) && !(std::isfinite(n) && n != 0.0)) {
            ReportLayoutFault(a == 0 ? L"texture scale 0 or not a number on x: nothing laid out"
                                     : L"texture scale 0 or not a number on y: nothing laid out");
            return;
        }
        if (Has(drawType[a], SpriteDrawType::USE_SCALE)) {
            // A texture scale becomes the count that fills the size: size 210, extent 50 and scale
            // 2 give 2.1 tiles. With USE_COUNT set as well this is rounded to 2, so whole tiles
            // fit and the scale gives way a little.
            n = static_cast<double>(size[a]) / (static_cast<double>(ext[a]) * n);
            if (Has(drawType[a], SpriteDrawType::USE_COUNT))
                n = RoundedCount(n);
            drawType[a] = (drawType[a] & ~SpriteDrawType::USE_SCALE) | SpriteDrawType::USE_COUNT;
        } else if (!Has(drawType[a], SpriteDrawType::USE_COUNT)) {
            // The axis is stretched once and params.number is ignored. MakeSpans does not read
            // this count; it serves the proportion step.
            n = 1.0;
        }
        // Larger tiles mean fewer of them, so the count is divided by the scale: 4 tiles at a user
        // scale of 2 become 2. The window branch multiplies by the opposite ratio to the same end.
        if (Has(options, SpriteScaleOptions::SCALE_PARAMS))
            n = windowScale ? n * ratios.windowToRender[a] : n / params.userScale[a];
        count[a] = static_cast<float>(n);
    }

    // Keeping the texture's proportions: one axis shrinks (or grows) to the other's scale.
    for (int j = 0; j < 2; ++j) {
        const int o = 1 - j;
        const double m = static_cast<double>(size[j]) / (static_cast<double>(count[j]) * ext[j]);
        const double q = static_cast<double>(size[o]) / (static_cast<double>(ext[o]) * count[o]);
        const bool byScale = Has(requested[j], SpriteDrawType::USE_SCALE);
        bool adjust = false;
        if (Has(requested[j], SpriteDrawType::USE_STRETCHFAKTOR))
            adjust = m > q || (q > m && byScale);
        else if (Has(requested[j], SpriteDrawType::USE_STRETCHFAKTOR_INV))
            adjust = q > m || (m > q && byScale);
        if (!adjust)
            continue;
        double n = count[j];
        // An axis given by scale changes its count instead of its size. With size 250, extent 50,
        // m 5 and q 2, a count of 1 becomes 2.5 and the size stays 250; rounding makes it 3 tiles
        // and a size of 300.
        if (byScale) {
            n = n * m / q;
            if (Has(requested[j], SpriteDrawType::USE_COUNT))
                n = RoundedCount(n);
        }
        // This is the size at which the axis reaches the scale q. A 200 x 100 sprite of a 50 x 50
        // texture, one tile each way, has scales 4 and 2, so x shrinks to 100.
        const double newSize = n * ext[j] * size[o] / (static_cast<double>(ext[o]) * count[o]);
        // An empty other axis gives no proportion to keep.
        if (!std::isfinite(newSize) || !std::isfinite(n))
            continue;
        // The size lost or gained is shared out by the alignment: going from 200 to 100 centred
        // moves the origin by 50. The centre moves by the opposite amount, so the rotation point
        // stays put on the screen.
        const double delta = (size[j] - newSize) * LeadShare(requested[j]);
        count[j] = static_cast<float>(n);
        size[j] = static_cast<float>(newSize);
        origin[j] += static_cast<float>(delta);
        center[j] -= static_cast<float>(delta);
    }

    double total = 1.0;
    for (int a = 0; a < 2; ++a) {
        // Tested here because scaling, the proportion step or the conversion to float can still
        // have turned a good count into 0 or infinity. An axis without USE_COUNT is exempt, as its
        // count is not used.
        if (Has(drawType[a], SpriteDrawType::USE_COUNT) && !(std::isfinite(count[a]) && count[a] != 0.0f)) {
            ReportLayoutFault(a == 0 ? L"tile count 0 or not a number on x: nothing laid out"
                                     : L"tile count 0 or not a number on y: nothing laid out");
            return;
        }
        const double spans = SpanCount(drawType[a], count[a], params.subdivide[a]);
        if (spans > kMaxSpansPerAxis) {
            ReportLayoutFault(a == 0 ? L"more tiles on x than can be drawn: nothing laid out"
                                     : L"more tiles on y than can be drawn: nothing laid out");
            return;
        }
        // The product needs its own limit: 300 spans on each axis pass singly but would make 90000
        // pieces.
        total *= spans;
    }
    if (total > kMaxPieces) {
        ReportLayoutFault(L"more pieces than can be drawn: nothing laid out");
        return;
    }

    SpanList spans[2];
    for (int a = 0; a < 2; ++a)
        MakeSpans(spans[a], drawType[a], count[a], params.subdivide[a], size[a], origin[a], t0[a], t1[a]);

    // What all pieces share is set once; the loops overwrite the rest before each copy. Pieces
    // come out column by column, top to bottom within a column for a positive height.
    SpriteDesc piece(texture, params.colorKey);
    piece.ffdParams = params.ffdParams;
    piece.userParams = params.userParams;
    piece.rotation = placement.rotation;
    pieces.reserve(pieces.size() + spans[0].Size() * spans[1].Size());
    for (std::size_t ix = 0; ix < spans[0].Size(); ++ix) {
        const Span& x = spans[0][ix];
        for (std::size_t iy = 0; iy < spans[1].Size(); ++iy) {
            const Span& y = spans[1][iy];
            piece.texRect = RECTANGLE<float>(x.tex0, y.tex0, x.tex1, y.tex1);
            piece.scale = cml::vector2f(x.scale, y.scale);
            piece.position = cml::vector2f(x.origin, y.origin);
            // Every piece turns about the same screen point, origin + center.
            piece.rotCenter = center - (piece.position - origin);
            pieces.push_back(piece);
        }
    }
}

// Cuts the rectangle into a frame and a middle. Elements 0 and 1 of numberFrames are the border
// widths on the screen, 2 and 3 those in the texture, for x and y in turn.
void ISprite::FrameLayout(std::vector<SpriteDesc>& pieces, const SpritePlacement& placement,
                          const SpriteDrawParams& params, const RECTANGLE<float>& texRect,
                          const std::weak_ptr<Texture2D>& texture) const
{
    cml::vector4f frames = params.numberFrames;
    // Texture borders are given in image-file pixels.
    if (const auto alive = texture.lock()) {
        frames[2] *= alive->GetScale()[0];
        frames[3] *= alive->GetScale()[1];
    }

    const std::int32_t options = params.scaleOptions;
    const bool windowScale = Has(options, SpriteScaleOptions::USE_RENDERWINDOWVERH);
    const cml::vector2f factor = windowScale ? GetWindowRatios().renderToWindow : params.userScale;
    cml::vector2f position = placement.position;
    cml::vector2f size = placement.size;
    if (Has(options, SpriteScaleOptions::SCALE_PARAMS)) {
        // Border widths scale like positions.
        frames[0] *= factor[0];
        frames[1] *= factor[1];
    }
    if (Has(options, SpriteScaleOptions::SCALE_RECT_POS))
        position = Times(position, factor);
    if (Has(options, SpriteScaleOptions::SCALE_RECT_SIZE))
        size = Times(size, factor);

    cml::vector2f center = placement.rotCenter;
    if (Has(placement.flags, TransformFlags::RELATIV_TO_SIZE))
        center = Times(center, size);
    if (Has(placement.flags, TransformFlags::FROM_SCREEN))
        center -= position;
    // The rotation point is taken in screen coordinates. Each part passes it on with FROM_SCREEN,
    // so TiledLayout makes it relative to that part's own corner and the frame turns as one.
    const cml::vector2f pivot = position + center;

    std::int32_t drawTypeX = params.drawTypeX;
    std::int32_t drawTypeY = params.drawTypeY;
    cml::vector2f number = params.number;
    const float x0 = position[0];
    const float y0 = position[1];
    const float width = size[0];
    const float height = size[1];
    const float L = texRect.L;
    const float R = texRect.R;
    const float T = texRect.T;
    const float B = texRect.B;
    // Taken off a framed axis before its parts are laid out. A stretch flag left there would let
    // TiledLayout resize a part on its own and pull it away from its neighbours.
    constexpr std::int32_t kRemoved = SpriteDrawType::FRAME | SpriteDrawType::USE_STRETCHFAKTOR;
    constexpr std::int32_t kCount = SpriteDrawType::USE_COUNT;

    // Every part runs the tiled layout about the frame's one rotation centre.
    const auto part = [&](float left, float top, float right, float bottom, float texL, float texT, float texR,
                          float texB, std::int32_t typeX, std::int32_t typeY, const cml::vector2f& partNumber) {
        const SpritePlacement partPlacement(RECTANGLE<float>(left, top, right, bottom), placement.rotation, pivot,
                                            TransformFlags::FROM_SCREEN);
        // Scaling has been applied to the whole frame already, so the parts get NONE and a factor
        // of 1; otherwise it would count twice. Parts are not subdivided.
        const SpriteDrawParams partParams(params.colorKey, typeX, typeY, partNumber, frames, params.ffdParams,
                                          SpriteScaleOptions::NONE, cml::vector2f(1.0f, 1.0f), cml::vector2i(1, 1),
                                          params.userParams);
        TiledLayout(pieces, partPlacement, partParams, RECTANGLE<float>(texL, texT, texR, texB), texture);
    };

    const bool frameX = Has(params.drawTypeX, SpriteDrawType::FRAME);
    const bool frameY = Has(params.drawTypeY, SpriteDrawType::FRAME);
    if (frameX && frameY) {
        // A negative screen border is a fraction of the size.
        float bx = frames[0] < 0.0f ? -frames[0] * width : frames[0];
        float by = frames[1] < 0.0f ? -frames[1] * height : frames[1];
        // At most half the size, so that opposite borders meet in the middle instead of
        // overlapping; the texture borders below are held to the same rule.
        bx = std::min(bx, width / 2.0f);
        by = std::min(by, height / 2.0f);
        const float tx = std::min(frames[2], (R - L) / 2.0f);
        const float ty = std::min(frames[3], (B - T) / 2.0f);
        if (Has(params.drawTypeX | params.drawTypeY, SpriteDrawType::USE_STRETCHFAKTOR)) {
            // Restores the proportion asked for after the cap may have cut one border. Borders of
            // 20 and 10 with the second capped to 5 stand at 4 against a ratio of 2, so bx becomes
            // 10. For positive borders one is reduced and none grows, so the caps still hold.
            const float ratio = params.numberFrames[0] / params.numberFrames[1];
            if (bx / by > ratio)
                bx = ratio * by;
            else if (bx / by < ratio)
                by = bx / ratio;
        }
        // The middle takes over the scale of the border beside it in place of the given number: a
        // border 20 wide from 10 texture units makes the middle tile at scale 2.
        if (Has(drawTypeX, SpriteDrawType::USE_SCALE))
            number[0] = bx / tx;
        if (Has(drawTypeY, SpriteDrawType::USE_SCALE))
            number[1] = by / ty;
        drawTypeX &= ~kRemoved;
        drawTypeY &= ~kRemoved;

        // Cut lines, four to an axis, with part i lying between lines i and i + 1. A width of 100
        // with a border of 20 is cut at 0, 20, 80 and 100 from the left.
        const float xs[4] = {x0, x0 + bx, x0 + width - bx, x0 + width};
        const float ys[4] = {y0, y0 + by, y0 + height - by, y0 + height};
        const float us[4] = {L, L + tx, R - tx, R};
        const float vs[4] = {T, T + ty, B - ty, B};
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                const bool middleColumn = column == 1;
                const bool middleRow = row == 1;
                // Across a border the texture is laid exactly once, by a count of 1; the requested
                // type and number apply along the middle.
                const std::int32_t typeX = middleColumn ? drawTypeX : kCount;
                const std::int32_t typeY = middleRow ? drawTypeY : kCount;
                const cml::vector2f partNumber(middleColumn ? number[0] : 1.0f, middleRow ? number[1] : 1.0f);
                part(xs[column], ys[row], xs[column + 1], ys[row + 1], us[column], vs[row], us[column + 1],
                     vs[row + 1], typeX, typeY, partNumber);
            }
        }
        return;
    }

    // Framed on x alone: three columns of full height. All three use the y type and number as
    // requested, so their tiles line up from column to column.
    if (frameX) {
        const float bx = std::min(frames[0], width / 2.0f);
        const float tx = std::min(frames[2], (R - L) / 2.0f);
        if (Has(drawTypeX, SpriteDrawType::USE_SCALE))
            number[0] = bx / tx;
        drawTypeX &= ~kRemoved;
        const cml::vector2f edgeNumber(1.0f, number[1]);
        part(x0, y0, x0 + bx, y0 + height, L, T, L + tx, B, kCount, drawTypeY, edgeNumber);
        part(x0 + bx, y0, x0 + width - bx, y0 + height, L + tx, T, R - tx, B, drawTypeX, drawTypeY, number);
        part(x0 + width - bx, y0, x0 + width, y0 + height, R - tx, T, R, B, kCount, drawTypeY, edgeNumber);
        return;
    }

    // What remains is a frame on y alone, since CreateQuads comes here only with FRAME on some
    // axis. It mirrors the case above with three rows: top border, middle, bottom border.
    const float by = std::min(frames[1], height / 2.0f);
    const float ty = std::min(frames[3], (B - T) / 2.0f);
    if (Has(drawTypeY, SpriteDrawType::USE_SCALE))
        number[1] = by / ty;
    drawTypeY &= ~kRemoved;
    const cml::vector2f edgeNumber(number[0], 1.0f);
    part(x0, y0, x0 + width, y0 + by, L, T, R, T + ty, drawTypeX, kCount, edgeNumber);
    part(x0, y0 + by, x0 + width, y0 + height - by, L, T + ty, R, B - ty, drawTypeX, drawTypeY, number);
    part(x0, y0 + height - by, x0 + width, y0 + height, L, B - ty, R, B, drawTypeX, kCount, edgeNumber);
}

} // namespace Engine
