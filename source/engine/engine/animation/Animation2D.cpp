/*
 * Plays frame animations cut from textures and turns the current frame into sprite pieces. Load
 * reads the settings and textures first, then builds the frames and a play order of frame indices.
 * A float position walks through that order; Update moves it, called directly or by the engine's
 * update signal, and GetEntryIndex maps it to an entry, mirrored for forward-backward play.
 * GetSpriteDescs lays the frame out and cuts it into its texture parts, which Draw passes to the
 * sprite. Copies share the immutable frames and play order, which Load replaces rather than
 * changes.
 */
#include "engine/engine/animation/Animation2D.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cwctype>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/animation/PlayType.h"
#include "engine/engine/animation/TextureManagerAccess.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/Randomizer.h"
#include "engine/engine/foundation/Timer.h"
#include "engine/engine/foundation/ValueList.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/ISprite.h"
#include "engine/engine/rendering/SpriteDesc.h"
#include "engine/engine/rendering/SpriteDrawParams.h"
#include "engine/engine/rendering/SpritePlacement.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"

namespace Engine {

namespace {

constinit LogSource s_log(L"Animation", L"ANIMATION");

// After every slot of lower priority.
constexpr std::uint32_t kUpdatePriority = 2147483647u;
// What one node may make: content stays far below these, a hostile file does not.
constexpr std::size_t kMaxFrames = 65536;
// 1048576 entries, sixteen times the frame limit, since an order may repeat frames.
constexpr std::size_t kMaxOrderEntries = 1u << 20;

// Random choices of all animations come from one generator that is never seeded, so every
// run draws the same sequence.
std::mutex s_randomLock;

// The caller must hold s_randomLock while it uses the result: the generator is one shared object
// without a lock of its own. RandomRange and RandomNext do so.
MyMath::RandomizerKISS& Random()
{
    static MyMath::RandomizerKISS randomizer;
    return randomizer;
}

float RandomRange(float first, float second)
{
    std::lock_guard guard(s_randomLock);
    return Random().RandomRange(first, second);
}

std::uint32_t RandomNext()
{
    std::lock_guard guard(s_randomLock);
    return Random().Next();
}

bool HasLoop(std::uint32_t playType)
{
    return (playType & PlayType::LOOP) != 0;
}

bool HasForwardBackward(std::uint32_t playType)
{
    return (playType & PlayType::FORWARD_BACKWARD) != 0;
}

// Drops the fraction and clamps, because converting a float outside the target's range is
// undefined. 2.9 gives 2, -1 gives 0, and 4294967296 gives the largest value. The negated test
// also sends NaN to 0.
std::uint32_t TruncateToUnsigned(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 4294967296.0f)
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(value);
}

// Floats from an attribute split at blanks; empty without the attribute.
std::vector<float> FloatValues(const XML::Node& node, const std::wstring& name)
{
    std::vector<float> values;
    const XML::Attribute* attribute = node.FindAttribute(name);
    if (attribute == nullptr)
        return values;
    const XML::ValueList list(attribute->GetText(), L' ');
    values.resize(list.Size());
    list.GetFloats(values, true);
    return values;
}

std::vector<std::wstring> SplitAtBlanks(const std::wstring& text)
{
    return XML::ValueList(text, L' ').ToStrings();
}

// Looks at the first character alone: "12" and "+3" count as numbers, a lone "-" does not, which
// lets ReadOrder tell dashes from numbers.
bool IsNumber(const std::wstring& token)
{
    return !token.empty() && (std::iswdigit(token.front()) != 0 || token.front() == L'+');
}

std::uint32_t ToNumber(const std::wstring& token)
{
    std::uint32_t value = 0;
    XML::FromText(token, value);
    return value;
}

// Appends input[from .. to], counting up or down, both ends included; indices beyond the input
// are skipped. Stops at the entry limit.
void AppendRange(std::vector<std::uint32_t>& out, const std::vector<std::uint32_t>& input, std::uint32_t from,
                 std::uint32_t to)
{
    // Without this, size() - 1 below would wrap to a huge last index.
    if (input.empty())
        return;
    const std::uint32_t last = static_cast<std::uint32_t>(input.size() - 1);
    if (from <= to) {
        // With four inputs, from 1 to 5 appends the inputs 1, 2 and 3; a start beyond the last
        // input appends nothing.
        for (std::uint32_t i = from; i <= std::min(to, last) && out.size() < kMaxOrderEntries; ++i)
            out.push_back(input[i]);
        return;
    }
    // Here from is larger than to, so both ends lie beyond the input.
    if (to > last)
        return;
    // Starts one above the first index because the condition decrements before the body runs. From
    // 3 to 1, i starts at 4 and the body sees 3, 2 and 1. This form also ends properly at to = 0,
    // where a test of i >= to would stay true for an unsigned i.
    for (std::uint32_t i = std::min(from, last) + 1; i-- > to && out.size() < kMaxOrderEntries;)
        out.push_back(input[i]);
}

// One axis of a laid-out piece against one frame part, in fractions of the frame's size: the
// piece's window [lo, hi] and the part's span [partLo, partHi].
struct AxisCut {
    // In a frame 100 wide, a window from 0 to 50 gives lo 0 and hi 0.5. A part with tl 25 and rb
    // -25 spans partLo 0.25 to partHi 0.75.
    float lo;
    float hi;
    float partLo;
    float partHi;
};

// Cuts one axis of a copy of the piece that carries the part's rectangle edges texLo and texHi:
// the near edge moves into the part where the piece starts inside it, else the copy's origin
// moves out to where the part starts; the far edge moves in where the piece ends inside the
// part. pieceExtent is the piece's window in frame units.
void CutAxis(const AxisCut& cut, float pieceExtent, float& texLo, float& texHi, float scale, float& position,
             float& rotCenter)
{
    // Both edges are kept before either moves, since each cut is a share of the whole part. For
    // edges 0 and 100, a part over 0..1 and a window 0.25..0.75, the edges become 25 and 75;
    // measuring the far cut from the moved near edge would give 81.25.
    const float partTexLo = texLo;
    const float partTexHi = texHi;
    const float partExtent = cut.partHi - cut.partLo;
    // The caller has dropped parts that do not overlap the window, so partLo < lo < partHi holds
    // in this branch and partExtent is above 0. In the other branch lo <= partLo < hi keeps its
    // divisor above 0 as well.
    if (cut.lo > cut.partLo) {
        texLo = partTexLo + (cut.lo - cut.partLo) / partExtent * (partTexHi - partTexLo);
    } else {
        // The part starts inside the piece: its first texel lands further along.
        const float shift = (cut.partLo - cut.lo) / (cut.hi - cut.lo) * pieceExtent * scale;
        // A window 0..1 of 100 units at scale 2 with a part starting at 0.25 shifts by 0.25 * 100
        // * 2 = 50. The rotation centre moves back by the same amount, so position plus rotCenter
        // is the same for all parts cut from one piece.
        position += shift;
        rotCenter -= shift;
    }
    if (cut.partHi > cut.hi)
        texHi = partTexHi - (cut.partHi - cut.hi) / partExtent * (partTexHi - partTexLo);
}

// Draw's pieces, kept per thread so that drawing does not allocate once it has warmed up.
thread_local std::vector<SpriteDesc> t_drawPieces;

} // namespace

