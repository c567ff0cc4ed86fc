/*
 * Scores games against a category item's three goals and keeps the player's stars, beaten goals,
 * statistic and highscores. StartGameStatistik puts a game statistic into m_description;
 * GetGoalsLeft reads it during play, and EvaluateGame turns it into goal bits, margins and stars.
 * Stars climb from item to item through ParentItem, so a parent collects what its children gain.
 * Profile state belongs to one player, while the highscores go through the separate global state.
 */
#include "mahjongg/shell/MahjonggLevelCategories.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/engine/foundation/Attribute.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/TigerHash.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/resources/File.h"
#include "engine/engine/resources/FileBuffer.h"
#include "engine/engine/resources/NodeFile.h"
#include "mahjongg/level/CasualModeValueManagement.h"
#include "mahjongg/shell/StarGoal.h"
#include "misc/BaseProfil.h"
#include "misc/BaseStatistik.h"
#include "misc/Category.h"

namespace Mahjongg {

namespace {

// Asked anew at every use, so a change of mode moves the limits at once.
bool Casual()
{
    return CasualModeValueManagement<Misc::BaseProfil>::IsCasualGame();
}

} // namespace

MahjonggLevelCategories::MahjonggLevelCategories(const Engine::XML::Node& node, Misc::Category* owner,
                                                 std::wstring cheatProfile)
    : Misc::BaseCategoryItem(node, owner)
    , m_cheatProfile(std::move(cheatProfile))
    , m_statistic(std::make_shared<Misc::BaseStatistik>())
    , m_highscores(std::make_shared<Highscores>(kMaxHighscores))
{
    node.GetAttribute(m_starsNeeded, L"STARS_NEEDED");
    node.GetAttribute(m_timeToBeat, L"TIME_TO_BEAT");
    node.GetAttribute(m_timePerStone, L"TIME_PER_STONE");
    node.GetAttribute(m_tippUndoMixToBeat, L"TIPP_UNDO_MIX_TO_BEAT");
    node.GetAttribute(m_timeToBeatAddCasual, L"TIME_TO_BEAT_ADD_CASUAL");
    node.GetAttribute(m_timePerStoneAddCasual, L"TIME_PER_STONE_ADD_CASUAL");
    node.GetAttribute(m_tippUndoMixToBeatAddCasual, L"TIPP_UNDO_MIX_TO_BEAT_ADD_CASUAL");
    // Set before the read, so that a node without TEXT_ID keeps the name.
    m_textId = GetName();
    node.GetAttribute(m_textId, L"TEXT_ID");
    m_description.Load(node);
    if (MahjonggLevelCategories* parent = ParentItem())
        m_statistic->SetParent(parent->m_statistic.get());
}

MahjonggLevelCategories::~MahjonggLevelCategories() = default;

// Goes by way of the owning category's parent. The chain ends at the first parent item of another
// class, even if an item of this class sits further up.
MahjonggLevelCategories* MahjonggLevelCategories::ParentItem() const
{
    const Misc::Category* owner = GetOwner();
    const Misc::Category* parent = owner != nullptr ? owner->GetParent() : nullptr;
    return parent != nullptr ? dynamic_cast<MahjonggLevelCategories*>(parent->GetItem().get()) : nullptr;
}

std::int32_t MahjonggLevelCategories::ClampToInt32(double value)
{
    // NaN would pass through the clamp unchanged, and casting it to an integer is undefined.
    if (std::isnan(value))
        return 0;
    // A double holds both bounds exactly, so the cast after the clamp is in range: 3e9 gives
    // 2147483647, and -2.7 gives -2.
    constexpr double kLow = std::numeric_limits<std::int32_t>::min();
    constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(std::trunc(value), kLow, kHigh));
}

std::uint32_t MahjonggLevelCategories::EffectiveLimit() const
{
    if (!Casual())
        return m_tippUndoMixToBeat;
    // Summed in 64 bits because a 32-bit sum would wrap: kNoLimit plus 5 would become a limit of 4
    // instead of staying no limit.
    const std::uint64_t sum = std::uint64_t(m_tippUndoMixToBeat) + m_tippUndoMixToBeatAddCasual;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(sum, kNoLimit));
}

void MahjonggLevelCategories::StartGameStatistik()
{
    // A new object, not a cleared one: the last game's statistic was handed to its highscore entry
    // and must not change.
    m_description.statistics = std::make_shared<Misc::BaseStatistik>();
    m_description.statistics->SetParent(m_statistic.get());
}

