#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/Object.h"
#include "engine/engine/foundation/RECTANGLE.h"
#include "engine/engine/rendering/SpriteDesc.h"
#include "engine/engine/rendering/SpriteParam.h"
#include "engine/engine/rendering/SpriteQuad.h"
#include "engine/engine/rendering/SpriteTriangle.h"
#include "engine/engine/rendering/SpriteVertex.h"

namespace Engine {

class CachedSprites;
class IRenderer;
class Texture2D;
struct SpriteDrawParams;
struct SpritePlacement;

// The renderer's 2D drawing interface. Everything drawn in 2D reaches it as sprites, quads or
// triangles; the operations here lay them out and hand the back-end one piece at a time
// through AddSprite and AddTriangle. The back-end batches, culls and draws with the effective
// parameters, which this class resolves from the requested parameters and the draw options.
//
// Drawing runs on the render loop's thread; CreateQuads touches no drawing state and may run
// anywhere.
class ISprite : public Object {
public:
    // The renderer (not owned) outlives its sprite interface.
    ISprite(const std::wstring& name, IRenderer* renderer);
    // Gives the default textures back to the renderer's texture manager.
    ~ISprite() override;

    // The back-end's half.
    virtual void Flush() = 0;
    virtual void DiscardBatch() = 0;
    // Copies what is batched into a new entry; the batch stays. False when there is nothing
    // to record.
    virtual bool CacheBatch(std::shared_ptr<CachedSprites>& entry) = 0;
    // Starts recording every flushed batch and every clear into a new list; false while a
    // recording runs.
    virtual bool BeginCaching(std::shared_ptr<CachedSprites>& list) = 0;
    // Stops the recording; false when none ran or the list stayed empty.
    virtual bool EndCaching() = 0;

    // Lays the sprite out and adds every piece; without texRect the texture's used rectangle
    // (nothing is drawn, false, when the texture has expired). True when any piece was added.
    virtual bool DrawSprite(const std::weak_ptr<Texture2D>& texture, const SpritePlacement& placement,
                            const SpriteDrawParams& params, const RECTANGLE<float>* texRect = nullptr);
    // One piece; an expired texture draws as the substitute texture.
    virtual bool AddSprite(const SpriteDesc& sprite) = 0;
    // Each element in order; the results or-ed.
    virtual bool DrawTriangles(const std::vector<SpriteTriangle>& triangles, const unsigned& levels);
    virtual bool DrawQuads(const std::vector<SpriteQuad>& quads, const unsigned& levels);
    // Two triangles (top-left, top-right, bottom-right) and (top-left, bottom-right,
    // bottom-left), each subdivided levels times; the results or-ed.
    virtual bool DrawQuad(const SpriteQuad& quad, const unsigned& levels);
    virtual bool DrawTriangle(const SpriteTriangle& triangle, const unsigned& levels);
    // 4^levels triangles split at the edge midpoints; true when every one was added.
    virtual bool DrawTriangleSubdivided(const SpriteVertex& a, const SpriteVertex& b, const SpriteVertex& c,
                                        const std::weak_ptr<Texture2D>& texture, const unsigned& levels);
    // One triangle; an expired texture draws as the substitute texture.
    virtual bool AddTriangle(const SpriteVertex& a, const SpriteVertex& b, const SpriteVertex& c,
                             const std::weak_ptr<Texture2D>& texture) = 0;
    // Points and lines, drawn with sprite mode 1 (the requested mode is restored afterwards).
    // Each point is a size x size sprite centred on it, in its colour; without a live texture
    // the point texture makes it a disc. Always true.
    virtual bool DrawPoint(const SpriteVertex& point, const float& size,
                           const std::weak_ptr<Texture2D>& texture = {});
    virtual bool DrawPoints(const std::vector<SpriteVertex>& points, const float& size,
                            const std::weak_ptr<Texture2D>& texture = {});
    // Each segment is a strip from one point to the next, width wide and centred on the segment;
    // without a live texture the line texture makes it solid. With endWidth >= 0 and unlike
    // width the strip narrows or widens to endWidth at the segment's end (every segment starts
    // at width again); points of unlike colours fade from one to the other. Always false.
    virtual bool DrawLine(const SpriteVertex& a, const SpriteVertex& b, const float& width,
                          const std::weak_ptr<Texture2D>& texture = {}, const float& endWidth = -1.0f);
    virtual bool DrawLineStrip(const std::vector<SpriteVertex>& points, const float& width,
                               const std::weak_ptr<Texture2D>& texture = {}, const float& endWidth = -1.0f);
    // The effective parameters changed.
    virtual void UpdateFFDParams() = 0;
    // The width and height in pixels of the render target the sprites are laid out for (the one
    // bound now); 0, 0 when the batcher knows none.
    virtual cml::vector2i GetTargetSize() const { return {0, 0}; }
    // Prepares the back-end; false when it cannot draw.
    virtual bool Init() = 0;

