/*
 * Moves, draws and links the tiles of a board. Each tile owns a chain of pose keys: the Animate
 * methods replace the keys, StepTiles advances the chain, and onBlend writes the pose that Draw
 * reads and marks the tile as moved. The last key is the final pose, and game logic works with it
 * while the tile is still travelling. Neighbour lists of raw pointers decide whether a tile is
 * free and in which order tiles are dealt. A snapshot stores the final pose and the state of a
 * tile and can animate it back.
 */
#include "mahjongg/tiles/Stein.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/engine/foundation/Randomizer.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "mahjongg/tiles/MahjonggTyp.h"
#include "mahjongg/tiles/SteinSet.h"
#include "mahjongg/tiles/TileFaces.h"

namespace Mahjongg {

namespace {

using Key = Stein::Chain::Key;

constexpr float kTwoPi = 6.2831855f;

PosRotEbene With(PosRotEbene pose, float rotation)
{
    pose.rotation = rotation;
    return pose;
}

// Distance on the board grid only; the layers do not count.
float Distance(const PosRotEbene& a, const PosRotEbene& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Removed tiles may still stand in a neighbour list; they must not block.
bool HasLiving(const Stein::List& list)
{
    return std::any_of(list.begin(), list.end(), [](const Stein* tile) { return !tile->IsRemoved(); });
}

cml::vector4f Product(const cml::vector4f& a, const cml::vector4f& b)
{
    return {a[0] * b[0], a[1] * b[1], a[2] * b[2], a[3] * b[3]};
}

// The keys of one tile of a swap or a move: wait, lift, travel turning once, set down.
// Travel rotation -360 (or +360 for the mirrored tile); the last three keys end in the scale.
std::array<Key, 6> TravelKeys(const PosRotEbene& current, const PosRotEbene& target, float finalAlpha,
                              float finalScale, float rotation, float speed, float wait, float liftTime,
                              float travelTime, float lift)
{
    // Any turn left over from an interrupted animation is dropped, so the travel starts from 0
    // degrees.
    const PosRotEbene start = With(current, 0.0f);
    PosRotEbene raised = start;
    raised.ebene += lift;
    const PosRotEbene over{target.x, target.y, current.ebene + lift, rotation, current.alpha, finalScale};
    const PosRotEbene down{target.x, target.y, target.ebene, rotation, finalAlpha, finalScale};
    // A key's duration is the time taken to reach it from the key before. The last key takes no
    // time and only replaces -360 or 360 degrees by 0, which looks the same, so that the final
    // pose carries no turn into the next animation.
    return {Key{start, 0.0f},
            Key{start, speed * wait},
            Key{raised, speed * liftTime},
            Key{over, speed * travelTime},
            Key{down, speed * liftTime},
            Key{With(down, 0.0f), 0.0f}};
}

double RolePoints(const MahjonggPropertys& options, SteinTyp::Enumeration role)
{
    // Only the three tile roles score; a place without a tile (LEER) has no points of its own.
    if (role < SteinTyp::NORMAL || role > SteinTyp::GOAL)
        return 0.0;
    return options.GetSettings().points[static_cast<std::size_t>(role)];
}

} // namespace

// The blank switch is not owned: it may be null, and otherwise has to outlive the tile.
Stein::Stein(float x, float y, std::int32_t layer, SteinTyp::Enumeration role, std::uint32_t number,
             const std::atomic<bool>* blankSwitch, std::shared_ptr<MahjonggPropertys> options)
    : m_blankSwitch(blankSwitch)
    , m_name(std::make_shared<const std::wstring>(L"STEIN_" + std::to_wstring(number)))
    , m_typName(std::make_shared<const std::wstring>())
    , m_role(role)
    , m_options(std::move(options))
{
    // Connected before the first keys and SetTime, so that every blend of this chain goes through
    // onBlend.
    m_chain.SignalBlend.connect(this, &Stein::onBlend);
    m_chain.running = true;
    const PosRotEbene start{x, y, static_cast<float>(layer), 0.0f, 1.0f, 1.0f};
    // Two equal keys without duration, with the time set past them: the tile rests at its start,
    // and GetFinalPose has a key to read.
    m_chain.AddKey(start, 0.0f, true);
    m_chain.AddKey(start, 0.0f, true);
    m_chain.SetTime(1.0f);
}

Stein::~Stein()
{
    // The chain's blend slot writes into this tile's members.
    disconnect_all();
}

// The current tile set decides by kind name, not by comparing the names here. It comes from the
// options of a, so both tiles should share the same options.
bool Stein::Matches(const Stein& a, const Stein& b)
{
    return a.m_options->GetActualSteinSet()->Matches(*a.m_typName, *b.m_typName);
}

std::shared_ptr<MahjonggTyp> Stein::GetTyp() const
{
    return m_options->GetActualSteinSet()->GetTyp(*m_typName);
}

// Puts a new string in place instead of changing the old one, because snapshots share the old one
// by pointer.
void Stein::SetTypName(const std::wstring& name)
{
    if (name != *m_typName)
        m_typName = std::make_shared<const std::wstring>(name);
}

// Where the tile will rest, even in the middle of an animation. The reference may point into the
// chain's keys, which Play clears, so take a copy before playing new keys.
const PosRotEbene& Stein::GetFinalPose() const
{
    const Chain::Keys& keys = m_chain.GetKeys();
    return keys.empty() ? m_chain.GetValue() : keys.back().value;
}

int Stein::onBlend(Chain&, const PosRotEbene& from, const PosRotEbene& to, const float& factor, PosRotEbene& out)
{
    out = PosRotEbene::Blend(from, to, factor);
    m_moved = true;
    return 0;
}

// Replaces the whole animation, and with it the final pose, at once. The keys must not come from
// this tile's own chain, since that is cleared before they are read.
void Stein::Play(std::span<const Key> keys)
{
    m_chain.ClearKeys();
    for (const Key& key : keys)
        m_chain.AddKey(key.value, key.duration, true);
    m_chain.SetTime(0.0f);
}

// A random pause that keeps tiles from starting in step. Callers multiply it by their speed, which
// is a factor on durations: a larger speed makes the animation slower.
float Stein::StartWait()
{
    return Engine::MyMath::GetTileRandomizer().RandomRange(0.1f, 0.5f);
}

// Flies the tile in from 25 grid units away in a random direction and 10 layers up, turning once,
// and then lowers it. The final pose keeps its place, so only the way there changes. With speed 1
// and a wait of 0.3 it lasts 0.3 + 2 + 0.2 = 2.5.
void Stein::AnimateDealIn(float speed, float delay)
{
    const PosRotEbene target = GetFinalPose();
    const float wait = StartWait() + delay;
    const float angle = Engine::MyMath::GetTileRandomizer().RandomRange(0.0f, kTwoPi);
    PosRotEbene start = target;
    start.x += 25.0f * std::cos(angle);
    start.y += 25.0f * std::sin(angle);
    start.ebene += 10.0f;
    start.rotation = 360.0f;
    const PosRotEbene above{target.x, target.y, target.ebene + 10.0f, 0.0f, target.alpha, 1.0f};
    const Key keys[] = {{start, 0.0f}, {start, speed * wait}, {above, speed * 2.0f}, {target, speed * 0.2f}};
    Play(keys);
}

// Only the place and layer of the target are used: opacity comes from the tile's own final pose,
// and the scale becomes 1. With speed 1, lift 10, a wait of 0.3 and a proportional distance of 10,
// the total is 0.3 + 0.2 + 2 + 0.2 = 2.7; without proportional, the travel takes 1.
float Stein::AnimateMoveTo(const PosRotEbene& target, float speed, float delay, float lift, bool proportional)
{
    const PosRotEbene current = GetPose();
    const float distance = proportional ? Distance(current, target) : 5.0f;
    const float wait = StartWait() + delay;
    const auto keys = TravelKeys(current, target, GetFinalPose().alpha, 1.0f, -360.0f, speed, wait, lift / 50.0f,
                                 distance / 5.0f, lift);
    Play(keys);
    return m_chain.GetTotal();
}

// Each tile heads for the final place of the other, so a swap may begin while either is still
// moving. The neighbour lists are not changed here.
void Stein::AnimateSwap(Stein& a, Stein& b, float speed, float delay, bool exchangeRoles, float lift,
                        bool proportional)
{
    // All four poses are copied before the first Play, which replaces the keys they are read from.
    const PosRotEbene currentA = a.GetPose();
    const PosRotEbene currentB = b.GetPose();
    const PosRotEbene finalA = a.GetFinalPose();
    const PosRotEbene finalB = b.GetFinalPose();
    const float distanceA = proportional ? Distance(currentA, finalB) : 5.0f;
    const float distanceB = proportional ? Distance(currentB, finalA) : 5.0f;
    const float waitA = StartWait() + delay;
    const float waitB = StartWait() + delay;
    const auto keysA = TravelKeys(currentA, finalB, finalA.alpha, 1.0f, -360.0f, speed, waitA, 0.2f,
                                  distanceA / 5.0f, lift);
    const auto keysB = TravelKeys(currentB, finalA, finalB.alpha, finalB.scale, 360.0f, speed, waitB, 0.2f,
                                  distanceB / 5.0f, lift);
    a.Play(keysA);
    b.Play(keysB);
    // With the roles exchanged as well, each role stays with its board place while the tiles trade
    // places. This takes effect at once, not at the end of the flight.
    if (exchangeRoles)
        std::swap(a.m_role, b.m_role);
}

// Lets a pair rise, drift sideways and fade out, and adds its points. It does not mark the tiles
// as removed. Afterwards the final pose is the faded one beside the board, so anything that needs
// the old place has to read it before.
void Stein::AnimateRemovePair(Stein& a, Stein& b, float speed, double& pointsTotal, double multiplier,
                              const MahjonggPropertys& options)
{
    // A side is open here only when its list is empty; a removed tile that is still listed closes
    // it.
    const bool aLeftOpen = a.m_neighbours[LEFT].empty();
    const bool aRightOpen = a.m_neighbours[RIGHT].empty();
    const bool bLeftOpen = b.m_neighbours[LEFT].empty();
    const bool bRightOpen = b.m_neighbours[RIGHT].empty();
    bool leftA = false;
    bool rightB = false;
    // Opposite directions are preferred, so that the two tiles do not cross other tiles: a to the
    // left and b to the right if both are open there, else the reverse.
    if (aLeftOpen && bRightOpen) {
        leftA = true;
        rightB = true;
    } else if (aRightOpen && bLeftOpen) {
        leftA = false;
        rightB = false;
    } else {
        // No opposite pair of open sides. If both tiles are open on the left only, both drift
        // left.
        leftA = aLeftOpen;
        rightB = bRightOpen;
    }
    const float waitA = StartWait();
    const float waitB = StartWait();

    // sign: -1 for a (turning back), +1 for b; awayLeft: which way it drifts.
    const auto play = [speed](Stein& tile, float wait, float sign, bool awayLeft) {
        const PosRotEbene current = With(tile.GetPose(), 0.0f);
        const PosRotEbene up{current.x, current.y, current.ebene + 10.0f, sign * 90.0f, current.alpha, 1.0f};
        const PosRotEbene off{awayLeft ? current.x - 10.0f : current.x + 10.0f,
                              current.y,
                              current.ebene + 10.0f,
                              sign * 270.0f,
                              0.0f,
                              1.0f};
        const Key keys[] = {{current, 0.0f}, {current, speed * wait}, {up, speed * 0.3f}, {off, speed * 0.5f}};
        tile.Play(keys);
    };
    play(a, waitA, -1.0f, leftA);
    play(b, waitB, 1.0f, !rightB);

    // With multiplier 2 and roles worth 10 and 50 points, the total grows by 2 * 10 + 2 * 50 =
    // 120.
    pointsTotal += multiplier * RolePoints(options, a.m_role);
    pointsTotal += multiplier * RolePoints(options, b.m_role);
}

// Swings between -5 and +5 degrees around the final pose. The outer quarters cover 5 degrees in
// 0.25 and the swings between them 10 degrees in 0.5, so the turning rate is constant. A count of
// 3 lasts 0.25 + 4 * 0.5 + 0.25 = 2.5 times speed; a count of 1 or less gives a single swing to -5
// and back.
void Stein::AnimateWiggle(std::int32_t count, float speed)
{
    const PosRotEbene pose = GetFinalPose();
    const PosRotEbene plus = With(pose, 5.0f);
    const PosRotEbene minus = With(pose, -5.0f);
    m_chain.ClearKeys();
    m_chain.AddKey(pose, 0.0f, true);
    m_chain.AddKey(minus, speed * 0.25f, true);
    for (std::int32_t i = 1; i < count; ++i) {
        m_chain.AddKey(plus, speed * 0.5f, true);
        m_chain.AddKey(minus, speed * 0.5f, true);
    }
    m_chain.AddKey(pose, speed * 0.25f, true);
    m_chain.SetTime(0.0f);
}

// Cuts a running animation short: both keys hold the final pose, so there is no travel left. The
// 0.1 is not scaled by any speed.
void Stein::AnimateSettle()
{
    const PosRotEbene pose = GetFinalPose();
    const Key keys[] = {{pose, 0.0f}, {pose, 0.1f}};
    Play(keys);
}

Engine::RECTANGLE<float> Stein::GetScreenRect(const TileView& view) const
{
    const PosRotEbene& pose = GetPose();
    const SteinSet& set = *m_options->GetActualSteinSet();
    // The face maker needs a list to write to; only its placement is used, so nothing is added.
    std::vector<SteinFace> unused;
    const TileFaces faces(*m_options, set, view, pose, unused);
    const Engine::SpritePlacement placement = faces.Placement(pose.ebene);
    return {placement.position[0], placement.position[1], placement.position[0] + placement.size[0],
            placement.position[1] + placement.size[1]};
}

// Sets the place and scale from a screen rectangle, keeping layer, turn and opacity. The scale
// follows from the width alone; the bottom edge is not used. On false the tile is unchanged.
bool Stein::SetPoseFromScreen(const Engine::RECTANGLE<float>& rect, const TileView& view)
{
    const SteinSet& set = *m_options->GetActualSteinSet();
    PosRotEbene pose = GetPose();
    const MahjonggPropertys::Settings& settings = m_options->GetSettings();
    // The perspective factor of the layer: with scaleMultEbene 0.02, layer 5 is drawn 1.1 times as
    // large.
    const float f = settings.usePerspective ? 1.0f + settings.scaleMultEbene * pose.ebene : 1.0f;
    const cml::vector2f& step = set.GetShiftInEbene();
    const cml::vector2f& size = set.GetSize();
    // Each of these divides below: a degenerate view or tile set leaves the pose alone.
    if (view.scale[0] == 0.0f || view.scale[1] == 0.0f || step[0] == 0.0f || step[1] == 0.0f || size[0] == 0.0f ||
        !(f > 0.0f))
        return false;
    // The relations of TileFaces::Placement solved for x, y and the scale.
    const auto solve = [&](int axis) {
        // Without perspective f is 1 and the pivot cancels out. With offset 100, view scale 2,
        // step 40, no depth offset and a screen position of 260, the result is (260 - 100) / (40 *
        // 2) = 2.
        const float zf = view.scale[axis] * f;
        const float screen = axis == 0 ? rect.L : rect.T;
        return (screen - view.pivot[axis] + (view.pivot[axis] - view.offset[axis]) * f -
                view.depthOffset[axis] * pose.ebene * zf) /
               (step[axis] * zf);
    };
    const float x = solve(0);
    const float y = solve(1);
    const float scale = (rect.R - rect.L) / (size[0] * view.scale[0] * f);
    // Finite divisors can still give an overflow, and the rectangle itself may hold values that
    // are not finite.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(scale))
        return false;
    pose.x = x;
    pose.y = y;
    pose.scale = scale;
    // A resting chain as in the constructor. The moved flag is set by hand so that StepTiles
    // reports the change.
    m_chain.ClearKeys();
    m_chain.AddKey(pose, 0.0f, true);
    m_chain.AddKey(pose, 1.0f, true);
    m_chain.SetTime(1.0f);
    m_moved = true;
    return true;
}

// Counts the tiles reached by going to one side or up, any number of times, including this one. A
// tile with one right neighbour that carries one tile gives 3. Removed tiles count too.
std::size_t Stein::CountReachable(Neighbours side) const
{
    std::unordered_set<const Stein*> seen{this};
    std::vector<const Stein*> open{this};
    while (!open.empty()) {
        const Stein* tile = open.back();
        open.pop_back();
        for (Neighbours list : {side, FINAL_TOP}) {
            for (const Stein* next : tile->m_neighbours[list]) {
                // Marked when found, not when visited, so a tile reached by two ways is counted
                // once and a cycle ends.
                if (seen.insert(next).second)
                    open.push_back(next);
            }
        }
    }
    return seen.size();
}

// The smaller of the two sides counts. The random part of at most 0.5 mixes tiles of equal reach
// without overtaking the next count: 3 gives 3.0 to 3.5, and 4 starts at 4.0.
void Stein::ComputeDealPriority()
{
    const std::size_t reach = std::min(CountReachable(FINAL_RIGHT), CountReachable(FINAL_LEFT));
    m_dealPriority = static_cast<float>(reach) + Engine::MyMath::GetTileRandomizer().RandomRange(0.0f, 0.5f);
}

// Gives every listed tile the priority of ComputeDealPriority, but walks index lists built once
// instead of hashing pointers again for each tile.
void Stein::ComputeDealPriorities(std::span<Stein* const> tiles)
{
    // Index of every tile, then the two neighbour graphs (right or top, left or top) as
    // index lists; a neighbour outside the list gets an index of its own.
    std::unordered_map<const Stein*, std::uint32_t> index;
    index.reserve(tiles.size() * 2);
    std::vector<const Stein*> nodes;
    nodes.reserve(tiles.size());
    const auto indexOf = [&](const Stein* tile) {
        // The index is the position the tile is about to take in nodes, so the map and the vector
        // have to grow together.
        const auto [entry, added] = index.try_emplace(tile, static_cast<std::uint32_t>(nodes.size()));
        if (added)
            nodes.push_back(tile);
        return entry->second;
    };
    for (const Stein* tile : tiles)
        indexOf(tile);
    std::array<std::vector<std::vector<std::uint32_t>>, 2> edges;
    // The size is read again on each pass because indexOf may append neighbours from outside the
    // list; they need edges too, or a walk would end at them.
    for (std::size_t node = 0; node < nodes.size(); ++node) {
        for (std::size_t side = 0; side < 2; ++side) {
            std::vector<std::uint32_t> next;
            for (const Neighbours list : {side == 0 ? FINAL_RIGHT : FINAL_LEFT, FINAL_TOP}) {
                for (const Stein* neighbour : nodes[node]->m_neighbours[list])
                    next.push_back(indexOf(neighbour));
            }
            edges[side].push_back(std::move(next));
        }
    }

    // Created only now that nodes has its final size. The stamps start at 0 and the first walk
    // uses mark 1, so nothing counts as visited beforehand.
    std::vector<std::uint32_t> stamp(nodes.size(), 0);
    std::uint32_t mark = 0;
    std::vector<std::uint32_t> open;
    const auto reach = [&](std::uint32_t start, const std::vector<std::vector<std::uint32_t>>& graph) {
        // A new mark makes all older stamps stale, which saves clearing the vector before each
        // walk.
        ++mark;
        std::size_t count = 1;
        stamp[start] = mark;
        open.assign(1, start);
        while (!open.empty()) {
            const std::uint32_t node = open.back();
            open.pop_back();
            for (const std::uint32_t next : graph[node]) {
                if (stamp[next] != mark) {
                    stamp[next] = mark;
                    ++count;
                    open.push_back(next);
                }
            }
        }
        return count;
    };
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const std::uint32_t node = index.find(tiles[i])->second;
        const std::size_t count = std::min(reach(node, edges[0]), reach(node, edges[1]));
        tiles[i]->m_dealPriority =
            static_cast<float>(count) + Engine::MyMath::GetTileRandomizer().RandomRange(0.0f, 0.5f);
    }
}

// Free means no living tile on top and at least one side without a living one. By final pose, the
// FINAL_ lists are asked instead.
bool Stein::IsFree(bool byFinalPose) const
{
    // The sums below rely on LEFT being 0 and on the FINAL_ lists standing in the same order as
    // the others.
    const std::size_t base = byFinalPose ? FINAL_LEFT : LEFT;
    if (HasLiving(m_neighbours[base + TOP]))
        return false;
    return !HasLiving(m_neighbours[base + LEFT]) || !HasLiving(m_neighbours[base + RIGHT]);
}

// Clears only this tile's lists; the lists of its neighbours still point to it.
void Stein::ClearNeighbours()
{
    for (List& list : m_neighbours)
        list.clear();
}

void Stein::Draw(const TileView& view, const cml::vector4f& windowColor, std::vector<SteinFace>& faces,
                 const SteinDrawer* drawer)
{
    const PosRotEbene& pose = GetPose();
    if (pose.alpha == 0.0f)
        return;
    const std::shared_ptr<SteinSet> set = m_options->GetActualSteinSet();
    // A reversed tile is never drawn blank. A blank one needs no kind, while any other tile
    // without a known kind is not drawn at all.
    const bool blank = m_blankSwitch != nullptr && m_blankSwitch->load(std::memory_order_relaxed) && !m_reversed;
    std::shared_ptr<MahjonggTyp> kind;
    if (!blank) {
        kind = set->GetTyp(*m_typName);
        if (!kind)
            return;
    }

    TileFaces maker(*m_options, *set, view, pose, faces);
    SteinFace& prototype = maker.Prototype();
    prototype.belongsToTile = true;
    prototype.tile = this;
    prototype.free = IsFree(false);
    prototype.freeAtTarget = IsFree(true);
    prototype.secondaryOrder = maker.SecondaryOrder();
    prototype.drawer = drawer;

    cml::vector4f normal = windowColor;
    normal[3] *= pose.alpha;
    // Only a tile that stays blocked takes the tint: one free by its final pose looks free.
    cml::vector4f alternative =
        prototype.freeAtTarget ? normal : Product(normal, m_options->GetSettings().notMoveableColor);
    // A tile that fades gets a fully transparent shadow as soon as its opacity is below 0.99.
    const cml::vector4f shadow = pose.alpha < 0.99f ? cml::vector4f(0.0f, 0.0f, 0.0f, 0.0f) : normal;

    const float e = pose.ebene;
    // Keeps slices strictly inside the body. In layer 0 the shadow lies at 0.0001, the slices from
    // 0.005 to 0.995, and the face at 1.
    const auto clampFraction = [](float s) { return std::clamp(s, 0.005f, 0.995f); };
    const auto overlays = [&](float v) {
        maker.Add(set->GetOverlay(SteinSet::Overlay::TIP), SteinFace::TIP, v, normal, normal);
        maker.Add(set->GetOverlay(SteinSet::Overlay::HOVER), SteinFace::HOVER, v, normal, normal);
        maker.Add(set->GetOverlay(SteinSet::Overlay::MARK), SteinFace::MARK, v, normal, normal);
    };

    maker.Add(set->GetOverlay(SteinSet::Overlay::SHADOW), SteinFace::SHADOW, e + 0.0001f, shadow, shadow);

    // A blank tile takes the NORMAL role, so that its body does not give away a bonus or goal.
    const std::int32_t role = blank ? SteinTyp::NORMAL : m_role;
    const bool reversed = !blank && m_reversed;
    if (maker.SlicesOn()) {
        const SteinSet::DepthList& list = set->GetDepthTextures(role, reversed);
        const std::uint32_t n = maker.SliceCount();
        const auto count = static_cast<std::uint32_t>(list.size()) + n;
        // Both colours keep the spread value for the faces after the slices; the shadow colour was
        // taken before.
        normal = SpreadAlpha(normal, count);
        alternative = SpreadAlpha(alternative, count);
        // With n = 4 the slices lie at 0.005, 0.25, 0.5 and 0.75. Reversed, the same textures lie
        // at 0.995, 0.75, 0.5 and 0.25, which turns the body upside down. With n = 0 the loop, and
        // so the division, is skipped.
        for (std::uint32_t i = 0; i < n; ++i) {
            const float s = clampFraction(static_cast<float>(i) / static_cast<float>(n));
            const float fraction =
                reversed ? clampFraction(static_cast<float>(n - i) / static_cast<float>(n)) : s;
            maker.Add(set->GetDepthTexture(role, reversed, s), SteinFace::SLICE, e + fraction, normal, alternative);
        }
        for (const SteinSet::DepthTexture& slice : list) {
            // Reversed, a slice from 0.2 to 0.4 starts at 1 - 0.4 = 0.6.
            const float fraction = clampFraction(reversed ? 1.0f - slice.to : slice.from);
            maker.Add(slice.texture, SteinFace::SLICE, e + fraction, normal, alternative);
        }
    }

    if (blank) {
        maker.Add(set->GetOverlay(SteinSet::Overlay::NEUTRAL), SteinFace::PLAIN, e + 1.0f, normal, alternative);
        overlays(e + 1.0f);
        return;
    }
    const std::weak_ptr<Engine::Texture2D> precap = kind->GetPrecapTexture(role);
    const bool hasPrecap = !precap.expired();
    // A reversed tile has its precap just above the face instead of just below it, and gets no
    // tip, hover or mark overlay.
    if (reversed) {
        maker.Add(kind->GetTexture(role), SteinFace::PLAIN, e + 1.0f, normal, alternative);
        if (hasPrecap)
            maker.Add(precap, SteinFace::PLAIN, e + 1.0f + 0.001f, normal, alternative);
        return;
    }
    if (hasPrecap)
        maker.Add(precap, SteinFace::PLAIN, e + 1.0f - 0.001f, normal, alternative);
    maker.Add(kind->GetTexture(role), SteinFace::PLAIN, e + 1.0f, normal, alternative);
    overlays(e + 1.0f);
}

std::shared_ptr<Misc::Snapshot> Stein::CreateSnapshot()
{
    return std::make_shared<SteinSnapshot>(*this);
}

// Stores the final pose, not the momentary one, so a snapshot taken during a flight leads to the
// landing place. The tile is held by raw pointer and has to outlive the snapshot. Neighbour lists
// are not stored.
Stein::SteinSnapshot::SteinSnapshot(Stein& tile)
    : m_tile(&tile)
    , m_name(tile.m_name)
    , m_typName(tile.m_typName)
    , m_role(tile.m_role)
    , m_finalPose(tile.GetFinalPose())
    , m_removed(tile.m_removed)
    , m_hovered(tile.m_hovered)
    , m_selected(tile.m_selected)
    , m_hinted(tile.m_hinted)
    , m_drawingState(tile.m_drawingState)
{
}

void Stein::SteinSnapshot::Restore()
{
    Stein& tile = *m_tile;
    tile.m_name = m_name;
    tile.m_typName = m_typName;
    tile.m_role = m_role;
    const PosRotEbene present = tile.GetFinalPose();
    // The way back starts at the present final pose, not at the pose on screen: a faded tile
    // returns from where it drifted to. If the final poses are equal, a running animation simply
    // goes on.
    if (!(present == m_finalPose)) {
        const Key keys[] = {{present, 0.0f}, {m_finalPose, 0.5f}};
        tile.Play(keys);
        tile.m_moved = true;
    }
    tile.m_removed = m_removed;
    tile.m_hovered = m_hovered;
    tile.m_selected = m_selected;
    tile.m_hinted = m_hinted;
    tile.m_drawingState = m_drawingState;
}

bool StepTiles(std::span<const std::shared_ptr<Stein>> tiles, float frameTime)
{
    bool moved = false;
    for (const std::shared_ptr<Stein>& tile : tiles) {
        Stein::Chain& chain = tile->GetChain();
        if (chain.running)
            chain.Advance(chain.speed * frameTime);
        // TakeMoved stands first so that it is called for each tile; after the ||, it would be
        // skipped once one tile had moved.
        moved = tile->TakeMoved() || moved;
    }
    return moved;
}

} // namespace Mahjongg