// The own texture manager, shared by an animation and its copies: the last of them to go hands
// it back to the renderer.
struct Animation2D::OwnTextureManager {
    OwnTextureManager() = default;
    OwnTextureManager(const OwnTextureManager&) = delete;
    OwnTextureManager& operator=(const OwnTextureManager&) = delete;
    ~OwnTextureManager()
    {
        // Nothing to hand back: no manager was stored, or the renderer has already let it go.
        if (manager.expired())
            return;
        try {
            if (IRenderer* renderer = MyEngine::Instance().GetRenderer())
                TextureManagerAccess::Get().ReleaseTextureManager(*renderer, manager);
        } catch (const error&) {
            // No renderer any more: it took its texture managers with it.
        }
    }

    // Weak, because the renderer owns the manager. Copies of an animation share this holder rather
    // than the manager itself, so the destructor above runs once for the group.
    std::weak_ptr<TextureManager> manager;
};

// A shared empty list stands in for null, so that m_frames and m_playOrder can be dereferenced
// without a check. It also spares each empty animation an allocation.
const std::shared_ptr<const Animation2D::Frames>& Animation2D::NoFrames()
{
    static const std::shared_ptr<const Frames> empty = std::make_shared<const Frames>();
    return empty;
}

const std::shared_ptr<const Animation2D::PlayOrder>& Animation2D::NoPlayOrder()
{
    static const std::shared_ptr<const PlayOrder> empty = std::make_shared<const PlayOrder>();
    return empty;
}

Animation2D::Animation2D(const std::wstring& name, AnimationManager& manager)
    : NamedObject(name)
    , m_frames(NoFrames())
    , m_playOrder(NoPlayOrder())
    , m_manager(&manager)
{
}

Animation2D::Animation2D(const std::wstring& name, const std::weak_ptr<Texture2D>& texture, AnimationManager& manager)
    : Animation2D(name, manager)
{
    const std::shared_ptr<Texture2D> alive = texture.lock();
    // A texture that is gone leaves the empty lists from the delegated constructor, and such an
    // animation draws nothing.
    if (!alive)
        return;
    const Texture2D::Rect& rect = alive->GetUsedRect();
    const RECTANGLE<float> floatRect(static_cast<float>(rect.L), static_cast<float>(rect.T),
                                     static_cast<float>(rect.R), static_cast<float>(rect.B));
    // The whole used rectangle becomes one frame without offsets, and the order holds just its
    // index 0, so the result is a still picture.
    m_frames = std::make_shared<const Frames>(Frames{MakeFrame(floatRect, {0.0f, 0.0f}, {0.0f, 0.0f}, texture)});
    m_playOrder = std::make_shared<const PlayOrder>(PlayOrder{0});
}

// The slot base and AnimationEnded start fresh, so listeners of the source do not hear the copy.
// The frame lists, source node and texture holder are shared by pointer.
Animation2D::Animation2D(const Animation2D& other)
    : NamedObject(other)
    , SigSlot::has_slots()
    , AnimationEnded()
    , m_ownTextures(other.m_ownTextures)
    , m_frames(other.m_frames)
    , m_playOrder(other.m_playOrder)
    , m_sourceNode(other.m_sourceNode)
    , m_position(other.m_position)
    , m_speed(other.m_speed)
    , m_playing(other.m_playing)
    , m_playType(other.m_playType)
    , m_reloadOnClone(other.m_reloadOnClone)
    , m_manager(other.m_manager)
    , m_autoUpdate(other.m_autoUpdate)
{
    // Leaves m_playing as copied, but connects the copy itself to the update signal when it plays
    // with auto-update; the source's connection does not carry over.
    SetStopped(!m_playing);
}

