#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/LinearInterpolation.h"
#include "engine/engine/foundation/QUAD.h"
#include "engine/engine/foundation/RECTANGLE.h"
#include "engine/engine/foundation/RWLock.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/rendering/SpriteDesc.h"
#include "engine/engine/rendering/SpriteQuad.h"
#include "mahjongg/tiles/SteinFace.h"
#include "mahjongg/tiles/TileView.h"

namespace Engine {
class BlendState;
class IRenderer;
class ISprite;
class Texture2D;
} // namespace Engine

namespace Mahjongg {

class BoardPosition;
class MahjonggPropertys;
class Stein;
class SteinSet;

// What the tile drawer needs of the board window. The GUI window provides it; tests give a
// window of their own.
class SteinDrawerWindow {
public:
    virtual ~SteinDrawerWindow() = default;
    // Refreshes the window's cached quad, colour, alpha and enabled state; returns its
    // effective colour over every part of the colour mask.
    virtual cml::vector4f RefreshColor() = 0;
    // Maps quads given in the window's relative coordinates (0 to 1) onto its screen quad.
    virtual void TransformQuads(std::vector<Engine::QUAD<float>>& quads) = 0;
    // Maps sprite quads laid out in pixels over the whole window onto its screen quad, through
    // its deformation when one is active. Windows that know no pixels of their own (test
    // windows) map the corners as TransformQuads does.
    virtual void TransformSpriteQuads(std::vector<Engine::SpriteQuad>& quads);
    // Asks the window's GUI system to draw again.
    virtual void RequestRedraw() = 0;
    // Before the faces are drawn: the sprite parameters the window draws with (its deformation).
    // The drawer puts the previous parameters back afterwards.
    virtual void PrepareSprite(Engine::ISprite& sprite);
};

// Turns the tiles and places of a level into faces in painter's order in the board window,
// keeps them until something changes, and answers which tile lies under a point.
//
// Threads: the level changes the tiles, the view values and the dirty flag on the update path;
// drawing and picking run on the render and input paths. The lists and the view values are
// read and written under the drawer's lock; the dirty and enabled flags are atomic.
class SteinDrawer : public SigSlot::has_slots {
public:
    using Tiles = std::vector<std::shared_ptr<Stein>>;
    using Places = std::vector<std::shared_ptr<BoardPosition>>;
    using View = Engine::LinearInterpolation<cml::vector2f, float>;

    // A face as drawn: its quad (an index into the quad list) and its record.
    struct Entry {
        std::size_t quad = 0;
        std::size_t record = 0;
    };
    // What a pick found: the record (tile, place, free flags), its quad and its place in the
    // draw order (a face drawn later lies over one drawn earlier).
    struct Picked {
        SteinFace record;
        Engine::QUAD<float> quad;
        std::size_t order = 0;
    };

    // Holds the drawer's lock exclusively while it lives: the level rebuilds the tiles'
    // neighbour lists and its removed list, which drawing and picking read. Take no other
    // operation of the drawer that locks while holding it.
    class WriteHold {
    public:
        explicit WriteHold(SteinDrawer& drawer);
        ~WriteHold();
        WriteHold(const WriteHold&) = delete;
        WriteHold& operator=(const WriteHold&) = delete;

    private:
        SteinDrawer& m_drawer;
        Engine::RWLock::Hold m_held;
    };

    // The level's lists and its blink value, which outlive the drawer.
    SteinDrawer(const Tiles& tiles, const Places& places, const std::atomic<float>& blinkValue,
                std::shared_ptr<MahjonggPropertys> options);
    ~SteinDrawer() override;
    SteinDrawer(const SteinDrawer&) = delete;
    SteinDrawer& operator=(const SteinDrawer&) = delete;