float MahjonggLevelCategories::GetTimeToBeat() const
{
    const bool casual = Casual();
    // Only a negative setting selects the time per stone; 0 is a fixed goal. With 144 stones at
    // 2.0 the goal is 288, and a casual addition of 0.5 per stone makes it 360.
    if (m_timeToBeat < 0.0f) {
        const float perStone = m_timePerStone + (casual ? m_timePerStoneAddCasual : 0.0f);
        return static_cast<float>(std::max(m_description.stoneCount, 0)) * perStone;
    }
    return m_timeToBeat + (casual ? m_timeToBeatAddCasual : 0.0f);
}

namespace {

// Hints, undos and shuffles of the game.
double HelpUsed(const Misc::BaseStatistik& game)
{
    return game.GetValue(L"UNDOS") + game.GetValue(L"TIPP") + game.GetValue(L"MIX");
}

} // namespace

bool MahjonggLevelCategories::GetGoalsLeft(float& timeLeft, std::int32_t& movesLeft) const
{
    const std::shared_ptr<Misc::BaseStatistik>& game = m_description.statistics;
    if (!game)
        return false;
    timeLeft = GetTimeToBeat() - static_cast<float>(game->GetValue(L"PLAYED_TIME"));
    // The extra one matches the strict comparison in EvaluateGame. With a limit of 5, four helps
    // used leave 0 and the goal still holds; the fifth gives -1 and the goal is lost.
    movesLeft = ClampToInt32(static_cast<double>(EffectiveLimit()) - (HelpUsed(*game) + 1.0));
    return true;
}

std::uint32_t MahjonggLevelCategories::EvaluateGame(std::uint32_t& goals, float& timeMargin,
                                                    std::int32_t& movesMargin, double score, bool won, bool finish)
{
    const std::shared_ptr<Misc::BaseStatistik> game = m_description.statistics;
    // Done before the goals are looked at and without asking whether the game was won, so lost
    // games are offered to the list too.
    if (const std::shared_ptr<Misc::BaseProfil>& profil = GetProfil())
        m_highscores->AddHighscore(std::make_shared<Misc::BaseHighscore>(profil->GetName(), score, game));

    goals = 0;
    std::uint32_t count = 0;
    if (game) {
        const float timeToBeat = GetTimeToBeat();
        const auto played = static_cast<float>(game->GetValue(L"PLAYED_TIME"));
        // Reaching the goal time exactly is a miss. With a goal of 300, a win at 250 sets the
        // margin to 50 and a game of 320 sets it to 20; the caller needs the TIME bit to tell the
        // two apart.
        if (timeToBeat > played && won) {
            goals |= StarGoal::TIME;
            count = 1;
            timeMargin = timeToBeat - played;
        } else {
            timeMargin = played - timeToBeat;
        }

        const auto limit = static_cast<double>(EffectiveLimit());
        const double used = HelpUsed(*game);
        // With a limit of 5, a win with 3 helps has a margin of 1 and one with 4 has 0. Using 5
        // misses the goal by 1.
        if (limit > used && won) {
            goals |= StarGoal::UNDO_MIX_TIPP;
            ++count;
            movesMargin = ClampToInt32(limit - (used + 1.0));
        } else {
            movesMargin = ClampToInt32((used + 1.0) - limit);
        }

        // Asks only whether the statistic has a WIN value, not how large it is.
        if (game->HasValue(L"WIN") && won) {
            goals |= StarGoal::WIN;
            ++count;
        }
    }
    // Bits gather over all games, but stars follow the best single game: one game with only TIME
    // and a later one with only WIN leave two bits and still one star.
    m_beaten |= goals;
    if (finish)
        m_description.statistics.reset();
    // Only the gain is passed up, so ancestors do not count a repeated level twice: going from 1
    // star to 3 adds 2 to each. The test also keeps the unsigned difference from wrapping.
    if (count > m_stars)
        AddStars(count - m_stars);
    return count;
}

std::uint32_t MahjonggLevelCategories::GetBeatenGoals(std::uint32_t& bits) const
{
    bits = IsCheat() ? (StarGoal::TIME | StarGoal::UNDO_MIX_TIPP | StarGoal::WIN) : m_beaten;
    // The mask limits the count to the low three bits; bits itself goes out unmasked, as BEATEN is
    // loaded without a check.
    return static_cast<std::uint32_t>(std::popcount(bits & 7u));
}

void MahjonggLevelCategories::AddStars(std::uint32_t count)
{
    for (MahjonggLevelCategories* item = this; item != nullptr; item = item->ParentItem())
        item->m_stars = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t(item->m_stars) + count, kNoLimit));
}

