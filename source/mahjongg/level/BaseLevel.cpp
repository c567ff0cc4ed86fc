#include "mahjongg/level/BaseLevel.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/engine/foundation/Randomizer.h"
#include "engine/engine/gui/AnimGoalRequest.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/resources/MyEngine.h"
#include "mahjongg/tiles/LevelDescription.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "mahjongg/tiles/MixMode.h"
#include "mahjongg/tiles/Stein.h"
#include "misc/BaseStatistik.h"

namespace Mahjongg {
namespace {

// The random orders of a shuffle; its sequence is no part of any contract.
std::mt19937& ShuffleRandom()
{
    static thread_local std::mt19937 s_engine{std::random_device{}()};
    return s_engine;
}

PosRotEbene Raised(PosRotEbene pose, float layers)
{
    pose.ebene += layers;
    return pose;
}

} // namespace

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
    return settings.mixTippUndoNeedPoints && m_points < settings.points[event];
}

bool BaseLevel::AutoMixFollows() const
{
    const Engine::TriState::Enumeration force = m_options->GetSettings().forceAutoMix;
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
    if (m_selected != nullptr)
        m_selected->SetSelected(false);
    m_selected = tile;
    if (tile != nullptr)
        tile->SetSelected(true);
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
    if (end == start) {
        factor = length < end ? 0.0f : 1.0f;
    } else {
        const std::uint32_t reached = std::clamp(length, start, end) - start;
        factor = std::clamp(static_cast<float>(reached) / static_cast<float>(end - start), 0.0f, 1.0f);
    }
    m_comboMultiplier = (settings.maxComboMultiplier - 1.0f) * factor + 1.0f;

    if (m_comboMultiplier != old)
        ComboMultiplierChanged.emit(m_comboMultiplier, length);
    ChangeStatistic(L"MAX_COMBO_LENGTH", static_cast<double>(length), Misc::StatistikChangeType::MAXIMIZE);
    ComboLengthChanged.emit(length);
}

void BaseLevel::AnnounceSnapshotStep()
{
    BreakCombo();
    MovesLeftChanged.emit(static_cast<int>(m_moves.size()));
    NoMovesLeft.emit(m_moves.empty());
    ChangeStatistic(L"UNDOS", 1.0, Misc::StatistikChangeType::INCREMENT);
    m_points += m_options->GetSettings().points[PointsEvent::UNDO];
    MoveDone.emit();
}

void BaseLevel::CountPlayingTime(double elapsed)
{
    const auto dt = static_cast<float>(elapsed);
    if (m_startWait > 0.0f) {
        m_startWait -= dt;
        return;
    }
    const MahjonggPropertys::Settings& settings = m_options->GetSettings();
    if (m_mixTimeLeft > 0.0f) {
        m_mixTimeLeft -= dt;
    } else {
        ChangeStatistic(L"PLAYED_TIME", elapsed, Misc::StatistikChangeType::INCREMENT);
        m_timePenalty = std::max(m_timePenalty - settings.points[PointsEvent::DOWN_MULT] * elapsed, -m_points);
    }
    ChangeStatistic(L"POINTS", std::max(0.0, m_points + m_timePenalty), Misc::StatistikChangeType::SET_INC_PARENT);
}

double BaseLevel::ScoreEnd(bool won)
{
    m_points += m_options->GetSettings().points[won ? PointsEvent::AT_WIN : PointsEvent::AT_LOSE];
    const double shown = std::max(0.0, m_points + m_timePenalty);
    ChangeStatistic(L"POINTS", shown, Misc::StatistikChangeType::SET_INC_PARENT);
    ChangeStatistic(L"GAMES_ENDED", 1.0, Misc::StatistikChangeType::INCREMENT);
    ChangeStatistic(won ? L"WIN" : L"LOSE", 1.0, Misc::StatistikChangeType::INCREMENT);
    return shown;
}

std::wstring BaseLevel::DebugTextOf(std::size_t total, std::size_t removed) const
{
    return L"Steine ges: " + std::to_wstring(total) + L"\n" + L"Steine weg: " + std::to_wstring(removed) + L"\n" +
           L"Steine da: " + std::to_wstring(total - removed) + L"\n" + L"Züge möglich: " +
           std::to_wstring(m_moves.size()) + L"\n" + L"State: " + LevelState::ToString(m_state) + L"\n";
}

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

void BaseLevel::RemovePair(Stein* a, Stein* b)
{
    if (a == nullptr || b == nullptr)
        return;
    ChangeStatistic(L"PAIRS_REMOVED", 1.0, Misc::StatistikChangeType::INCREMENT);
    for (const Stein* tile : {a, b})
        ChangeStatistic(SteinTyp::ToString(tile->GetRole()) + L"_STONES_REMOVED", 1.0,
                        Misc::StatistikChangeType::INCREMENT);
    a->SetRemoved(true);
    b->SetRemoved(true);
    Stein::AnimateRemovePair(*a, *b, 0.5f, m_points, m_comboMultiplier, *m_options);
    PairRemoved.emit(a, b);
}