    void SetWindow(std::shared_ptr<SteinDrawerWindow> window);
    // The renderer whose sprite interface lays the faces out and draws them (not owned; it
    // outlives the drawer). Without one, or while it has no sprite interface, each face is one
    // untextured quad over its placement: picking works, nothing is drawn.
    void SetRenderer(Engine::IRenderer* renderer);
    // Advances the four view values; a change makes the drawer dirty.
    void Update(float elapsed);
    // A duration of 0, or a negative one while that value is not moving, applies the value at
    // once; otherwise the value moves there over the duration (a negative one keeps the
    // running pace).
    void SetViewScale(const cml::vector2f& value, float& duration);
    void SetViewOffset(const cml::vector2f& value, float& duration);
    void SetViewPivot(const cml::vector2f& value, float& duration);
    void SetDepthOffset(const cml::vector2f& value, float& duration);
    TileView GetView() const;

    // Collects and sorts the faces again and builds their quads, when this drawer or a child
    // is dirty.
    void Rebuild();
    // When enabled: rebuilds if needed and draws every face through the renderer's sprite
    // interface, each in the colour FaceColor gives it, the overlays only while their condition
    // holds. Render path.
    void Draw();
    // With the cut on (the default), a tile's shadow, body slice, precap or picture is drawn only
    // where neither the next nor the last face of its own tile covers it opaquely: the pixels
    // are the same, a tile body costs a thin frame per slice instead of a whole tile each. Off,
    // every face is drawn whole.
    void SetCutHidden(bool cut);
    bool IsCutHidden() const { return m_cutHidden.load(std::memory_order_relaxed); }
    // With the band pictures on (the default), Draw keeps the board as the pictures of a few
    // bands of the draw order and draws a band whose pieces are what its picture shows as that
    // picture; a band that changes from frame to frame (a tile moving in it) is drawn piece by
    // piece. A band that changes after a pause is drawn piece by piece in the frame that shows
    // the change and painted by the next, one band a frame, which Draw asks the window for.
    // Off, every piece is drawn every frame; the pictures are kept for when it is on again
    // (their keys tell whether they still show the board).
    void SetBandPictures(bool on);
    // What the last Draw did with its bands: drawn as their pictures, painted into a new picture
    // (and drawn as it), drawn piece by piece.
    struct BandReport {
        std::size_t pictures = 0;
        std::size_t painted = 0;
        std::size_t live = 0;
        // The pieces drawn one by one.
        std::size_t livePieces = 0;
    };
    BandReport GetBandReport() const;
    // The next Draw paints every band anew: the device was reset or the display mode changed.
    void DropBandPictures() { m_dropPictures.store(true, std::memory_order_release); }

    // The topmost plain face of a remaining tile of this drawer whose quad holds the point
    // (board-window coordinates).
    bool Pick(Picked& out, const cml::vector2f& point);
    // The same over the faces of board places.
    bool PickPlace(Picked& out, const cml::vector2f& point);

    // The union of the tiles' and places' final areas in tile-set pixels (see the .cpp).
    Engine::RECTANGLE<float> ComputeBounds(bool& onlyRemaining);
    Engine::RECTANGLE<float> GetInitialBounds();
    const Engine::RECTANGLE<float>& GetMargins() const { return m_margins; }
    void SetMargins(const Engine::RECTANGLE<float>& margins) { m_margins = margins; }

    void AddChild(SteinDrawer* child);

    // Drawing shows a face in this colour, or not at all (false): overlays only while their
    // condition holds, the hint with the blink value as its alpha.
    static bool FaceColor(const SteinFace& face, bool showNotMoveable, float blinkValue, cml::vector4f& color);

    int onSteinSetChanged(SteinSet& set);

    void SetDirty() { m_dirty.store(true, std::memory_order_release); }
    bool IsDirty() const { return m_dirty.load(std::memory_order_acquire); }
    bool IsEnabled() const { return m_enabled.load(std::memory_order_relaxed); }
    void SetEnabled(bool enabled) { m_enabled.store(enabled, std::memory_order_relaxed); }