    // Takes the request when it resolves to other effective parameters than the current ones:
    // what was batched is flushed first. Returns the request made before.
    SpriteParam SetSpriteParam(const SpriteParam& request);
    const SpriteParam& GetSpriteParam() const { return m_requested; }
    const SpriteParam& GetEffectiveSpriteParam() const { return m_effective; }
    // Returns the effective mode before the call.
    std::int32_t SetParamMode(std::int32_t mode);
    // Returns the effective extra colour before the call.
    cml::vector4f SetExtraColor(const cml::vector4f& color);
    // A change of the options' colour alone takes effect with the next parameter change.
    void SetDrawOptions(const SpriteOptions& options);
    const SpriteOptions& GetDrawOptions() const { return m_drawOptions; }

    // The request's switches resolved against the options: the request's forced bits win, then
    // the options', then the defaults (batching and alpha channel on, the rest off). Exactly
    // one bit of every pair is set in the result.
    static SpriteParam ResolveSpriteParam(const SpriteParam& request, const SpriteOptions& options);

    // Init, then the line texture (16 x 16 white), the point texture (32 x 32 white disc) and
    // the substitute texture (32 x 32 checkerboard of 8-pixel cells) from the renderer's
    // texture manager. False only when Init fails; a texture that cannot be made stays empty.
    bool InitDefaultTextures();
    const std::weak_ptr<Texture2D>& GetLineTexture() const { return m_lineTexture; }
    const std::weak_ptr<Texture2D>& GetPointTexture() const { return m_pointTexture; }
    const std::weak_ptr<Texture2D>& GetSubstituteTexture() const { return m_substituteTexture; }
    bool IsInitialised() const { return m_initialised; }
    // The renderer that made it; null for a batcher without one.
    IRenderer* GetRenderer() const { return m_renderer; }

    // Appends the pieces of one sprite: the frame layout when either axis has FRAME, else the
    // tiled layout. An axis with a texture extent of 0, or a tile count of 0, beyond any
    // measure or not a number, lays out nothing (logged once per sprite interface).
    void CreateQuads(std::vector<SpriteDesc>& pieces, const SpritePlacement& placement,
                     const SpriteDrawParams& params, const RECTANGLE<float>& texRect,
                     const std::weak_ptr<Texture2D>& texture) const;

    // Tile spans one axis may make; beyond it the axis lays out nothing.
    static constexpr double kMaxSpansPerAxis = 4096.0;
    // Pieces one sprite may make.
    static constexpr double kMaxPieces = 65536.0;

protected:
    struct WindowRatios {
        cml::vector2f renderToWindow{1.0f, 1.0f};
        cml::vector2f windowToRender{1.0f, 1.0f};
    };
    // The current display mode's render-to-window and window-to-render size ratios, asked for
    // only by layouts with USE_RENDERWINDOWVERH: from the renderer's display parameters, 1 while
    // it has none.
    virtual WindowRatios GetWindowRatios() const;

    IRenderer* m_renderer;
    bool m_initialised = false;

private:
    void TiledLayout(std::vector<SpriteDesc>& pieces, const SpritePlacement& placement,
                     const SpriteDrawParams& params, const RECTANGLE<float>& texRect,
                     const std::weak_ptr<Texture2D>& texture) const;
    void FrameLayout(std::vector<SpriteDesc>& pieces, const SpritePlacement& placement,
                     const SpriteDrawParams& params, const RECTANGLE<float>& texRect,
                     const std::weak_ptr<Texture2D>& texture) const;
    void ReportLayoutFault(const wchar_t* what) const;
    bool SubdivideTriangle(const SpriteVertex& a, const SpriteVertex& b, const SpriteVertex& c,
                           const std::weak_ptr<Texture2D>& texture, unsigned depth, unsigned levels);

    SpriteOptions m_drawOptions;
    SpriteParam m_requested;
    SpriteParam m_effective;
    std::weak_ptr<Texture2D> m_lineTexture;
    std::weak_ptr<Texture2D> m_pointTexture;
    std::weak_ptr<Texture2D> m_substituteTexture;
    // DrawSprite's pieces, kept so that drawing does not allocate once it has warmed up.
    std::vector<SpriteDesc> m_pieces;
    // DrawPoint's and DrawLine's lists, kept for the same reason.
    std::vector<SpriteVertex> m_linePoints;
    mutable std::atomic<bool> m_layoutFaultLogged{false};
};

} // namespace Engine
