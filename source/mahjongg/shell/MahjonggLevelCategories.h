#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/ReadableTypeName.h"
#include "mahjongg/tiles/LevelDescription.h"
#include "misc/BaseCategoryItem.h"
#include "misc/BaseHighscore.h"
#include "misc/HighscoreList.h"

namespace Misc {
class BaseStatistik;
}

namespace Mahjongg {

// What the game hangs on every node of a level category tree: the level description, the goal
// thresholds of the three star goals, the player's stars, beaten goals and statistic, and the
// best five results of every player.
//
// Keys of the node, all optional: "STARS_NEEDED" (0), "TIME_TO_BEAT" (-1: the time per stone
// counts), "TIME_PER_STONE" (2), "TIPP_UNDO_MIX_TO_BEAT" (no limit), "TIME_TO_BEAT_ADD_CASUAL",
// "TIME_PER_STONE_ADD_CASUAL", "TIPP_UNDO_MIX_TO_BEAT_ADD_CASUAL" (0, added in casual mode),
// "TEXT_ID" (the name), and the level description's keys.
//
// While the bound profile carries the cheat name every goal counts as beaten, and stars and
// beaten goals are kept in memory only. Main thread (the game's menu and level events).
class MahjonggLevelCategories : public Misc::BaseCategoryItem {
public:
    using Highscores = Misc::HighscoreList<Misc::BaseHighscore>;

    static constexpr std::uint32_t kNoLimit = 0xFFFFFFFFu;
    static constexpr std::uint32_t kMaxHighscores = 5;

    // The statistic becomes a child of the parent category's item's statistic when that item is
    // one of these. An empty cheat name makes no profile the cheat profile.
    MahjonggLevelCategories(const Engine::XML::Node& node, Misc::Category* owner, std::wstring cheatProfile);
    ~MahjonggLevelCategories() override;

    // A fresh game statistic, a child of the item's statistic, for the game about to start.
    void StartGameStatistik();
    // The time goal: TIME_TO_BEAT when not negative, else the tiles of the last deal times the
    // time per stone; in casual mode with the casual additions.
    float GetTimeToBeat() const;
    // For the display while playing; false (nothing written) without a game statistic. The
    // moves left are the limit less the hints, undos and shuffles and one, within the 32-bit
    // range (so no limit stays far above any game).
    bool GetGoalsLeft(float& timeLeft, std::int32_t& movesLeft) const;
    // Records a finished game: a highscore entry for the bound profile (none without one), the
    // goals reached (bits in goals, the count returned), the margins by which they were met or
    // missed (untouched without a game statistic), the beaten goals and, when the count beats
    // the stars, the stars up the tree. finish drops the game statistic.
    std::uint32_t EvaluateGame(std::uint32_t& goals, float& timeMargin, std::int32_t& movesMargin, double score,
                               bool won, bool finish);
    // The beaten goal bits and how many of the three are set; all three for the cheat profile.
    std::uint32_t GetBeatenGoals(std::uint32_t& bits) const;
    // Here and on every ancestor item of this class (saturating).
    void AddStars(std::uint32_t count);
    // Whether this item, or an ancestor item of this class, holds at least count stars.
    bool HasStars(std::uint32_t count) const;
    // What the top-most ancestor item of this class lacks of count stars.
    std::uint32_t GetMissingStars(std::uint32_t count) const;
    const std::shared_ptr<Highscores>& GetHighscoreList() const { return m_highscores; }
    // The name the level's off-screen picture is kept under: "Previews\\Level_", the Tiger hash
    // of prefix (the tile set's name), the level type's name and the board file's decoded text,
    // and "_preview.png". A board file that is missing (or larger than the board reader reads)
    // adds no text. Two levels with the same board text and type share the name.
    std::wstring GetPreviewFileName(const std::wstring& prefix) const;

    // "UNLOCKED", the statistic from "STATISTIK", "STARS" and "BEATEN" (absent keys keep theirs).
    void LoadProfileState(const Engine::XML::Node& node) override;
    // "UNLOCKED", "STATISTIK" unless empty, and, unless the cheat profile is bound, "STARS" and
    // "BEATEN" when not 0.
    void SaveProfileState(Engine::XML::Node& node) const override;
    // Stars, beaten goals, the unlocked flag and the statistic to their start.
    void ResetProfileState() override;
    // The highscores from "HIGHSCORES" (best first), written only when there are any.
    void LoadGlobalState(const Engine::XML::Node& node) override;
    void SaveGlobalState(Engine::XML::Node& node) const override;
    void ResetGlobalState() override;

    const std::wstring& GetTextId() const { return m_textId; }
    LevelDescription& GetDescription() { return m_description; }
    const LevelDescription& GetDescription() const { return m_description; }
    std::uint32_t GetStars() const { return m_stars; }
    std::uint32_t GetStarsNeeded() const { return m_starsNeeded; }
    std::uint32_t GetBeaten() const { return m_beaten; }
    std::uint32_t GetTippUndoMixToBeat() const { return m_tippUndoMixToBeat; }
    float GetTimeToBeatSetting() const { return m_timeToBeat; }
    float GetTimePerStone() const { return m_timePerStone; }
    // Whether the bound profile carries the cheat name now: read from its name, so a rename to or
    // from it counts at once without a connection per item (a tree has hundreds).
    bool IsCheat() const;
    const std::wstring& GetCheatProfileName() const { return m_cheatProfile; }
    const std::shared_ptr<Misc::BaseStatistik>& GetStatistik() const { return m_statistic; }
    // The game in progress; empty between games.
    const std::shared_ptr<Misc::BaseStatistik>& GetGameStatistik() const { return m_description.statistics; }

    // The limit plus, in casual mode, its addition, saturating at no limit.
    std::uint32_t EffectiveLimit() const;
    // A double as a signed 32-bit number: truncated toward zero, clamped to the range, NaN as 0.
    static std::int32_t ClampToInt32(double value);

private:
    // The item of the parent category when it is one of this class.
    MahjonggLevelCategories* ParentItem() const;

    std::wstring m_textId;
    LevelDescription m_description;
    std::uint32_t m_stars = 0;
    std::uint32_t m_starsNeeded = 0;
    std::uint32_t m_beaten = 0;
    std::uint32_t m_tippUndoMixToBeat = kNoLimit;
    float m_timeToBeat = -1.0f;
    float m_timePerStone = 2.0f;
    float m_timeToBeatAddCasual = 0.0f;
    std::uint32_t m_tippUndoMixToBeatAddCasual = 0;
    float m_timePerStoneAddCasual = 0.0f;
    std::wstring m_cheatProfile;
    std::shared_ptr<Misc::BaseStatistik> m_statistic;
    std::shared_ptr<Highscores> m_highscores;
    // The list as SaveGlobalState wrote it last, and the entries it held then. An entry does not
    // change once listed: its statistic is that of a finished game.
    mutable Engine::XML::Node m_savedHighscores;
    mutable std::vector<Highscores::EntryPtr> m_savedEntries;
};

} // namespace Mahjongg

namespace Engine {
template <>
struct ReadableTypeName<Mahjongg::MahjonggLevelCategories> {
    static std::wstring Get() { return L"class Mahjongg::MahjonggLevelCategories"; }
};
} // namespace Engine