Animation2D::~Animation2D()
{
    // The update loop may be inside onUpdateTimer on another thread: wait for it before the
    // members go.
    disconnect_all();
}

std::unique_ptr<Object> Animation2D::Clone() const
{
    auto copy = std::make_unique<Animation2D>(*this);
    copy->ReloadAfterCopy(*this);
    return copy;
}

std::shared_ptr<Animation2D> Animation2D::CloneAnimation() const
{
    // One allocation for the object and its count.
    auto copy = std::make_shared<Animation2D>(*this);
    copy->ReloadAfterCopy(*this);
    return copy;
}

void Animation2D::ReloadAfterCopy(const Animation2D& source)
{
    // Reading the node again draws a random speed, start position or repeat count anew, so clones
    // can differ from each other. The source's pointer is used because Load replaces this object's
    // m_sourceNode first, while the source keeps the node alive for the rest of the call.
    if (source.m_reloadOnClone && source.m_sourceNode)
        Load(*source.m_sourceNode);
}

// Counts the steps of one pass through the order. For 4 entries, a forward-backward loop runs 0 1
// 2 3 2 1, which is 2 * 4 - 2 = 6 steps, as the next pass begins with 0 again. Without loop the
// closing 0 belongs to the pass, which gives 7. Other play types take n steps, and an empty order
// gives 0.
std::uint32_t Animation2D::GetCycleLength() const
{
    const auto n = static_cast<std::uint32_t>(m_playOrder->size());
    if (HasForwardBackward(m_playType)) {
        if (HasLoop(m_playType) && n > 2)
            return 2 * n - 2;
        if (!HasLoop(m_playType) && n > 1)
            return 2 * n - 1;
    }
    return n;
}

// Folds the second half of a forward-backward cycle back onto the order. With 4 entries, position
// 5 gives 6 - 5 = 1 and position 6 gives 0; anything beyond that gives 0 too. The case n <= 1 is
// split off so that n - 1 cannot wrap for an empty order.
std::uint32_t Animation2D::GetEntryIndex(float position) const
{
    const auto n = static_cast<std::uint32_t>(m_playOrder->size());
    std::uint32_t index = TruncateToUnsigned(position);
    if (HasForwardBackward(m_playType)) {
        if (n <= 1)
            index = 0;
        else if (index > n - 1)
            index = index <= 2 * (n - 1) ? 2 * (n - 1) - index : 0;
    }
    // A position at or past the end (as "START_FRAME" may set it) shows the last entry.
    return n == 0 ? 0 : std::min(index, n - 1);
}

const bool& Animation2D::Update(const double& seconds)
{
    // The result is returned by reference to this member, so a reference kept by the caller
    // changes with the next call.
    m_frameChanged = false;
    // A stopped animation (most of a screen's) is passed without reading its play order.
    if (!m_playing)
        return m_frameChanged;
    const std::uint32_t cycle = GetCycleLength();
    if (cycle == 0)
        return m_frameChanged;
    const float length = static_cast<float>(cycle);
    const float old = m_position;
    // The speed is in order entries per second and may be negative, which plays backwards.
    float next = static_cast<float>(seconds) * m_speed + old;
    bool ended = false;
    if (next >= length) {
        // In a loop of 4 entries, 4.5 becomes 0.5, and a long step that skips several cycles still
        // raises AnimationEnded once in this call. Without loop the position rests on the last
        // step: 3 of 4, or 6 of 7 in forward-backward play, which shows entry 0.
        ended = true;
        next = HasLoop(m_playType) ? std::fmod(next, length) : length - 1.0f;
    } else if (next < 0.0f) {
        // In a loop of 4 entries, -0.5 becomes 3.5. The outer remainder matters for tiny negative
        // values, where adding the length rounds to exactly 4 and the position has to be 0.
        ended = true;
        // The remainder rather than adding the length until it is positive: the same result,
        // in bounded time for any value.
        next = HasLoop(m_playType) ? std::fmod(std::fmod(next, length) + length, length) : 0.0f;
    }
    // Stored before the signal, so that the slots see the new position. The comparison below uses
    // the local values, so a position set by a slot does not affect the result.
    m_position = next;
    if (ended)
        AnimationEnded.emit(*this);
    // Compares entries, not frames or positions: moving from 1.2 to 1.8 reports no change, and
    // neither does a step of exactly one whole cycle.
    m_frameChanged = GetEntryIndex(old) != GetEntryIndex(next);
    return m_frameChanged;
}

void Animation2D::SetStopped(const bool& stopped)
{
    // Set even without auto-update, since Update checks it when the owner calls it directly.
    m_playing = !stopped;
    if (!m_autoUpdate)
        return;
    try {
        auto& updateSignal = MyEngine::Instance().SignalUpdate;
        // Disconnecting first keeps a second start from adding a second connection, which would
        // advance the animation twice per engine update.
        updateSignal.disconnect(this);
        if (!stopped)
            updateSignal.connect(this, &Animation2D::onUpdateTimer, kUpdatePriority);
    } catch (const error&) {
        // Without an engine there is no update signal to follow.
    }
}

