/*
 * Carries out the play rules that the level kinds share: points and combos, the clock, the hint
 * blink, shuffles, undo state and the end of a game. A kind's move search fills m_moves and sets
 * m_state, and the shuffle, hint and move steps here act on those two. Update drives a running
 * level: it reports a held back end, works out the blink and then calls the kind's UpdateTime.
 * Help asked for by the player is checked against the points first, then carried out, then
 * charged. Snapshots copy the play state, and restoring one takes the lower of the saved and the
 * current points.
 */
#include "mahjongg/level/BaseLevel.h"

#include <algorithm>
#include <cmath>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/Randomizer.h"
#include "engine/engine/gui/AnimGoalRequest.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "mahjongg/level/CameraGUISlot.h"
#include "mahjongg/level/LevelRandom.h"
#include "mahjongg/level/SteinDrawer.h"
#include "mahjongg/tiles/LevelDescription.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "mahjongg/tiles/MixMode.h"
#include "mahjongg/tiles/Stein.h"
#include "mahjongg/tiles/SteinSet.h"
#include "misc/BaseStatistik.h"
#include "platform/kernel/ProgramStates.h"

namespace Mahjongg {
namespace {

// Moves a tile flag from the tile that holds it to another; either may be none.
void MoveFlag(Stein*& holder, Stein* tile, void (Stein::*set)(bool))
{
    // The old holder is cleared before the new one is set. When both are the same tile the flag
    // therefore ends up set; the other order would leave it cleared.
    if (holder != nullptr)
        (holder->*set)(false);
    holder = tile;
    if (tile != nullptr)
        (tile->*set)(true);
}

PosRotEbene Raised(PosRotEbene pose, float layers)
{
    pose.ebene += layers;
    return pose;
}

// The names the level reports every step, made once.
const std::wstring kPlayedTime = L"PLAYED_TIME";
const std::wstring kPoints = L"POINTS";

// Whether setting the value would change nothing: the statistics hold it already and no
// statistics on the way up turns the setting into another rule. The level sets its points every
// step; unchanged, the setting would hand a difference of 0 up the whole chain.
bool HoldsAlready(const Misc::BaseStatistik& statistics, const std::wstring& name, double value)
{
    if (!statistics.HasValue(name) || statistics.GetValue(name) != value)
        return false;
    // The walk begins at the statistics themselves, so a rule of their own for this name also
    // prevents the shortcut, not just one of a parent.
    for (const Misc::BaseStatistik* at = &statistics; at != nullptr; at = at->GetParent()) {
        if (at->GetOverrides().contains(name))
            return false;
    }
    return true;
}

} // namespace

// Members are initialised in their declared order. m_points comes before m_options and reads the
// parameter while it still holds the options; m_startWait comes later and has to read m_options,
// because the parameter has been moved from by then. The options must not be null. The description
// is kept by reference and has to outlive the level.
BaseLevel::BaseLevel(LevelDescription& description, std::shared_ptr<Engine::GUIWindow> boardWindow,
                     std::shared_ptr<Engine::GUIWindow> levelWindow, std::shared_ptr<MahjonggPropertys> options,
                     Engine::IRenderer* renderer)
    : m_points(options->GetSettings().points[PointsEvent::AT_START])
    , m_renderer(renderer != nullptr ? renderer : Engine::MyEngine::Instance().GetRenderer())
    , m_options(std::move(options))
    , m_description(description)
    , m_blinkPeriod(kBlinkOnTime + kBlinkOffTime)
    , m_boardWindow(std::move(boardWindow))
    , m_levelWindow(std::move(levelWindow))
    , m_startWait(m_options->GetSettings().startWaitPause)
{
    m_description.comboLength = 0;
}

BaseLevel::~BaseLevel() = default;

void BaseLevel::ChangeStatistic(const std::wstring& name, double value, std::int32_t changeType) const
{
    if (m_description.statistics)
        m_description.statistics->ChangeValue(name, value,
                                              static_cast<Misc::StatistikChangeType::Enumeration>(changeType), true);
}

bool BaseLevel::NeedsPointsFor(PointsEvent::Enumeration event) const
{
    const MahjonggPropertys::Settings& settings = m_options->GetSettings();
    // Compares m_points alone. The time penalty is left out, so the points shown to the player can
    // be lower than the amount tested here.
    return settings.mixTippUndoNeedPoints && m_points < settings.points[event];
}

bool BaseLevel::AutoMixFollows() const
{
    const Engine::TriState::Enumeration force = m_options->GetSettings().forceAutoMix;
    // The option decides when it is set either way; the level's own autoMix counts when the option
    // is T_NONE.
    return force == Engine::TriState::T_TRUE || (force == Engine::TriState::T_NONE && m_description.autoMix);
}

void BaseLevel::SetGoalAtOnce(const std::shared_ptr<Engine::GUIWindow>& window, const wchar_t* goal)
{
    if (!window)
        return;
    Engine::AnimGoalRequest request(goal, 0.0f, 0.0f, Engine::DelayDelType::DEL_ALL, false);
    window->BlendToAnimGoal(request);
}

void BaseLevel::SelectStein(Stein* tile)
{
    MoveFlag(m_selected, tile, &Stein::SetSelected);
}

void BaseLevel::HoverStein(Stein* tile)
{
    MoveFlag(m_hovered, tile, &Stein::SetHovered);
}

void BaseLevel::ContinueCombo(std::uint32_t& count)
{
    std::uint32_t& length = m_description.comboLength;
    if (length == 0)
        ChangeStatistic(L"COMBOS_STARTED", 1.0, Misc::StatistikChangeType::INCREMENT);
    const float old = m_comboMultiplier;
    length += count;

    const MahjonggPropertys::Settings& settings = m_options->GetSettings();
    const std::uint32_t start = settings.comboStartAt;
    // An end below the start would clamp with its bounds reversed and wrap the unsigned
    // difference: such an end counts as the start.
    const std::uint32_t end = std::max(settings.comboEndAt, start);
    float factor = 0.0f;
    // Without a span the division below would be by zero, so the multiplier steps instead: 1 below
    // the end, the maximum from the end on.
    if (end == start) {
        factor = length < end ? 0.0f : 1.0f;
    } else {
        // Clamping before the subtraction keeps the unsigned result from wrapping for a combo
        // shorter than the start, and holds a longer one at the maximum.
        const std::uint32_t reached = std::clamp(length, start, end) - start;
        factor = std::clamp(static_cast<float>(reached) / static_cast<float>(end - start), 0.0f, 1.0f);
    }
    m_comboMultiplier = (settings.maxComboMultiplier - 1.0f) * factor + 1.0f;

    // Listeners get the multiplier when it differs from the old one, but the length after every
    // call.
    if (m_comboMultiplier != old)
        ComboMultiplierChanged.emit(m_comboMultiplier, length);
    ChangeStatistic(L"MAX_COMBO_LENGTH", static_cast<double>(length), Misc::StatistikChangeType::MAXIMIZE);
    ComboLengthChanged.emit(length);
}

// Has to run after the snapshot was restored, since it announces the restored m_moves. The points
// of the step are added to what Restore left, so a negative UNDO value stays charged: a later
// Restore takes the lower amount.
void BaseLevel::AnnounceSnapshotStep()
{
    BreakCombo();
    MovesLeftChanged.emit(static_cast<int>(m_moves.size()));
    NoMovesLeft.emit(m_moves.empty());
    ChangeStatistic(L"UNDOS", 1.0, Misc::StatistikChangeType::INCREMENT);
    m_points += m_options->GetSettings().points[PointsEvent::UNDO];
    MoveDone.emit();
}

// A level without a camera counts as at rest, so the LEVEL report in CountPlayingTime does not
// wait for a view that does not exist.
bool BaseLevel::IsViewAtRest()
{
    const std::shared_ptr<CameraGUISlot> camera = GetCamera();
    return !camera || !camera->IsGliding();
}

void BaseLevel::CountPlayingTime(double elapsed, bool penalty)
{
    if (IsFinished())
        return;
    const auto dt = static_cast<float>(elapsed);
    // The step in which the wait runs out is used up whole: with 0.01 left and a step of 0.016 the
    // wait becomes -0.006 and the clock starts with the next step. Until then the points statistic
    // is not written either.
    if (m_startWait > 0.0f) {
        m_startWait -= dt;
        return;
    }
    if (!m_restReported) {
        // The tiles are dealt and at rest, and the view has ended its glide onto the board: an
        // input script may play (WAIT LEVEL) and find the tiles where they stay.
        if (IsViewAtRest()) {
            m_restReported = true;
            Platform::ProgramStates::Raise("LEVEL");
        }
    }
    const MahjonggPropertys::Settings& settings = m_options->GetSettings();
    // As with the start wait, the step that ends the mix adds no playing time. The initial -1 lets
    // the clock run before any shuffle.
    if (m_mixTimeLeft > 0.0f) {
        m_mixTimeLeft -= dt;
    } else {
        ChangeStatistic(kPlayedTime, elapsed, Misc::StatistikChangeType::INCREMENT);
        // The penalty is a negative amount bounded at -m_points, so it can eat the points but not
        // more. With 100 points, DOWN_MULT 2 and a step of 0.5 it goes from 0 to -1, and it stops
        // at -100. When m_points falls later, the bound moves up with it at the next counted step.
        if (penalty)
            m_timePenalty = std::max(m_timePenalty - settings.points[PointsEvent::DOWN_MULT] * elapsed, -m_points);
    }
    // The bound on the penalty does not make this limit redundant: m_points can drop, through paid
    // help for instance, in a step that does not recompute the penalty.
    const double points = std::max(0.0, m_points + m_timePenalty);
    if (m_description.statistics && HoldsAlready(*m_description.statistics, kPoints, points))
        return;
    ChangeStatistic(kPoints, points, Misc::StatistikChangeType::SET_INC_PARENT);
}

// Every call adds the end's points and counts a game again, so it belongs behind a ConcludeAs that
// returned true, which happens once per running game. CountPlayingTime writes nothing after the
// end, so the value set here is not overwritten by the clock.
double BaseLevel::ScoreEnd(bool won)
{
    m_points += m_options->GetSettings().points[won ? PointsEvent::AT_WIN : PointsEvent::AT_LOSE];
    const double shown = std::max(0.0, m_points + m_timePenalty);
    ChangeStatistic(L"POINTS", shown, Misc::StatistikChangeType::SET_INC_PARENT);
    ChangeStatistic(L"GAMES_ENDED", 1.0, Misc::StatistikChangeType::INCREMENT);
    ChangeStatistic(won ? L"WIN" : L"LOSE", 1.0, Misc::StatistikChangeType::INCREMENT);
    return shown;
}

// The total must not be smaller than the removed list: the difference is unsigned and would wrap
// to a huge number.
std::wstring BaseLevel::DebugTextOf(std::size_t total) const
{
    const std::size_t removed = m_removed.size();
    return L"Steine ges: " + std::to_wstring(total) + L"\n" + L"Steine weg: " + std::to_wstring(removed) + L"\n" +
           L"Steine da: " + std::to_wstring(total - removed) + L"\n" + L"Züge möglich: " +
           std::to_wstring(m_moves.size()) + L"\n" + L"State: " + LevelState::ToString(m_state) + L"\n";
}

// ComboBroken goes out before the reset, so listeners that read the level or the description still
// find the values of the combo that ended. The fall of the multiplier to 1 is not announced
// through ComboMultiplierChanged. Without a running combo nothing is counted or emitted.
void BaseLevel::BreakCombo()
{
    std::uint32_t& length = m_description.comboLength;
    if (length != 0) {
        ChangeStatistic(L"COMBOS_BROKEN", 1.0, Misc::StatistikChangeType::INCREMENT);
        ComboBroken.emit(m_comboMultiplier, length);
    }
    length = 0;
    m_comboMultiplier = 1.0f;
}

// Sets the removed flag of the tiles but adds nothing to m_removed and does not search for moves.
// The kind has to do both before CompleteMove, which goes by the state.
void BaseLevel::RemovePair(Stein* a, Stein* b)
{
    if (a == nullptr || b == nullptr)
        return;
    ChangeStatistic(L"PAIRS_REMOVED", 1.0, Misc::StatistikChangeType::INCREMENT);
    // Counts per tile, so a pair of one role adds 2 to that role's statistic while PAIRS_REMOVED
    // grows by 1.
    for (const Stein* tile : {a, b})
        ChangeStatistic(SteinTyp::ToString(tile->GetRole()) + L"_STONES_REMOVED", 1.0,
                        Misc::StatistikChangeType::INCREMENT);
    a->SetRemoved(true);
    b->SetRemoved(true);
    // The multiplier is passed as it stands now, so whether ContinueCombo ran before decides which
    // one this pair is given.
    Stein::AnimateRemovePair(*a, *b, 0.5f, m_points, m_comboMultiplier, *m_options);
    PairRemoved.emit(a, b);
}

void BaseLevel::Update(double& elapsed)
{
    // The report is copied and cleared before the signal, so a listener that causes another Update
    // does not get the same end twice.
    if (m_heldEnd) {
        const EndReport end = *m_heldEnd;
        m_heldEnd.reset();
        LevelEnded.emit(end.points, end.won, end.tilesLeft);
    }
    m_hintTimer -= static_cast<float>(elapsed);
    const float shownBlink = m_blinkValue.load(std::memory_order_relaxed);
    float blink = shownBlink;
    if (m_hintTimer > 0.0f) {
        // The timer counts down, so each period is passed from its end to its start: off for 0.1 s
        // first, then on for 0.66 s while a falls from 1 to 0. At r = 0.594, a is 0.9 and the
        // blink has risen to about 0.3; at r = 0.066, a is 0.1 and it has fallen back to about
        // 0.3. Between 0.33 and 0.66 neither branch applies and the value of the last step is
        // held.
        const float r = std::fmod(m_hintTimer, m_blinkPeriod);
        if (r < m_blinkOnTime) {
            const float a = r / m_blinkOnTime;
            if (a < 0.33f)
                blink = a / 0.33f;
            else if (a > 0.66f)
                blink = (1.0f - a) / 0.33f;
        } else {
            blink = 0.0f;
        }
    } else {
        blink = 0.0f;
    }
    // Relaxed order is enough because the value stands alone: no other data is handed to the
    // render path through it.
    m_blinkValue.store(blink, std::memory_order_relaxed);

    // Only a blink that shows differently is a change: the tiles, the camera and the view ask
    // for their own frames while they move, so a board at rest draws none.
    if (blink != shownBlink && m_boardWindow) {
        if (Engine::GUISystem* system = m_boardWindow->GetGUISystem())
            system->SetGUIChanged(true);
    }
    UpdateTime(elapsed);
}

// MIX_NEEDED counts as running, so a stuck board can still be shuffled or undone. Any state added
// to the enumeration would count as finished until it is named here.
bool BaseLevel::IsFinished()
{
    return m_state != LevelState::PLAYING && m_state != LevelState::MIX_NEEDED;
}

int BaseLevel::GetMoveCount()
{
    return static_cast<int>(m_moves.size());
}

std::shared_ptr<CameraGUISlot> BaseLevel::GetCamera(const cml::vector2f& position)
{
    if (!m_boardWindow)
        return nullptr;
    using Point = Engine::QUAD<float>::Point;
    if (!m_boardWindow->GetQuad().Contains(Point(position[0], position[1])))
        return nullptr;
    return GetCamera();
}

void BaseLevel::SetBoardHidden(bool hidden)
{
    // The exchange returns the former value, so a repeated call lays nothing out again. The flag
    // is already changed when SteinSetChanged goes out, and listeners see the new one.
    if (m_tileRenderFlag.exchange(hidden, std::memory_order_relaxed) == hidden)
        return;
    if (m_options->HasActualSteinSet())
        m_options->SteinSetChanged.emit(*m_options->GetActualSteinSet());
}

// Hands the existing places out anew. The places are lined up by deal priority and the tiles in
// random order; a tile takes the next place and its first matching partner the one after, so pairs
// land on places that are neighbours in that priority. The caller's list is reordered on the way.
float BaseLevel::ShufflePositions(TileList& tiles, float& start, float& timeScale, bool& randomOnly)
{
    // An empty list has no step to divide into.
    if (tiles.empty())
        return start;
    if (randomOnly)
        std::shuffle(tiles.begin(), tiles.end(), ShuffleRandom());
    else
        std::stable_sort(tiles.begin(), tiles.end(), &Stein::CompareDealPriority);

    std::vector<PosRotEbene> places;
    places.reserve(tiles.size());
    // All places are collected before the first tile is sent, so each one is dealt exactly once
    // even though the tiles get new targets meanwhile.
    for (const Stein* tile : tiles)
        places.push_back(tile->GetFinalPose());
    TileList order = tiles;
    std::shuffle(order.begin(), order.end(), ShuffleRandom());

    const MahjonggPropertys::Settings& settings = m_options->GetSettings();
    float time = start;
    float result = start;
    // Spreads the departures over maxMixTime. With 4 tiles and 2 s the step is 0.5: two pairs
    // leave at 0 and 1.0 after the start, because partners leave together and a pair uses two
    // steps. In random order the tiles leave at 0, 0.5, 1.0 and 1.5.
    const float step = settings.maxMixTime / static_cast<float>(tiles.size());
    const float speed = settings.mixSpeed * timeScale;
    std::size_t nextPlace = 0;
    std::size_t next = 0;
    const auto send = [&](Stein& tile) {
        // Each tile is sent once, either as the moved one or as its partner, so nextPlace cannot
        // run past the places.
        const float arrival =
            tile.AnimateMoveTo(places[nextPlace++], speed, time, settings.mixEbene, settings.constantMixSpeed);
        result = std::max(result, arrival);
    };
    while (next < order.size()) {
        Stein* moved = order[next++];
        send(*moved);
        if (!randomOnly) {
            for (std::size_t i = next; i < order.size(); ++i) {
                if (Stein::Matches(*moved, *order[i])) {
                    Stein* partner = order[i];
                    // The partner lies at or behind next, so taking it out leaves next valid, and
                    // the outer loop will not send it a second time. A tile without a partner just
                    // takes a single place.
                    order.erase(order.begin() + static_cast<std::ptrdiff_t>(i));
                    send(*partner);
                    time += step;
                    break;
                }
            }
        }
        time += step;
    }
    return result;
}

// Replaces the paths with ones that lift the tiles layer by layer and set them down layer by
// layer. All key times carry the factor d, so a time scale of 0 gives paths without duration. It
// needs the final poses the shuffle assigned and therefore runs after it.
float BaseLevel::AlternateMixPaths(TileList& tiles, float& wait, float& timeScale)
{
    const MahjonggPropertys::Settings& settings = m_options->GetSettings();
    float highest = 0.0f;
    for (const Stein* tile : tiles)
        highest = std::max(highest, tile->GetFinalPose().ebene);
    const float d = settings.mixSpeed * timeScale;
    const float lift = settings.mixEbene;
    float result = wait;
    for (Stein* tile : tiles) {
        const PosRotEbene current = tile->GetPose();
        const PosRotEbene target = tile->GetFinalPose();
        PosRotEbene over = Raised(target, lift);
        // The tile keeps its present rotation while it waits above its target and takes the
        // target's rotation with the next raised key.
        over.rotation = current.rotation;
        Stein::Chain& chain = tile->GetChain();
        chain.ClearKeys();
        chain.AddKey(current, 0.0f, true);
        // Upper layers leave first. With the highest layer 3, a wait of 0.1 and d = 1, a tile on
        // layer 3 starts at once and one on layer 1 after 0.2, when those above it have begun to
        // rise.
        chain.AddKey(current, (highest - current.ebene) * wait * d, true);
        chain.AddKey(Raised(current, lift), lift / 50.0f * d, true);
        chain.AddKey(over, 0.0f, true);
        // The part for the current layer evens out the earlier wait: from layer 1 of 3 it is 0.2 +
        // 0.1, from layer 3 it is 0 + 0.3. The descent thus depends on the target layer alone, and
        // lower layers are set down before those that lie on them.
        chain.AddKey(over, (wait * current.ebene + lift / 50.0f + wait * target.ebene) * d, true);
        chain.AddKey(Raised(target, lift), 0.0f, true);
        chain.AddKey(target, lift / 50.0f * d, true);
        chain.SetTime(0.0f);
        result = std::max(result, chain.GetTotal());
    }
    return result;
}

namespace {

// Attempts of the ONLY_NORMAL and GOAL_NORMAL_SEPARATE shuffles, and the repetition of the
// shuffle of all tiles from which it gives up pairing.
constexpr int kModeAttempts = 7;
constexpr int kRandomOnlyFrom = 6;

} // namespace

BaseLevel::ShuffleOutcome BaseLevel::ShuffleByMode(const TileList& remaining, float& timeScale,
                                                   const std::function<void()>& checkMoves,
                                                   const std::function<bool()>& anyPair, float& duration)
{
    const auto untilMove = [&](TileList& tiles, int attempts, int randomFrom) {
        // The first shuffle does not ask for the state, so a player's Mix also deals a board anew
        // that still has moves. checkMoves has to follow each shuffle, because m_state otherwise
        // describes the former arrangement. Any state other than MIX_NEEDED stops the attempts,
        // and duration is that of the last one.
        for (int attempt = 0; attempt < attempts; ++attempt) {
            float start = 0.0f;
            bool randomOnly = attempt >= randomFrom;
            duration = ShufflePositions(tiles, start, timeScale, randomOnly);
            checkMoves();
            if (m_state != LevelState::MIX_NEEDED)
                return true;
        }
        return false;
    };

    const MixMode::Enumeration mode = m_options->GetSettings().mixMode;
    if (mode == MixMode::ONLY_NORMAL) {
        TileList normal;
        for (Stein* tile : remaining) {
            if (tile->GetRole() != SteinTyp::GOAL)
                normal.push_back(tile);
        }
        // Of an odd number the last tile is left out and keeps its place.
        if (normal.size() % 2 != 0)
            normal.pop_back();
        // Nothing the mode may move: the board stays as it is, and a board without a move is
        // reported like any other the shuffle could not help.
        if (normal.empty())
            return m_state == LevelState::MIX_NEEDED ? ShuffleOutcome::GAVE_UP : ShuffleOutcome::FOUND;
        // With the random limit equal to the number of attempts, none of these shuffles gives up
        // pairing.
        if (untilMove(normal, kModeAttempts, kModeAttempts))
            return ShuffleOutcome::FOUND;
    }
    // ONLY_NORMAL also gets here when its own attempts found no move, and from then on goal tiles
    // move too.
    if (mode == MixMode::ONLY_NORMAL || mode == MixMode::GOAL_NORMAL_SEPARATE) {
        TileList goals;
        TileList others;
        for (Stein* tile : remaining)
            (tile->GetRole() == SteinTyp::GOAL ? goals : others).push_back(tile);
        for (int attempt = 0; attempt < kModeAttempts; ++attempt) {
            float start = 0.0f;
            // Passed as randomOnly, so false means that partners are still dealt side by side.
            bool pairing = false;
            float arrival = ShufflePositions(others, start, timeScale, pairing);
            // The goals start when the last of the others has arrived. Without any others that is
            // 0, since an empty list returns its start.
            duration = ShufflePositions(goals, arrival, timeScale, pairing);
            checkMoves();
            if (m_state != LevelState::MIX_NEEDED)
                return ShuffleOutcome::FOUND;
        }
    }
    // No arrangement helps tiles without a matching pair: no attempt is made.
    if (!anyPair())
        return ShuffleOutcome::NO_PAIR;
    // A copy, because ShufflePositions reorders the list it is given and remaining belongs to the
    // caller.
    TileList all = remaining;
    return untilMove(all, kMaxShuffleAttempts, kRandomOnlyFrom) ? ShuffleOutcome::FOUND : ShuffleOutcome::GAVE_UP;
}

bool BaseLevel::ShowHint()
{
    std::int32_t& hintIndex = m_hintIndex;
    const std::uint32_t hintBlinks = m_hintBlinks;
    if (m_moves.empty() || m_hintTimer > 0.0f)
        return false;
    Engine::MyMath::RandomizerKISS& random = Engine::MyMath::GetTileRandomizer();
    const auto count = static_cast<std::uint32_t>(m_moves.size());
    std::uint32_t index = random.RandomRange(0u, count);
    // Drawn again until the move differs from the last one shown. The test for two or more moves
    // keeps a single move from looping forever; after a new search hintIndex is -1 and matches no
    // index.
    while (static_cast<std::int32_t>(index) == hintIndex && count >= 2)
        index = random.RandomRange(0u, count);
    hintIndex = static_cast<std::int32_t>(index);
    // Three blinks of 0.76 s give 2.28 s, during which the check above refuses another hint.
    m_hintTimer = static_cast<float>(hintBlinks) * m_blinkPeriod;

    const Move& move = m_moves[index];
    Stein* const shown[2] = {move.first, move.second};
    for (std::size_t i = 0; i < 2; ++i)
        MoveFlag(m_hint[i], shown[i], &Stein::SetHinted);
    for (Stein* tile : shown) {
        if (tile != nullptr)
            tile->AnimateWiggle(static_cast<std::int32_t>(2 * hintBlinks), m_blinkPeriod);
    }
    // Showing a hint ends the running combo, whoever asked for it.
    BreakCombo();
    return true;
}

bool BaseLevel::TakesHelp()
{
    return !IsFinished();
}

void BaseLevel::Mix(float& timeScale, bool& flag)
{
    // After the end the points are reported: a shuffle would change them behind the report.
    if (!TakesHelp() || NeedsPointsFor(PointsEvent::MIX))
        return;
    // The player hears the outcome once, here: the classic shuffle tells of a board it left
    // without a move only when it runs on its own.
    m_shuffleByPlayer = true;
    Shuffle(timeScale, flag);
    m_shuffleByPlayer = false;
    NoMovesLeft.emit(m_moves.empty());
    ChangeStatistic(L"MIX", 1.0, Misc::StatistikChangeType::INCREMENT);
    // The shuffle is counted and charged even when it left no move. The snapshot comes last so
    // that it holds the new board together with the points after the charge.
    m_points += m_options->GetSettings().points[PointsEvent::MIX];
    TakeSnapshot(true, true);
}

bool BaseLevel::Tipp()
{
    // ShowHint stands last because it already acts on the board: a refused request must not start
    // a blink, and a hint that could not be shown costs nothing.
    if (!TakesHelp() || NeedsPointsFor(PointsEvent::TIPP) || !ShowHint())
        return false;
    ChangeStatistic(L"TIPP", 1.0, Misc::StatistikChangeType::INCREMENT);
    m_points += m_options->GetSettings().points[PointsEvent::TIPP];
    return true;
}

bool BaseLevel::Undo()
{
    return StepSnapshots(-1);
}

bool BaseLevel::Redo()
{
    return StepSnapshots(1);
}

void BaseLevel::GiveUp()
{
    bool won = false;
    Finish(won);
}

// Copies the lists but not the tiles: the pointers in them require the tiles, like the level
// itself, to outlive the snapshot. Combo, selection and hint are not kept; AnnounceSnapshotStep
// ends the combo after a step.
BaseLevel::PlaySnapshot::PlaySnapshot(BaseLevel& level)
    : m_level(level)
    , m_state(level.m_state)
    , m_points(level.m_points)
    , m_timePenalty(level.m_timePenalty)
    , m_moves(level.m_moves)
    , m_removed(level.m_removed)
{
}

void BaseLevel::PlaySnapshot::Restore()
{
    m_level.m_state = m_state;
    // Saved 120 and now 100 stays 100; saved 80 and now 100 becomes 80. The penalty works alike:
    // saved -5 and now -12 stays -12. Undo and redo can therefore not raise either value.
    m_level.m_points = std::min(m_points, m_level.m_points);
    m_level.m_timePenalty = std::min(m_timePenalty, m_level.m_timePenalty);
    m_level.m_moves = m_moves;
    m_level.m_removed = m_removed;
}

Engine::XML::Node BaseLevel::ReadLevelFile(const Engine::LogSource& log, const wchar_t* function,
                                           const wchar_t* consequence)
{
    Engine::XML::Node root;
    // The load is part of the condition and stands before the log check, so the board is read even
    // when logging is off. An empty file name is neither loaded nor logged, and the values below
    // then come from an empty node.
    if (!m_description.levelFile.empty() && !Engine::XML::NodeFile::Load(root, m_description.levelFile) &&
        log.IsEnabled(Engine::LogSeverity::ERR, Engine::LogLevel::L0))
        Engine::Log(log, Engine::LogSeverity::ERR, Engine::LogLevel::L0).Get()
            << function << L" board \"" << m_description.levelFile << L"\" not read, " << consequence;
    m_freeDistance = ReadFreeDistance(root);
    m_groupLimit = GroupLimitOf(root);
    m_description.stonesPerTyp.fill(0);
    return root;
}

std::shared_ptr<CameraGUISlot> BaseLevel::MakeBoardCamera(std::shared_ptr<SteinDrawerWindow> drawWindow,
                                                          const std::shared_ptr<SteinDrawer>& drawer)
{
    const MahjonggPropertys::Settings& settings = m_options->GetSettings();
    auto camera = std::make_shared<CameraGUISlot>(*this, std::move(drawWindow), m_options, m_boardWindow);
    bool fit = true;
    bool draw = true;
    camera->AddDrawer(fit, draw, drawer);
    camera->SetDragAllowed(settings.canSetPosition);
    camera->SetOwnScales(settings.minScaleWindow, settings.maxScaleWindow, settings.maxScaleGes);
    camera->SetScaleLimitsFromOptions(true, true, true);
    return camera;
}

void BaseLevel::DealIn(const Tiles& tiles)
{
    const MahjonggPropertys::Settings& settings = m_options->GetSettings();
    for (const std::shared_ptr<Stein>& tile : tiles) {
        tile->AnimateDealIn(settings.startMoveSpeed, settings.startMoveWait);
        // The path's length is known once AnimateDealIn has built it. With a pause of 1 s and
        // flights of 2 s and 3 s the wait becomes 3 s, which CountPlayingTime uses up before the
        // clock starts.
        m_startWait = std::max(m_startWait, tile->GetChain().GetTotal());
    }
}

// Removed tiles take the step as well, so that one index means the same step for every tile in
// RestoreTiles.
void BaseLevel::SnapshotTiles(const Tiles& tiles, bool dropRedo, bool store)
{
    for (const std::shared_ptr<Stein>& tile : tiles)
        tile->TakeSnapshot(dropRedo, store);
}

void BaseLevel::RestoreTiles(const Tiles& tiles, std::uint32_t index)
{
    for (const std::shared_ptr<Stein>& tile : tiles)
        tile->RestoreTo(index);
}

void BaseLevel::ApplyGoalRule(bool hasGoal)
{
    // The rule can be switched off here but not on. Left on for a board without goal tiles, it
    // would make BoardEnd report a win at the first check.
    m_description.checkGoalsOnly = m_description.checkGoalsOnly && hasGoal && !m_description.normalStonesOnly;
}

void BaseLevel::ShuffleIfStuck()
{
    if (m_state != LevelState::MIX_NEEDED)
        return;
    float jump = 0.0f;
    bool flag = false;
    Shuffle(jump, flag);
}

bool BaseLevel::ConcludeAs(bool won)
{
    if (IsFinished())
        return false;
    m_state = won ? LevelState::WON : LevelState::LOST;
    return true;
}

// A kind that does not call FinishBuilding would have its ends held until the next Update, because
// m_building stays set.
void BaseLevel::ReportEnd(double points, bool won, std::uint32_t tilesLeft)
{
    if (m_building)
        m_heldEnd = EndReport{points, won, tilesLeft};
    else
        LevelEnded.emit(points, won, tilesLeft);
}

bool BaseLevel::ForgetMoves()
{
    if (IsFinished())
        return false;
    m_moves.clear();
    // The index points into the list just cleared; kept, it would bar an unrelated move of the
    // next list from being shown.
    m_hintIndex = -1;
    return true;
}

std::optional<bool> BaseLevel::BoardEnd(const TileList& tiles) const
{
    bool anyGoal = false;
    std::size_t remaining = 0;
    std::size_t free = 0;
    for (const Stein* tile : tiles) {
        if (tile->IsRemoved())
            continue;
        ++remaining;
        anyGoal = anyGoal || tile->GetRole() == SteinTyp::GOAL;
        if (tile->IsFree(true))
            ++free;
    }
    // The win is tested first: an empty board also has fewer than two free tiles and would
    // otherwise count as lost.
    if (remaining == 0 || (!anyGoal && m_description.checkGoalsOnly))
        return true;
    if (free < 2)
        return false;
    // No verdict does not promise a move. Two free tiles may not match, which is for the kind's
    // move search to find out.
    return std::nullopt;
}

BaseLevel::TileList BaseLevel::RemainingOf(const TileList& tiles)
{
    TileList remaining;
    remaining.reserve(tiles.size());
    for (Stein* tile : tiles) {
        if (!tile->IsRemoved())
            remaining.push_back(tile);
    }
    return remaining;
}

void BaseLevel::EndShuffle(TileList& remaining, float duration, float& timeScale)
{
    const MahjonggPropertys::Settings& settings = m_options->GetSettings();
    if (settings.alternateMix) {
        float wait = settings.mixEbenenWait;
        duration = AlternateMixPaths(remaining, wait, timeScale);
    }
    // CountPlayingTime runs this down and counts no playing time meanwhile. The alternate paths
    // replace those of the shuffle, so their length has to replace its duration as well.
    m_mixTimeLeft = duration;
    MovesLeftChanged.emit(static_cast<int>(m_moves.size()));
}

void BaseLevel::CompleteMove()
{
    if (m_state == LevelState::MIX_NEEDED) {
        if (AutoMixFollows()) {
            ChangeStatistic(L"FORCED_MIXES", 1.0, Misc::StatistikChangeType::INCREMENT);
            float scale = 1.0f;
            bool flag = false;
            Shuffle(scale, flag);
        } else {
            NoMovesLeft.emit(true);
        }
    }
    // Taken after a forced shuffle, so the step holds the shuffled board and the move and its
    // shuffle are undone together. Without a shuffle the state stays MIX_NEEDED, which is not an
    // end: the player can still undo or ask for a shuffle.
    TakeSnapshot(true, true);
    MoveDone.emit();
}

void BaseLevel::LogMove(const Engine::LogSource& log, const wchar_t* function, const PosRotEbene& first,
                        const PosRotEbene& second)
{
    if (log.IsEnabled(Engine::LogSeverity::INFO, Engine::LogLevel::L1))
        Engine::Log(log, Engine::LogSeverity::INFO, Engine::LogLevel::L1).Get()
            << function << L" Zug gefunden:\nS1:" << L" Ebene:" << first.ebene << L" XY:" << first.x << L","
            << first.y << L" ->  S2:" << L" Ebene:" << second.ebene << L" XY:" << second.x << L"," << second.y;
}

void BaseLevel::LogMoveCount(const Engine::LogSource& log, const wchar_t* function) const
{
    if (!log.IsEnabled(Engine::LogSeverity::INFO, Engine::LogLevel::L0))
        return;
    Engine::Log record(log, Engine::LogSeverity::INFO, Engine::LogLevel::L0);
    if (m_moves.empty())
        record.Get() << function << L" Kein weiterer Zug möglich";
    else
        record.Get() << function << L" " << m_moves.size() << L" Züge gefunden";
}

} // namespace Mahjongg