void BaseLevel::Update(double& elapsed)
{
    m_hintTimer -= static_cast<float>(elapsed);
    float blink = m_blinkValue.load(std::memory_order_relaxed);
    if (m_hintTimer > 0.0f) {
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
    m_blinkValue.store(blink, std::memory_order_relaxed);

    if (elapsed != 0.0 && m_boardWindow) {
        if (Engine::GUISystem* system = m_boardWindow->GetGUISystem())
            system->SetGUIChanged(true);
    }
    UpdateTime(elapsed);
}

bool BaseLevel::IsFinished()
{
    return m_state != LevelState::PLAYING && m_state != LevelState::MIX_NEEDED;
}

int BaseLevel::GetMoveCount()
{
    return static_cast<int>(m_moves.size());
}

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
    for (const Stein* tile : tiles)
        places.push_back(tile->GetFinalPose());
    TileList order = tiles;
    std::shuffle(order.begin(), order.end(), ShuffleRandom());

    const MahjonggPropertys::Settings& settings = m_options->GetSettings();
    float time = start;
    float result = start;
    const float step = settings.maxMixTime / static_cast<float>(tiles.size());
    const float speed = settings.mixSpeed * timeScale;
    std::size_t nextPlace = 0;
    std::size_t next = 0;
    const auto send = [&](Stein& tile) {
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
        over.rotation = current.rotation;
        Stein::Chain& chain = tile->GetChain();
        chain.ClearKeys();
        chain.AddKey(current, 0.0f, true);
        chain.AddKey(current, (highest - current.ebene) * wait * d, true);
        chain.AddKey(Raised(current, lift), lift / 50.0f * d, true);
        chain.AddKey(over, 0.0f, true);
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
        if (normal.size() % 2 != 0)
            normal.pop_back();
        // Nothing to shuffle: the board stays as it is.
        if (normal.empty() || untilMove(normal, kModeAttempts, kModeAttempts))
            return ShuffleOutcome::FOUND;
    }
    if (mode == MixMode::ONLY_NORMAL || mode == MixMode::GOAL_NORMAL_SEPARATE) {
        TileList goals;
        TileList others;
        for (Stein* tile : remaining)
            (tile->GetRole() == SteinTyp::GOAL ? goals : others).push_back(tile);
        for (int attempt = 0; attempt < kModeAttempts; ++attempt) {
            float start = 0.0f;
            bool pairing = false;
            float arrival = ShufflePositions(others, start, timeScale, pairing);
            duration = ShufflePositions(goals, arrival, timeScale, pairing);
            checkMoves();
            if (m_state != LevelState::MIX_NEEDED)
                return ShuffleOutcome::FOUND;
        }
    }
    // No arrangement helps tiles without a matching pair: no attempt is made.
    if (!anyPair())
        return ShuffleOutcome::NO_PAIR;
    TileList all = remaining;
    return untilMove(all, kMaxShuffleAttempts, kRandomOnlyFrom) ? ShuffleOutcome::FOUND : ShuffleOutcome::GAVE_UP;
}

bool BaseLevel::ShowHintOf(std::int32_t& hintIndex, std::uint32_t hintBlinks)
{
    if (m_moves.empty() || m_hintTimer > 0.0f)
        return false;
    Engine::MyMath::RandomizerKISS& random = Engine::MyMath::GetTileRandomizer();
    const auto count = static_cast<std::uint32_t>(m_moves.size());
    std::uint32_t index = random.RandomRange(0u, count);
    while (static_cast<std::int32_t>(index) == hintIndex && count >= 2)
        index = random.RandomRange(0u, count);
    hintIndex = static_cast<std::int32_t>(index);
    m_hintTimer = static_cast<float>(hintBlinks) * m_blinkPeriod;

    const Move& move = m_moves[index];
    Stein* const shown[2] = {move.first, move.second};
    for (std::size_t i = 0; i < 2; ++i) {
        if (m_hint[i] != nullptr)
            m_hint[i]->SetHinted(false);
        m_hint[i] = shown[i];
        if (m_hint[i] != nullptr)
            m_hint[i]->SetHinted(true);
    }
    for (Stein* tile : shown) {
        if (tile != nullptr)
            tile->AnimateWiggle(static_cast<std::int32_t>(2 * hintBlinks), m_blinkPeriod);
    }
    BreakCombo();
    return true;
}

} // namespace Mahjongg