int Animation2D::onUpdateTimer(Timer& timer)
{
    // Checked again because Load can switch auto-update off while the connection from an earlier
    // start still exists.
    if (m_autoUpdate)
        Update(timer.GetDelta());
    return 0;
}

// Null for an empty order and for an order entry that names no frame. The pointer refers into the
// shared frame list and is good for as long as that list is held.
const Animation2D::Frame* Animation2D::GetCurrentFrame() const
{
    if (m_playOrder->empty())
        return nullptr;
    const std::uint32_t frame = (*m_playOrder)[GetEntryIndex(m_position)];
    return frame < m_frames->size() ? &(*m_frames)[frame] : nullptr;
}

// Brings a position into the cycle by the same rules as Update, but raises no signal and leaves
// m_position alone. The argument is changed in place; an empty order sets it to 0.
float Animation2D::NormalizePosition(float& position) const
{
    const std::uint32_t cycle = GetCycleLength();
    if (cycle == 0) {
        position = 0.0f;
        return position;
    }
    const float length = static_cast<float>(cycle);
    if (position >= length)
        position = HasLoop(m_playType) ? std::fmod(position, length) : length - 1.0f;
    if (position < 0.0f)
        position = HasLoop(m_playType) ? std::fmod(std::fmod(position, length) + length, length) : 0.0f;
    return position;
}

void Animation2D::GetSpriteDescs(const ISprite& sprite, std::vector<SpriteDesc>& out,
                                 const SpritePlacement& destination, const SpriteDrawParams& params,
                                 const int& step) const
{
    out.clear();
    if (m_playOrder->empty())
        return;
    float position = m_position;
    // A step of -1 draws the current position. Any other value is a step within the cycle, not a
    // frame index, so with 4 entries in forward-backward play step 5 shows entry 1. Normalizing
    // wraps or clamps steps beyond the cycle.
    if (step != -1) {
        position = static_cast<float>(static_cast<std::uint32_t>(step));
        NormalizePosition(position);
    }
    const std::uint32_t frameIndex = (*m_playOrder)[GetEntryIndex(position)];
    if (frameIndex >= m_frames->size())
        return;
    const Frame& frame = (*m_frames)[frameIndex];
    // A frame of no size shows nothing, and its fractions below would divide by 0.
    if (frame.width == 0 || frame.height == 0)
        return;
    const float width = static_cast<float>(frame.width);
    const float height = static_cast<float>(frame.height);
    // The frame is laid out as if it were a single picture of width by height, so the texRect of
    // the resulting pieces is in frame units, and it is replaced per part below. The texture
    // passed here is that of the first part.
    sprite.CreateQuads(out, destination, params, RECTANGLE<float>(0.0f, 0.0f, width, height),
                       frame.parts.empty() ? std::weak_ptr<Texture2D>() : frame.parts.front().texture);

    // The split pieces go behind the laid-out ones, which then leave: out's storage serves
    // both, so a caller that keeps out allocates nothing once it has warmed up.
    const std::size_t laidOut = out.size();
    // Goes by index up to the old size: push_back may move the storage, which would break
    // iterators, and the new pieces must not be cut again.
    for (std::size_t i = 0; i < laidOut; ++i) {
        const RECTANGLE<float> window = out[i].texRect;
        const float l = window.L / width;
        const float r = window.R / width;
        const float t = window.T / height;
        const float b = window.B / height;
        for (const FramePart& part : frame.parts) {
            // tl counts from the frame's left and top edge, rb from its right and bottom edge, so
            // a part that ends 25 units before the right edge has rb -25.
            const float pl = part.tl[0] / width;
            const float pr = (width + part.rb[0]) / width;
            const float pt = part.tl[1] / height;
            const float pb = (height + part.rb[1]) / height;
            // Parts that merely touch the window are dropped as well; CutAxis relies on a real
            // overlap for its divisors.
            if (pl >= r || pt >= b || l >= pr || t >= pb)
                continue;
            SpriteDesc piece = out[i];
            piece.texture = part.texture;
            piece.texRect = part.textureRect;
            // Has to run before the scale is divided below: the shift is measured in frame units
            // and needs the scale per frame unit.
            CutAxis({l, r, pl, pr}, window.R - window.L, piece.texRect.L, piece.texRect.R, piece.scale[0],
                    piece.position[0], piece.rotCenter[0]);
            CutAxis({t, b, pt, pb}, window.B - window.T, piece.texRect.T, piece.texRect.B, piece.scale[1],
                    piece.position[1], piece.rotCenter[1]);
            // The piece's scale was per frame unit; the part's rectangle is in texture units.
            if (part.scaleX != 1.0f)
                piece.scale[0] /= part.scaleX;
            // With a part scale of 2, 200 texture units cover 100 frame units, so a piece scale of
            // 1 becomes 0.5 and the drawn size stays the same.
            if (part.scaleY != 1.0f)
                piece.scale[1] /= part.scaleY;
            out.push_back(std::move(piece));
        }
    }
    out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(laidOut));
}