std::wstring MahjonggLevelCategories::GetPreviewFileName(const std::wstring& prefix) const
{
    std::wstring board;
    Engine::File file;
    if (!m_description.levelFile.empty() && file.Open(m_description.levelFile, 0)) {
        try {
            const std::shared_ptr<Engine::FileBuffer> bytes = file.GetBuffer();
            if (bytes && bytes->GetSize() <= Engine::XML::NodeFile::kMaxFileBytes)
                Engine::DecodeText(bytes, board, file.GetCodePage());
        } catch (const Engine::error&) {
            // Unreadable: named as a missing board.
            board.clear();
        }
    }
    // Prefix, type name and text form one hash input, so a change to any of them or to their order
    // gives a new name, and pictures kept under the old one are no longer found.
    return L"Previews\\Level_" + Engine::TigerHashString(prefix + LevelType::ToString(m_description.type) + board) +
           L"_preview.png";
}

bool MahjonggLevelCategories::HasStars(std::uint32_t count) const
{
    for (const MahjonggLevelCategories* item = this; item != nullptr; item = item->ParentItem()) {
        if (item->m_stars >= count)
            return true;
    }
    return false;
}

std::uint32_t MahjonggLevelCategories::GetMissingStars(std::uint32_t count) const
{
    const MahjonggLevelCategories* top = this;
    while (const MahjonggLevelCategories* parent = top->ParentItem())
        top = parent;
    // Compared first because the numbers are unsigned: 12 stars of 20 lack 8, and 25 of 20 lack 0.
    return top->m_stars < count ? count - top->m_stars : 0;
}

void MahjonggLevelCategories::LoadProfileState(const Engine::XML::Node& node)
{
    BaseCategoryItem::LoadProfileState(node);
    // Cleared first, so a node without STATISTIK leaves an empty statistic. Stars and beaten goals
    // get no such reset here, and zeros are not saved, so another player's values must be reset
    // before loading.
    m_statistic->Clear();
    if (const Engine::XML::Node* statistic = node.GetChild(L"STATISTIK"))
        m_statistic->Load(*statistic);
    node.GetAttribute(m_stars, L"STARS");
    node.GetAttribute(m_beaten, L"BEATEN");
}

void MahjonggLevelCategories::SaveProfileState(Engine::XML::Node& node) const
{
    BaseCategoryItem::SaveProfileState(node);
    // Most categories of a player's tree hold no statistic yet: no node is made for them.
    if (!m_statistic->GetValues().empty()) {
        Engine::XML::Node statistic(L"STATISTIK");
        m_statistic->Save(statistic);
        if (!statistic.IsEmpty(true))
            node.AddChild(std::move(statistic));
    }
    if (IsCheat())
        return;
    if (m_stars != 0)
        node.AddAttribute(Engine::XML::Attribute(L"STARS", m_stars));
    if (m_beaten != 0)
        node.AddAttribute(Engine::XML::Attribute(L"BEATEN", m_beaten));
}

void MahjonggLevelCategories::ResetProfileState()
{
    BaseCategoryItem::ResetProfileState();
    m_stars = 0;
    m_beaten = 0;
    m_statistic->Clear();
}

void MahjonggLevelCategories::LoadGlobalState(const Engine::XML::Node& node)
{
    m_highscores->Clear();
    if (const Engine::XML::Node* list = node.GetChild(L"HIGHSCORES"))
        m_highscores->Load(*list);
}

void MahjonggLevelCategories::SaveGlobalState(Engine::XML::Node& node) const
{
    if (m_highscores->GetCount() == 0)
        return;
    // The trees store every list at every profile switch and file write, and writing the
    // numbers is the dear part: a list is written anew only when its entries changed.
    if (m_savedEntries != m_highscores->GetEntries()) {
        // The test above compares the entry pointers, not what they point to. Starting from a
        // fresh node keeps the former list's content out of the new one.
        m_savedHighscores = Engine::XML::Node(L"HIGHSCORES");
        m_highscores->Save(m_savedHighscores);
        m_savedEntries = m_highscores->GetEntries();
    }
    // Not moved, since the kept node serves the next save as well.
    node.AddChild(m_savedHighscores);
}

void MahjonggLevelCategories::ResetGlobalState()
{
    // The kept node and entries can stay: an empty list is not written, and a refilled one is
    // compared with them again.
    m_highscores->Clear();
}

bool MahjonggLevelCategories::IsCheat() const
{
    const std::shared_ptr<Misc::BaseProfil>& profil = GetProfil();
    return profil && !m_cheatProfile.empty() && profil->GetName() == m_cheatProfile;
}

} // namespace Mahjongg
