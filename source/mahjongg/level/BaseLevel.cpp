#include "mahjongg/level/BaseLevel.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/resources/MyEngine.h"
#include "mahjongg/tiles/LevelDescription.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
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

} // namespace Mahjongg