bool Animation2D::Draw(ISprite& sprite, const SpritePlacement& destination, const SpriteDrawParams& params,
                       const int& step) const
{
    // A back-end that draws an animation from within AddSprite finds the kept list empty and
    // works in a list of its own.
    std::vector<SpriteDesc> pieces = std::move(t_drawPieces);
    GetSpriteDescs(sprite, pieces, destination, params, step);
    bool added = false;
    // AddSprite stands left of the || so that it runs for each piece, even after an earlier one
    // was added. The result is true when at least one was.
    for (const SpriteDesc& piece : pieces)
        added = sprite.AddSprite(piece) || added;
    // Clearing keeps the capacity, and moving the list back makes it available to the next Draw on
    // this thread. It also releases the texture references the pieces held.
    pieces.clear();
    t_drawPieces = std::move(pieces);
    return added;
}

std::weak_ptr<TextureManager> Animation2D::GetOwnTextureManager() const
{
    return m_ownTextures ? m_ownTextures->manager : std::weak_ptr<TextureManager>();
}

Animation2D::Frame Animation2D::MakeFrame(const RECTANGLE<float>& rect, const cml::vector2f& tl,
                                          const cml::vector2f& rb, const std::weak_ptr<Texture2D>& texture)
{
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    // The rectangle is in texture units and the frame size in frame units; a texture that is gone
    // counts as scale 1.
    if (const std::shared_ptr<Texture2D> alive = texture.lock()) {
        scaleX = alive->GetScale()[0];
        scaleY = alive->GetScale()[1];
    }
    float width = rect.R - rect.L;
    float height = rect.B - rect.T;
    if (scaleX != 1.0f)
        width /= scaleX;
    if (scaleY != 1.0f)
        height /= scaleY;
    Frame frame;
    // The part keeps the unscaled-down rectangle, while the size is the part's extent plus its
    // margins. A rectangle 200 wide at scale 2 with tl 10 and rb -10 gives 100 + 10 + 10 = 120.
    frame.parts.push_back(FramePart{texture, rect, tl, rb, scaleX, scaleY});
    // A negative size is a content error; the frame is then empty, not huge.
    frame.width = TruncateToUnsigned(std::trunc(width + tl[0] - rb[0]));
    frame.height = TruncateToUnsigned(std::trunc(height + tl[1] - rb[1]));
    return frame;
}

// Numbers in the text are positions in input, and the output holds the values found there. "3"
// takes one entry, "1 - 4" a range, "5 - 2" a range counted down, and "2 x 0 - 2" plays 0 1 2
// twice. "rand 2 4 x 0 - 2" picks the repeat count at random. Results of all properties are joined
// in their order.
std::vector<std::uint32_t> Animation2D::ReadOrder(const XML::Node& order, const std::vector<std::uint32_t>& input)
{
    std::vector<std::uint32_t> out;
    for (const XML::Property& value : order.GetProperties()) {
        const std::wstring& text = value.GetText();
        const bool hasRepeat = text.find(L'x') != std::wstring::npos;
        if (!hasRepeat && text.find(L'-') == std::wstring::npos) {
            const std::uint32_t index = ToNumber(text);
            if (index < input.size() && out.size() < kMaxOrderEntries)
                out.push_back(input[index]);
            continue;
        }
        // Splitting at blanks means that counts, the x, dashes and indices have to stand apart: in
        // "2x 0 - 2" the first token already contains the x, so the count stays 1.
        const std::vector<std::wstring> tokens = SplitAtBlanks(text);
        // An entry that names no indices falls back to one pass over positions 0 to 1.
        std::uint32_t count = 1;
        std::uint32_t start = 0;
        std::uint32_t end = 1;
        std::size_t next = 0;
        if (hasRepeat) {
            bool random = false;
            int randomNumbers = 0;
            std::uint32_t a = 0;
            std::uint32_t b = 0;
            for (; next < tokens.size() && tokens[next].find(L'x') == std::wstring::npos; ++next) {
                const std::wstring& token = tokens[next];
                if (token.find(L"rand") != std::wstring::npos) {
                    random = true;
                } else if (IsNumber(token)) {
                    // A number before "rand" sets a fixed count, the first two after it are the
                    // bounds, and later ones are ignored. A single bound fills both a and b.
                    if (!random) {
                        count = ToNumber(token);
                    } else if (randomNumbers == 0) {
                        a = b = ToNumber(token);
                        ++randomNumbers;
                    } else if (randomNumbers == 1) {
                        b = ToNumber(token);
                        ++randomNumbers;
                    }
                }
            }
            if (random && next < tokens.size()) {
                // Equal bounds give a fixed count without drawing a number, and keep the division
                // below away from a difference of 0.
                if (a == b) {
                    count = a;
                } else {
                    // Ordering the bounds lets "rand 4 2" work like "rand 2 4" and keeps the
                    // unsigned difference from wrapping. The difference is at least 1 and at most
                    // 4294967295, so the inner quotient is at least 1 too.
                    const std::uint32_t low = std::min(a, b);
                    const std::uint32_t high = std::max(a, b);
                    count = low + RandomNext() / (4294967295u / (high - low));
                }
            }
            // Steps over the token with the x, so that the indices are read from what follows it.
            ++next;
        }
        // Up to the first dash a number sets both ends, so "2 x 5" repeats position 5 alone; after
        // that dash it sets just the end, and after a second one numbers are ignored.
        int dashes = 0;
        for (; next < tokens.size(); ++next) {
            const std::wstring& token = tokens[next];
            if (token.find(L'-') != std::wstring::npos)
                ++dashes;
            else if (!IsNumber(token))
                continue;
            else if (dashes == 0)
                start = end = ToNumber(token);
            else if (dashes == 1)
                end = ToNumber(token);
        }
        for (std::uint32_t i = 0; i < count && out.size() < kMaxOrderEntries; ++i)
            AppendRange(out, input, start, end);
    }
    return out;
}