    // Copies for tests and the camera, taken under the lock.
    std::vector<SteinFace> GetRecords() const;
    std::vector<Entry> GetDrawList() const;
    // The mapped corners of every quad, and the quads as drawn (before their colour is set).
    std::vector<Engine::QUAD<float>> GetQuads() const;
    std::vector<Engine::SpriteQuad> GetSpriteQuads() const;
    // The pieces Draw sends when it draws the board piece by piece, in order, and the record
    // each belongs to: a face's quad, or the parts of it the faces drawn after it leave visible
    // (only those of its own tile while the board was last drawn mostly from band pictures).
    struct Piece {
        Engine::SpriteQuad quad;
        std::size_t record = 0;
    };
    std::vector<Piece> GetPieces() const;
    // The pieces cut by their own tile's faces only, which the band pictures are made of.
    std::vector<Piece> GetBandPieces() const;

private:
    // Under the caller's lock.
    bool AnyDirty() const;
    void AddFaces(std::vector<SteinFace>& records, const TileView& view, const cml::vector4f& color) const;
    void SetView(View& value, const cml::vector2f& target, float duration);
    bool PickWhere(Picked& out, const cml::vector2f& point, bool places);
    // The renderer's sprite interface; none without a renderer or while it has none.
    Engine::ISprite* Sprite() const;
    void BuildQuads(const Engine::ISprite* sprite);
    void BuildPieces();
    // Rebuild's parts for the owners whose layout is kept: which records belong to which kept
    // layout and whether their faces are the same as then; whether their quads were placed the
    // same by the window.
    void MatchOwnerLayouts(const Engine::ISprite* sprite);
    // Lays out one record's face: its quads and draw list entries.
    void LayOut(const Engine::ISprite* sprite, std::size_t record);
    void MatchPlacedQuads();
    // BuildPieces' parts: a face cut by its own tile's next and last face only, as a moving
    // tile's is; one cut to what the faces drawn after it leave visible. Both add the pieces.
    void CutByOwnFaces(const Entry& entry);
    bool CutByCover(const Entry& entry);
    void ClearCover();
    void Cover(const Engine::RECTANGLE<float>& area);
    // Bits [x0, x0 + count) of the cover's block row y into out, from its first bit on.
    void CoverRow(std::int32_t y, std::int32_t x0, std::int32_t count, std::vector<std::uint64_t>& out) const;
    // The screen rectangle the record's face covers opaquely whenever it is drawn; false for
    // none.
    bool OpaqueOnScreen(std::size_t record, Engine::RECTANGLE<float>& area);
    // The area of a texture opaque enough that nothing under it shows, in fractions of its used
    // rectangle (empty when there is none); false while it is not measured yet, which queues it.
    bool OpaqueArea(const std::shared_ptr<Engine::Texture2D>& texture, Engine::RECTANGLE<float>& area);
    // Render path, no lock held: measures the queued textures; true when one of them has an
    // opaque area, so that cutting again would change the pieces.
    bool MeasureQueued();
    // Render path, under the shared lock: the pieces one by one, or through the band pictures.
    void DrawPieces(Engine::ISprite& sprite, bool showNotMoveable, float blink);
    // paintLater: a band waits for its picture, which a later frame paints.
    bool DrawBands(Engine::ISprite& sprite, bool showNotMoveable, float blink, bool& paintLater);
    void SplitBands();
    // A visible piece belongs to a tile off its final pose.
    bool AnyVisibleMoving() const;
    struct Band;
    bool PaintBand(Engine::ISprite& sprite, Band& band, std::size_t from, std::size_t to);
    void ShowPicture(Engine::ISprite& sprite, const Band& band);
    int onDeviceChanged();

    struct Opaque {
        std::weak_ptr<Engine::Texture2D> texture;
        Engine::RECTANGLE<float> area{0.0f, 0.0f, 0.0f, 0.0f};
        bool measured = false;
    };