bool Animation2D::Load(const XML::Node& node)
{
    // Kept for clones that load again, with the node copied so that the caller may drop its tree.
    m_sourceNode = std::make_shared<const XML::Node>(node);
    m_frames = NoFrames();
    m_playOrder = NoPlayOrder();
    Object::Load(node);
    if (s_log.IsEnabled(LogSeverity::DBG, LogLevel::L3))
        Log(s_log, LogSeverity::DBG, LogLevel::L3).Get() << "Engine::Animation2D::Load" << L' ' << GetName();

    // One value is taken as it is; two or more pick a random speed between the first two. Without
    // the attribute the speed stays as it was.
    std::vector<float> speed = FloatValues(node, L"ANIMSPEED");
    if (speed.size() == 1)
        m_speed = speed[0];
    else if (speed.size() >= 2)
        m_speed = RandomRange(speed[0], speed[1]);
    node.GetAttribute(m_reloadOnClone, L"RELOAD_ON_CLONE");
    if (const XML::Attribute* playType = node.FindAttribute(L"PLAY_TYPE")) {
        const std::vector<std::wstring> names = SplitAtBlanks(playType->GetText());
        m_playType = static_cast<std::uint32_t>(PlayType::FlagsFromList(names));
    }
    // Textures are loaded before the frames because ReadFrame and ReadFrames look them up by name
    // right away.
    if (const XML::Node* textures = node.GetChild(L"TEXTURES"))
        LoadTextureList(*textures);
    for (const XML::Node* file : node.GetChildren(L"TEXTURE_FILE")) {
        XML::Node tree;
        if (XML::NodeFile::LoadDescribed(tree, *file))
            LoadTextureList(tree);
    }
    if (const XML::Attribute* file = node.FindAttribute(L"TEXTURE_FILE")) {
        // A file that cannot be read leaves the tree empty, which loads nothing.
        XML::Node tree;
        XML::NodeFile::Load(tree, file->GetText());
        LoadTextureList(tree);
    }

    // Built in local lists and published as new constant ones, so copies that share the former
    // lists keep them unchanged.
    Frames frames;
    PlayOrder playOrder;
    for (const XML::Node* frame : node.GetChildren(L"FRAME"))
        ReadFrame(*frame, frames, playOrder);
    // All "FRAME" children come before the "FRAMES" children, whatever their order in the node,
    // and the frame indices follow from that.
    for (const XML::Node* child : node.GetChildren(L"FRAMES"))
        ReadFrames(*child, frames, playOrder);
    // Selects from the order built so far, so its numbers are positions in that order and not
    // frame indices, and it replaces the whole order.
    if (const XML::Node* order = node.GetChild(L"ORDER"))
        playOrder = ReadOrder(*order, playOrder);
    m_frames = std::make_shared<const Frames>(std::move(frames));
    m_playOrder = std::make_shared<const PlayOrder>(std::move(playOrder));

    // Read before "PLAY", because SetStopped connects to the update signal only when this flag is
    // already set.
    node.GetAttribute(m_autoUpdate, L"AUTO_UPDATE_ON_PLAY");
    const std::vector<float> startFrame = FloatValues(node, L"START_FRAME");
    if (!startFrame.empty()) {
        const float entries = static_cast<float>(m_playOrder->size());
        // Capped at the number of entries: with 10 entries, "2 20" picks a random position between
        // 2 and 10. Without the attribute the position stays where it was.
        m_position = std::min(entries, startFrame[0]);
        if (startFrame.size() >= 2)
            m_position = RandomRange(m_position, std::min(entries, startFrame[1]));
    }
    bool play = false;
    // Without the attribute neither the play state nor the connection is touched.
    if (node.GetAttribute(play, L"PLAY"))
        SetStopped(!play);
    return true;
}

void Animation2D::ReadFrame(const XML::Node& child, Frames& frames, PlayOrder& playOrder)
{
    if (frames.size() >= kMaxFrames) {
        WarnFramesDropped();
        return;
    }
    // The size before the push at the end is the index this frame will get.
    playOrder.push_back(static_cast<std::uint32_t>(frames.size()));
    Frame frame;
    std::uint32_t size[2] = {0, 0};
    child.GetULongValues(L"FRAME_SIZE", size);
    frame.width = size[0];
    frame.height = size[1];
    std::weak_ptr<Texture2D> frameTexture;
    std::wstring textureName;
    if (child.GetAttribute(textureName, L"TEXTUR"))
        frameTexture = FindTexture(textureName);
    for (const XML::Node* partNode : child.GetChildren(L"FRAME_PART")) {
        FramePart part;
        // The frame's texture is the default; a part that names its own replaces it, even when
        // that name finds nothing.
        part.texture = frameTexture;
        if (partNode->GetAttribute(textureName, L"TEXTUR"))
            part.texture = FindTexture(textureName);
        float tl[2] = {0.0f, 0.0f};
        float rb[2] = {0.0f, 0.0f};
        float rect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        partNode->GetFloatValues(L"TL", tl, true);
        partNode->GetFloatValues(L"RB", rb, true);
        partNode->GetFloatValues(L"TEX_RECT", rect, true);
        part.tl = cml::vector2f(tl[0], tl[1]);
        part.rb = cml::vector2f(rb[0], rb[1]);
        part.textureRect = RECTANGLE<float>(rect[0], rect[1], rect[2], rect[3]);
        if (const std::shared_ptr<Texture2D> alive = part.texture.lock()) {
            part.scaleX = alive->GetScale()[0];
            part.scaleY = alive->GetScale()[1];
        }
        // Brings the rectangle into texture units: at scale 2, 10..20 becomes 20..40. The factor
        // stays in the part, and GetSpriteDescs divides the piece's scale by it.
        if (part.scaleX != 1.0f) {
            part.textureRect.L *= part.scaleX;
            part.textureRect.R *= part.scaleX;
            part.tl[0] *= part.scaleX;
            part.rb[0] *= part.scaleX;
        }
        if (part.scaleY != 1.0f) {
            part.textureRect.T *= part.scaleY;
            part.textureRect.B *= part.scaleY;
            part.tl[1] *= part.scaleY;
            part.rb[1] *= part.scaleY;
        }
        frame.parts.push_back(std::move(part));
    }
    frames.push_back(std::move(frame));
}

// Makes a row-by-row grid of equal cells from one texture, or a single frame of the whole used
// rectangle when there is no "FRAME_PARAMS". It looks for the texture under the given name, or
// under the animation's own name when none is given. A given name that finds nothing does not fall
// back; the node then adds no frames.
void Animation2D::ReadFrames(const XML::Node& child, Frames& frames, PlayOrder& playOrder)
{
    std::weak_ptr<Texture2D> texture;
    std::wstring textureName;
    if (child.GetAttribute(textureName, L"TEXTUR")) {
        texture = FindTexture(textureName);
        if (texture.expired() && textureName.empty())
            texture = FindTexture(GetName());
    } else {
        texture = FindTexture(GetName());
    }
    const std::shared_ptr<Texture2D> alive = texture.lock();
    if (!alive) {
        if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
            Log(s_log, LogSeverity::ERR, LogLevel::L0).Get()
                << "Engine::Animation2D::Load" << " Animation: " << GetName() << " no Texture assigned!";
        return;
    }
    const Texture2D::Rect& textureRect = alive->GetUsedRect();
    float left = static_cast<float>(textureRect.L);
    float right = static_cast<float>(textureRect.R);
    float top = static_cast<float>(textureRect.T);
    float bottom = static_cast<float>(textureRect.B);
    float scaleX = alive->GetScale()[0];
    float scaleY = alive->GetScale()[1];

    const XML::Node* params = child.GetChild(L"FRAME_PARAMS");
    if (params == nullptr) {
        if (frames.size() >= kMaxFrames) {
            WarnFramesDropped();
            return;
        }
        playOrder.push_back(static_cast<std::uint32_t>(frames.size()));
        frames.push_back(MakeFrame(RECTANGLE<float>(left, top, right, bottom), {0.0f, 0.0f}, {0.0f, 0.0f}, texture));
        return;
    }

    std::int32_t count = 1;
    std::int32_t columns = 1;
    bool reverse = false;
    params->GetAttribute(count, L"ANZ_FRAMES");
    params->GetAttribute(columns, L"SPALTEN");
    params->GetAttribute(reverse, L"REVERSE");
    // No grid has fewer than one column.
    columns = std::max(columns, 1);
    count = std::max(count, 0);
    // The grid is laid out for every frame asked for; only those that fit are made.
    const auto room = static_cast<std::int32_t>(kMaxFrames - std::min(frames.size(), kMaxFrames));
    const std::int32_t made = std::min(count, room);
    if (made < count)
        WarnFramesDropped();

    const std::vector<float> rectStart = FloatValues(*params, L"RECT_START");
    if (!rectStart.empty()) {
        // Fewer than four values leave the remaining edges at the used rectangle. The four edges
        // describe the first cell, from which the others follow, not the whole grid.
        float* edges[4] = {&left, &top, &right, &bottom};
        for (std::size_t i = 0; i < rectStart.size() && i < 4; ++i)
            *edges[i] = rectStart[i];
    } else {
        // Rounds up so that a partly filled last row gets its height: 10 frames in 4 columns give
        // 2 + 1 = 3 rows. A count of 0 gives 0 rows, which the check below keeps out of the
        // division.
        const std::int32_t rows = count % columns == 0
                                      ? count / columns
                                      : static_cast<std::int32_t>(static_cast<float>(count) / static_cast<float>(columns)) + 1;
        right = left + (right - left) / static_cast<float>(columns);
        if (rows > 0)
            bottom = top + (bottom - top) / static_cast<float>(rows);
        // This cell comes from the used rectangle, which is in texture units already, so the
        // scaling below must not be applied to it.
        scaleX = 1.0f;
        scaleY = 1.0f;
    }

    float cuts[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // left, top, right, bottom
    // One value insets all sides, and two give left and right, then top and bottom. Three give
    // left, then top and bottom together, then right; with four or more the first four are taken
    // in order.
    const std::vector<float> cut = FloatValues(*params, L"CUT_RAND");
    if (cut.size() == 1)
        cuts[0] = cuts[1] = cuts[2] = cuts[3] = cut[0];
    else if (cut.size() == 2)
        cuts[0] = cuts[2] = cut[0], cuts[1] = cuts[3] = cut[1];
    else if (cut.size() == 3)
        cuts[0] = cut[0], cuts[1] = cuts[3] = cut[1], cuts[2] = cut[2];
    else if (cut.size() >= 4)
        std::copy_n(cut.begin(), 4, cuts);

    if (scaleX != 1.0f) {
        left *= scaleX;
        right *= scaleX;
        cuts[0] *= scaleX;
        cuts[2] *= scaleX;
    }
    if (scaleY != 1.0f) {
        top *= scaleY;
        bottom *= scaleY;
        cuts[1] *= scaleY;
        cuts[3] *= scaleY;
    }
    // The spacing of the grid is the full cell size; the cuts shrink the frames within their cells
    // without moving the cells together.
    const float width = right - left;
    const float height = bottom - top;

    PlayOrder added;
    added.reserve(static_cast<std::size_t>(made));
    for (std::int32_t j = 0; j < made; ++j) {
        // Counts back from the full count, not from the frames made, so that a shortened reverse
        // grid still starts at the last cell: with 10 frames, j = 0 is cell 9.
        const std::int32_t k = reverse ? count - 1 - j : j;
        const float row = static_cast<float>(k / columns);
        const float column = static_cast<float>(k % columns);
        // Neighbours compute their common edge by the same formula, so rounding leaves no gap or
        // overlap. Three cells over 100 units end up as 0..33, 33..67 and 67..100.
        const float cellLeft = std::round(left + column * width);
        const float cellRight = std::round(left + (column + 1.0f) * width);
        const float cellTop = std::round(top + row * height);
        const float cellBottom = std::round(top + (row + 1.0f) * height);
        added.push_back(static_cast<std::uint32_t>(frames.size()));
        frames.push_back(MakeFrame(RECTANGLE<float>(cellLeft + cuts[0], cellTop + cuts[1], cellRight - cuts[2],
                                                    cellBottom - cuts[3]),
                                   {0.0f, 0.0f}, {0.0f, 0.0f}, texture));
    }
    // This order selects within the grid's own frames. If 5 frames exist and the grid adds 3,
    // added holds 5 6 7, and "2" yields frame 7.
    const XML::Node* order = params->GetChild(L"ORDER");
    const PlayOrder entries = order ? ReadOrder(*order, added) : std::move(added);
    playOrder.insert(playOrder.end(), entries.begin(), entries.end());
    // ReadOrder limits one list, but several "FRAMES" nodes add up here.
    if (playOrder.size() > kMaxOrderEntries)
        playOrder.resize(kMaxOrderEntries);
}

void Animation2D::WarnFramesDropped() const
{
    if (s_log.IsEnabled(LogSeverity::WARN, LogLevel::L0))
        Log(s_log, LogSeverity::WARN, LogLevel::L0).Get()
            << "Engine::Animation2D::Load" << " Animation: " << GetName() << " more than " << kMaxFrames
            << " frames, the rest dropped";
}

// Searches from the most specific place outwards: the own textures, then those of the animation
// manager, then the engine's. The first live texture wins, so an own texture hides one of the same
// name further out. The result is empty when the name is found nowhere.
std::weak_ptr<Texture2D> Animation2D::FindTexture(const std::wstring& name)
{
    TextureManagerAccess& access = TextureManagerAccess::Get();
    if (m_ownTextures) {
        if (const std::shared_ptr<TextureManager> own = m_ownTextures->manager.lock()) {
            std::weak_ptr<Texture2D> found = access.GetTexture(*own, name);
            if (!found.expired())
                return found;
        }
    }
    if (const std::shared_ptr<TextureManager> managers = m_manager->GetTextureManager(true).lock()) {
        std::weak_ptr<Texture2D> found = access.GetTexture(*managers, name);
        if (!found.expired())
            return found;
    }
    try {
        if (TextureManager* engines = MyEngine::Instance().GetTextureManager())
            return access.GetTexture(*engines, name);
    } catch (const error&) {
        // No renderer: nothing more to search.
    }
    return {};
}

std::shared_ptr<TextureManager> Animation2D::NeedOwnTextureManager()
{
    // Reused while alive, so several texture lists, and copies sharing the holder, load into the
    // same manager.
    if (m_ownTextures) {
        if (std::shared_ptr<TextureManager> own = m_ownTextures->manager.lock())
            return own;
    }
    try {
        IRenderer* renderer = MyEngine::Instance().GetRenderer();
        // Without a renderer the caller gets null and LoadTextureList skips the list.
        if (renderer == nullptr)
            return nullptr;
        std::weak_ptr<TextureManager> created = TextureManagerAccess::Get().CreateTextureManager(*renderer);
        // Locked at once, so that a failed creation leaves m_ownTextures as it was; the returned
        // pointer also keeps the manager alive while the caller loads into it.
        std::shared_ptr<TextureManager> alive = created.lock();
        if (!alive)
            return nullptr;
        // A new holder: copies that share the old, expired one keep theirs.
        m_ownTextures = std::make_shared<OwnTextureManager>();
        m_ownTextures->manager = created;
        return alive;
    } catch (const error&) {
        return nullptr;
    }
}

void Animation2D::LoadTextureList(const XML::Node& list)
{
    // No animation manager: the default animations of these textures go to the engine's.
    if (const std::shared_ptr<TextureManager> own = NeedOwnTextureManager())
        TextureManagerAccess::Get().Load(*own, list, nullptr);
}

} // namespace Engine