    mutable Engine::RWLock m_lock;
    const Tiles& m_tiles;
    const Places& m_places;
    const std::atomic<float>& m_blinkValue;
    std::atomic<bool> m_dirty{true};
    std::vector<SteinFace> m_records;
    std::vector<Entry> m_drawList;
    std::vector<Engine::SpriteQuad> m_quads;
    // The faces cut by every face drawn after them; and cut by their own tile's later faces only,
    // which is what the band pictures are made of: a picture must not change with the tiles of
    // another band. Per draw list entry where its own cut pieces start.
    std::vector<Piece> m_pieces;
    std::vector<Piece> m_bandPieces;
    // m_pieces holds the cut by every later face (else the band pieces stand in for it); the last
    // Draw asks for that cut.
    bool m_coverCut = false;
    std::atomic<bool> m_coverWanted{true};
    const std::vector<Piece>& LivePieces() const { return m_coverCut ? m_pieces : m_bandPieces; }
    std::vector<std::size_t> m_entryPieces;
    // Rebuild's scratch lists: per record the next and the last face of the same owner (or
    // none), its first quad and quad count; per owner its last face and the earliest one seen
    // so far, going backwards.
    struct OwnerFaces {
        std::size_t top = 0;
        std::size_t next = 0;
    };
    std::vector<std::size_t> m_coverOf;
    std::vector<std::size_t> m_topOf;
    // Per record: its owner rests at its final pose (a place always does), so the face may hide
    // the faces of other owners drawn before it.
    std::vector<char> m_still;
    // The blocks of pixels faces drawn later cover opaquely, a bit a block in rows of 64-bit
    // words over the part of the target the quads span; and two rows of a face being cut.
    std::vector<std::uint64_t> m_coverBits;
    std::int32_t m_coverLeft = 0;
    std::int32_t m_coverTop = 0;
    std::int32_t m_coverWords = 0;
    std::int32_t m_coverRows = 0;
    std::vector<std::uint64_t> m_rowBits;
    std::vector<std::uint64_t> m_lastRowBits;
    // The open block rectangles of the face being cut, relative to its first block column.
    std::vector<Engine::RECTANGLE<std::int32_t>> m_openRects;
    std::vector<std::size_t> m_firstQuad;
    std::vector<std::size_t> m_quadCount;
    // Per owner (a tile or a board place): its faces as last laid out, their quads before the
    // window's transform and where the window placed them, and the pieces its own faces cut
    // them into. While a few tiles move, the others' faces stay the same from frame to frame:
    // they take their quads and pieces from here instead of being laid out and cut again.
    struct PlacedCorners {
        std::array<cml::vector2f, 4> position;
        std::array<cml::vector4f, 4> ffd;
        bool operator==(const PlacedCorners& other) const { return position == other.position && ffd == other.ffd; }
    };
    // What the window's placement changes of a quad.
    static PlacedCorners PlacedOf(const Engine::SpriteQuad& quad);
    struct OwnerLayout {
        std::vector<SteinFace> faces;
        std::vector<std::size_t> quadEnds; // per face
        std::vector<Engine::SpriteQuad> quads;
        std::vector<PlacedCorners> placed; // per quad
        std::vector<std::size_t> pieceEnds; // per quad
        std::vector<Piece> pieces; // the record is the face's index among the owner's faces
        // This rebuild's: the records of its faces, the faces are those kept, and so are the
        // placed quads; how many of its quads were matched and cut so far.
        std::vector<std::size_t> records;
        std::uint64_t rebuild = 0;
        bool first = false;
        // The quads, and the pieces, are kept for the faces.
        bool hasQuads = false;
        bool hasPieces = false;
        // This rebuild takes them over.
        bool reuseQuads = false;
        bool reusePieces = false;
        bool sameFaces = false;
        bool samePlaces = false;
        std::size_t quadsMatched = 0;
        std::size_t quadsCut = 0;
    };
    // Besides the faces a kept layout depends on the sprite interface that laid it out, on the
    // tile set and the opaque areas known, and on the cut being on.
    struct LayoutKey {
        const Engine::ISprite* sprite = nullptr;
        std::uint32_t setGeneration = 0;
        std::uint32_t opaqueGeneration = 0;
        std::uint32_t deviceGeneration = 0;
        bool cut = false;
        bool operator==(const LayoutKey&) const = default;
    };
    std::unordered_map<const void*, OwnerLayout> m_ownerLayouts;
    std::vector<OwnerLayout*> m_recordLayout;
    std::vector<std::size_t> m_recordFace;
    LayoutKey m_layoutKey;
    std::uint64_t m_rebuilds = 0;
    std::uint32_t m_opaqueGeneration = 0;
    std::atomic<std::uint32_t> m_deviceGeneration{0};
    std::unordered_map<const void*, OwnerFaces> m_lastOfOwner;
    // Opaque areas by texture (pixels, no device objects: a mode change or device reset keeps
    // them true); cleared when the tile set changes.
    std::unordered_map<const Engine::Texture2D*, Opaque> m_opaque;
    std::vector<std::weak_ptr<Engine::Texture2D>> m_unmeasured;
    std::atomic<bool> m_cutHidden{true};
    // Rebuild's scratch list of one face's sprite pieces, kept to spare the allocations.
    std::vector<Engine::SpriteDesc> m_facePieces;
    // Draw's copy of the quad being drawn, kept for the same reason; render path only.
    Engine::SpriteQuad m_drawn;
    // The band pictures; render path only. A band holds the visible pieces of a depth below
    // `below` and not below the band before; its key sums up what those pieces draw.
    struct Band {
        float below = 0.0f;
        std::uint64_t shown = 0; // the key its picture shows; 0 for none
        std::uint64_t last = 0;  // the key of the last Draw
        std::uint32_t changedAt = 0; // tick count of the last change of its key
        // Changed after a pause and drawn piece by piece: painted by a later frame.
        bool settling = false;
        // To be painted this frame, or the next when this one has painted another.
        bool paint = false;
        // The last Draw found a piece of a tile off its final pose in it.
        bool heldMovingTile = false;
        std::shared_ptr<Engine::Texture2D> picture;
        // The pixels its pieces cover, in the target and the picture alike.
        Engine::RECTANGLE<float> area{0.0f, 0.0f, 0.0f, 0.0f};
        // The picture is kept while the band is drawn piece by piece: a band that comes back to
        // it (a tile flown through it, a selection undone) shows it again without painting.
        bool Shows(std::uint64_t key) const { return picture && key == shown; }
    };
    struct Visible {
        std::size_t piece = 0;
        cml::vector4f color;
    };
    std::vector<Band> m_bands;
    std::vector<Visible> m_visible;
    std::vector<std::size_t> m_bandEnds;
    std::vector<std::uint64_t> m_bandKeys;
    std::vector<char> m_bandMoving;
    // The bands were split while a tile was off its final pose.
    bool m_bandsWhileMoving = false;
    cml::vector2i m_pictureSize{0, 0};
    std::shared_ptr<Engine::BlendState> m_paintBlend;
    std::shared_ptr<Engine::BlendState> m_pictureBlend;
    std::atomic<bool> m_bandPictures{true};
    std::atomic<bool> m_dropPictures{false};
    // Changes with the tile set: a texture made where a freed one was draws other pixels.
    std::atomic<std::uint32_t> m_setGeneration{0};
    std::atomic<std::size_t> m_reportPictures{0};
    std::atomic<std::size_t> m_reportPainted{0};
    std::atomic<std::size_t> m_reportLive{0};
    std::atomic<std::size_t> m_reportLivePieces{0};
    std::shared_ptr<SteinDrawerWindow> m_window;
    std::atomic<Engine::IRenderer*> m_renderer{nullptr};
    // The renderer whose reset and mode change signals this drawer listens to.
    Engine::IRenderer* m_listenedTo = nullptr;
    // The quads were laid out by a sprite interface (not placements only).
    std::atomic<bool> m_laidOut{false};
    std::shared_ptr<MahjonggPropertys> m_options;
    View m_viewScale;
    View m_viewOffset;
    View m_viewPivot;
    View m_depthOffset;
    bool m_hasBounds = false;
    Engine::RECTANGLE<float> m_bounds;
    Engine::RECTANGLE<float> m_initialBounds;
    Engine::RECTANGLE<float> m_margins{0.05f, 0.05f, 0.95f, 0.95f};
    std::set<SteinDrawer*> m_children;
    std::atomic<bool> m_enabled{true};
};

} // namespace Mahjongg
