// The items of the level category trees: thresholds, goals, stars, statistics and highscores.
#include "mahjongg/shell/MahjonggLevelCategories.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine/foundation/Attribute.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/resources/NodeFile.h"
#include "mahjongg/level/CasualModeValueManagement.h"
#include "mahjongg/shell/MahjonggLevelCategoriesLoader.h"
#include "misc/BaseStatistik.h"
#include "misc/Category.h"
#include "misc/ProfilManager.h"
#include "misc/StatistikChangeType.h"
#include "support/MakeNode.h"

namespace LevelCategoriesTests {

using Engine::XML::Node;
using Mahjongg::LevelType;
using Mahjongg::MahjonggLevelCategories;
using Manager = Misc::ProfilManager<Misc::BaseProfil>;

// The value that an unlimited or too large number of moves saturates to in the expectations below.
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();

using TestSupport::ParseNode;

// The node's tree in one line; the time stamp of a highscore shows as "*".
std::wstring Compact(const Node& node)
{
    // The predicate picks the attributes to mask. In a HIGHSCORE node that is everything except
    // NAME and SCORE, because the remaining attributes hold the clock time of the run and would
    // make the expected text differ each time.
    return TestSupport::Compact(node, [](const Node& owner, const std::wstring& attribute) {
        return owner.GetName() == L"HIGHSCORE" && attribute != L"NAME" && attribute != L"SCORE";
    });
}

// Casual mode for a scope.
struct CasualMode {
    // The switch is static and so shared by all items, which is why it is tied to a scope: a
    // failed assertion that leaves the test early still runs the destructor.
    explicit CasualMode(bool on) { Mahjongg::CasualModeValueManagement<Misc::BaseProfil>::SetCasualGame(on); }
    // This sets false and does not restore an earlier value, so an inner scope would also end
    // casual mode for the outer one.
    ~CasualMode() { Mahjongg::CasualModeValueManagement<Misc::BaseProfil>::SetCasualGame(false); }
};

// The NORMAL tree of a category file.
struct Tree {
    explicit Tree(const std::wstring& file)
        : root(loader.Load(ParseNode(file)))
    {
    }

    // Looks an item up by category name at any depth and returns a reference into the tree, so the
    // Tree has to outlive it. The cast throws if the category holds an item of another type.
    MahjonggLevelCategories& Item(const std::wstring& name) const
    {
        const std::shared_ptr<Misc::Category> category = name == root->GetName() ? root : root->FindByName(name, true);
        EXPECT_TRUE(category) << Engine::ToNarrowString(name);
        return dynamic_cast<MahjonggLevelCategories&>(*category->GetItem());
    }

    // Has to stay declared before root: members are initialised in declaration order, and the
    // constructor calls loader.Load to fill root.
    Mahjongg::MahjonggLevelCategoriesLoader loader{LevelType::NORMAL};
    std::shared_ptr<Misc::Category> root;
};

// Two players, Anna active; the file is never written.
struct Players {
    // The profiles and the manager exist before this body runs, since their default initialisers
    // come first. The flag passed with each profile makes Anna the active one.
    Players()
    {
        manager->AddProfil(false, bert);
        manager->AddProfil(true, anna);
    }
    std::shared_ptr<Manager> manager = std::make_shared<Manager>(5, L"");
    std::shared_ptr<Misc::BaseProfil> anna = std::make_shared<Misc::BaseProfil>(L"Anna");
    std::shared_ptr<Misc::BaseProfil> bert = std::make_shared<Misc::BaseProfil>(L"Bert");
};

// A game statistic as a level leaves it.
void Record(MahjonggLevelCategories& item, double played, double helps, bool win)
{
    // Opens the game statistic that GetGoalsLeft and EvaluateGame work on; until then an item has
    // no game and both report that instead of a result.
    item.StartGameStatistik();
    const auto& game = item.GetGameStatistik();
    game->ChangeValue(L"PLAYED_TIME", played, Misc::StatistikChangeType::SET, true);
    // All helps are booked as undos and the tips are set to 0, so the sum held against the limit
    // is exactly the helps argument.
    game->ChangeValue(L"UNDOS", helps, Misc::StatistikChangeType::SET, true);
    game->ChangeValue(L"TIPP", 0.0, Misc::StatistikChangeType::SET, true);
    // Without a win the value is left out altogether, not written as 0, and the expected
    // statistics then lack it too.
    if (win)
        game->ChangeValue(L"WIN", 1.0, Misc::StatistikChangeType::SET, true);
}

TEST(MahjonggLevelCategories, LoaderReadsEveryNodeWithItsDefaults)
{
    // With no keys, the text id falls back to the name, the time is -1 for "not set", and the
    // limit is 4294967295, the largest unsigned 32-bit value. The cheat name is read from the
    // outermost node and not from the category; an empty one is kept as empty and does not fall
    // back to the default.
    const struct {
        const char* what;
        std::wstring file;
        std::wstring item;
        std::wstring expected;
    } cases[] = {
        {"defaults on the root", LR"(<C><CATEGORIES_NORMAL NAME="R"/></C>)", L"R",
         L"text R, stars needed 0, time -1, per stone 2, limit 4294967295, cheat KVRTZ"},
        {"every key on a level",
         LR"(<C CHEAT_PROFILE="Zed"><CATEGORIES_NORMAL VAR_NAME="LEVEL"><LEVEL NAME="L" TEXT_ID="T_L" STARS_NEEDED="3")"
         LR"( TIME_TO_BEAT="90" TIME_PER_STONE="1.5" TIPP_UNDO_MIX_TO_BEAT="4" LEVEL_FILE="b.brd"/></CATEGORIES_NORMAL></C>)",
         L"L", L"text T_L, stars needed 3, time 90, per stone 1.5, limit 4, cheat Zed"},
        {"an empty cheat name", LR"(<C CHEAT_PROFILE=""><CATEGORIES NAME="R"/></C>)", L"R",
         L"text R, stars needed 0, time -1, per stone 2, limit 4294967295, cheat "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Tree tree(c.file);
        ASSERT_TRUE(tree.root);
        const MahjonggLevelCategories& item = tree.Item(c.item);
        std::wostringstream text;
        text << L"text " << item.GetTextId() << L", stars needed " << item.GetStarsNeeded() << L", time "
             << item.GetTimeToBeatSetting() << L", per stone " << item.GetTimePerStone() << L", limit "
             << item.GetTippUndoMixToBeat() << L", cheat " << item.GetCheatProfileName();
        EXPECT_EQ(text.str(), c.expected);
    }
    // The tree is loaded for NORMAL, yet the level's own TYPE decides the type in its description.
    Tree tree(LR"(<C><CATEGORIES_NORMAL VAR_NAME="LEVEL"><LEVEL NAME="L" LEVEL_FILE="b.brd" TYPE="DRAGON"/>)"
              LR"(</CATEGORIES_NORMAL></C>)");
    EXPECT_EQ(tree.Item(L"L").GetDescription().levelFile, L"b.brd");
    EXPECT_EQ(tree.Item(L"L").GetDescription().type, LevelType::DRAGON);
    // The level's statistic counts in its category's.
    EXPECT_EQ(tree.Item(L"L").GetStatistik()->GetParent(), tree.Item(tree.root->GetName()).GetStatistik().get());
}

TEST(MahjonggLevelCategories, TimeToBeat)
{
    // A set time wins over the time per stone, and each has its own casual addition. Without a set
    // time, 10 stones in casual mode give 10 * (2 + 1) = 30 and the addition of 50 is ignored;
    // with one, 120 + 30 = 150. Zero counts as set, so 144 stones still give 0 and not 288.
    const struct {
        const char* what;
        std::wstring keys;
        std::int32_t stones;
        bool casual;
        float expected;
    } cases[] = {
        {"per stone, before the first deal", L"", 0, false, 0.0f},
        {"per stone of the deal", L"", 144, false, 288.0f},
        {"its own per stone", L"TIME_PER_STONE=\"0.5\"", 10, false, 5.0f},
        {"per stone, casual", L"TIME_PER_STONE_ADD_CASUAL=\"1\" TIME_TO_BEAT_ADD_CASUAL=\"50\"", 10, true, 30.0f},
        {"a set time", L"TIME_TO_BEAT=\"120\" TIME_TO_BEAT_ADD_CASUAL=\"30\"", 144, false, 120.0f},
        {"a set time, casual", L"TIME_TO_BEAT=\"120\" TIME_TO_BEAT_ADD_CASUAL=\"30\"", 144, true, 150.0f},
        {"zero is a set time", L"TIME_TO_BEAT=\"0\"", 144, false, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CasualMode casual(c.casual);
        Tree tree(L"<C><CATEGORIES NAME=\"R\" " + c.keys + L"/></C>");
        MahjonggLevelCategories& item = tree.Item(L"R");
        // The stone count is not in the file. It is written through the description here, as a
        // stand for a dealt board; at 0 stones the time per stone yields 0.
        item.GetDescription().stoneCount = c.stones;
        EXPECT_FLOAT_EQ(item.GetTimeToBeat(), c.expected);
    }
}

TEST(MahjonggLevelCategories, GoalsLeftWhilePlaying)
{
    // The moves left are those that still keep the goal, which demands fewer helps than the limit:
    // limit 5 with 2 helps leaves 5 - 2 - 1 = 2, and limit 2 with 2 helps gives -1. In casual mode
    // the addition raises the limit first, so 5 + 10 - 2 - 1 = 12.
    const struct {
        const char* what;
        std::wstring keys;
        bool casual;
        double helps;
        std::int32_t movesLeft;
    } cases[] = {
        {"a limit", L"TIPP_UNDO_MIX_TO_BEAT=\"5\"", false, 2, 2},
        {"the limit reached", L"TIPP_UNDO_MIX_TO_BEAT=\"2\"", false, 2, -1},
        // No limit is far above any game, not the -1 of a signed reading.
        {"no limit", L"", false, 2, kIntMax},
        {"casual addition", L"TIPP_UNDO_MIX_TO_BEAT=\"5\" TIPP_UNDO_MIX_TO_BEAT_ADD_CASUAL=\"10\"", true, 2, 12},
        // The sum saturates instead of wrapping to a few moves.
        {"casual addition to no limit", L"TIPP_UNDO_MIX_TO_BEAT_ADD_CASUAL=\"10\"", true, 2, kIntMax},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CasualMode casual(c.casual);
        Tree tree(L"<C><CATEGORIES NAME=\"R\" TIME_TO_BEAT=\"100\" " + c.keys + L"/></C>");
        MahjonggLevelCategories& item = tree.Item(L"R");
        // The odd start values show that a refused call leaves both outputs alone; 0 or -1 could
        // be mistaken for a result.
        float timeLeft = -7.0f;
        std::int32_t movesLeft = -7;
        EXPECT_FALSE(item.GetGoalsLeft(timeLeft, movesLeft)) << "no game";
        EXPECT_EQ(timeLeft, -7.0f);
        EXPECT_EQ(movesLeft, -7);
        // With 40 seconds played of the 100 set in the file, 60 are left in every case, since the
        // casual keys of this table touch only the helps.
        Record(item, 40.0, c.helps, false);
        EXPECT_TRUE(item.GetGoalsLeft(timeLeft, movesLeft));
        EXPECT_FLOAT_EQ(timeLeft, 60.0f);
        EXPECT_EQ(movesLeft, c.movesLeft);
    }
}

TEST(MahjonggLevelCategories, EvaluateGame)
{
    // The goals are bits: 1 for the time, 2 for the helps, 4 for the win. Limit 3 with 1 help in
    // 60 of 100 seconds reaches 1 + 2 + 4 = 7. Both thresholds must be undercut, so 100 seconds
    // and 3 helps leave only the 4. Losing clears all bits and turns the margins negative. After a
    // win the moves margin is positive even where that goal was missed: limit 3 gives 1 for 1 help
    // and for 3 helps alike.
    const struct {
        const char* what;
        std::wstring keys;
        double played;
        double helps;
        bool won;
        bool winValue;
        std::uint32_t goals;
        float timeMargin;
        std::int32_t movesMargin;
    } cases[] = {
        {"every goal", L"TIPP_UNDO_MIX_TO_BEAT=\"3\"", 60, 1, true, true, 7, 40.0f, 1},
        {"a lost game reaches none", L"TIPP_UNDO_MIX_TO_BEAT=\"3\"", 60, 1, false, true, 0, -40.0f, -1},
        {"limit 0 is never met", L"TIPP_UNDO_MIX_TO_BEAT=\"0\"", 60, 0, true, true, 5, 40.0f, 1},
        {"no limit is always met", L"", 60, 1000, true, true, 7, 40.0f, kIntMax},
        {"the time equalled is missed", L"TIPP_UNDO_MIX_TO_BEAT=\"3\"", 100, 3, true, true, 4, 0.0f, 1},
        {"a win needs its value", L"TIPP_UNDO_MIX_TO_BEAT=\"3\"", 60, 1, true, false, 3, 40.0f, 1},
        // A played time read from a file is no number: the margin stays a number.
        {"not a number", L"TIPP_UNDO_MIX_TO_BEAT=\"3\"", std::nan(""), std::nan(""), true, true, 4, NAN, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Players players;
        Tree tree(L"<C><CATEGORIES NAME=\"R\" TIME_TO_BEAT=\"100\" " + c.keys + L"/></C>");
        // The manager has to be attached before the game is evaluated, because the highscore entry
        // takes the name of the active profile.
        tree.root->SetProfilManager(players.manager);
        MahjonggLevelCategories& item = tree.Item(L"R");
        // The recorded WIN value and the won argument passed below are separate inputs: won as
        // false drops all goals, while a missing WIN value costs only bit 4.
        Record(item, c.played, c.helps, c.winValue);
        std::uint32_t goals = 99;
        float timeMargin = 0.0f;
        std::int32_t movesMargin = 0;
        const std::uint32_t count = item.EvaluateGame(goals, timeMargin, movesMargin, 500.0, c.won, true);
        EXPECT_EQ(goals, c.goals);
        // The returned count is the number of goal bits set, for example 3 for 7 and 2 for 5, and
        // it is also what a first game earns in stars.
        EXPECT_EQ(count, static_cast<std::uint32_t>(std::popcount(c.goals)));
        // NaN compares unequal even to itself, so this case needs a check of its own.
        if (std::isnan(c.timeMargin)) {
            EXPECT_TRUE(std::isnan(timeMargin));
        } else {
            EXPECT_FLOAT_EQ(timeMargin, c.timeMargin);
        }
        EXPECT_EQ(movesMargin, c.movesMargin);
        EXPECT_EQ(item.GetStars(), count);
        EXPECT_EQ(item.GetBeaten(), c.goals);
        // The last argument of EvaluateGame ends the game, which drops its statistic; anything
        // needed from it has to be read or changed before.
        EXPECT_FALSE(item.GetGameStatistik()) << "finished";
        // Every game is offered to the highscores, won or lost, with its statistic.
        ASSERT_EQ(item.GetHighscoreList()->GetCount(), 1u);
        EXPECT_EQ(item.GetHighscoreList()->GetHighscore(0)->GetName(), L"Anna");
        EXPECT_TRUE(item.GetHighscoreList()->GetHighscore(0)->GetStatistik());
    }
}

TEST(MahjonggLevelCategories, EvaluateGameWithoutAProfileOrAGame)
{
    Tree tree(LR"(<C><CATEGORIES NAME="R" TIME_TO_BEAT="100"/></C>)");
    // No manager is attached to this tree, so there is no active profile.
    MahjonggLevelCategories& item = tree.Item(L"R");
    std::uint32_t goals = 99;
    float timeMargin = -3.0f;
    std::int32_t movesMargin = -3;
    // No game statistic: no goal and the margins untouched; no profile: no highscore entry.
    EXPECT_EQ(item.EvaluateGame(goals, timeMargin, movesMargin, 10.0, true, true), 0u);
    // Unlike the margins, the goals are written even without a game: the 99 has to be replaced by
    // 0.
    EXPECT_EQ(goals, 0u);
    EXPECT_EQ(timeMargin, -3.0f);
    EXPECT_EQ(movesMargin, -3);
    EXPECT_EQ(item.GetHighscoreList()->GetCount(), 0u);
    Record(item, 10.0, 0.0, true);
    // 10 of 100 seconds, no limit on helps and a recorded win make three goals. With false as the
    // last argument the game statistic survives, so the same game can be evaluated again.
    EXPECT_EQ(item.EvaluateGame(goals, timeMargin, movesMargin, 10.0, true, false), 3u);
    EXPECT_TRUE(item.GetGameStatistik()) << "kept without finish";
    EXPECT_EQ(item.GetHighscoreList()->GetCount(), 0u);
}

// Stars are the best game of a level; every ancestor holds the sum of the increases.
TEST(MahjonggLevelCategories, StarsOnAThreeLevelTree)
{
    Players players;
    Tree tree(LR"(<C><CATEGORIES NAME="R"><CATEGORY NAME="A" VAR_NAME="LEVEL" STARS_NEEDED="2">)"
              LR"(<LEVEL NAME="L1" TIME_TO_BEAT="100" TIPP_UNDO_MIX_TO_BEAT="1"/><LEVEL NAME="L2" TIME_TO_BEAT="100"/>)"
              LR"(</CATEGORY></CATEGORIES></C>)");
    tree.root->SetProfilManager(players.manager);
    MahjonggLevelCategories& l1 = tree.Item(L"L1");
    // The games build on each other, so their order matters. The first beats time and win, 1 + 4 =
    // 5, and the second helps and win, 2 + 4 = 6. The beaten bits are merged, 5 | 6 = 7, but the
    // stars stay at the better single game, 2. The third game raises L1 to 3, so the ancestors
    // gain 1 and not 3. L2 then adds 2, which makes 5.
    const struct {
        MahjonggLevelCategories* level;
        double played;
        double helps;
        std::uint32_t starsOfLevel;
        std::uint32_t beatenOfLevel;
        std::uint32_t starsOfRoot;
    } games[] = {
        {&l1, 50, 5, 2, 5, 2},                  // time and win
        {&l1, 500, 0, 2, 7, 2},                 // moves and win: no more than before
        {&l1, 50, 0, 3, 7, 3},                  // all three: one more
        {&tree.Item(L"L2"), 500, 0, 2, 6, 5},   // another level adds its own
    };
    for (const auto& game : games) {
        SCOPED_TRACE(Engine::ToNarrowString(game.level->GetName()));
        Record(*game.level, game.played, game.helps, true);
        std::uint32_t goals = 0;
        float timeMargin = 0.0f;
        std::int32_t movesMargin = 0;
        game.level->EvaluateGame(goals, timeMargin, movesMargin, 1.0, true, true);
        EXPECT_EQ(game.level->GetStars(), game.starsOfLevel);
        EXPECT_EQ(game.level->GetBeaten(), game.beatenOfLevel);
        // A and R hold the same sum because A is the only category below R.
        EXPECT_EQ(tree.Item(L"A").GetStars(), game.starsOfRoot);
        EXPECT_EQ(tree.Item(L"R").GetStars(), game.starsOfRoot);
    }
    EXPECT_TRUE(l1.HasStars(3));
    // L1 itself has 3 stars; the 5 are found in the sums of A and R.
    EXPECT_TRUE(l1.HasStars(5)) << "an ancestor has them";
    EXPECT_FALSE(l1.HasStars(6));
    // The shortfall is counted from the same best sum, 8 - 5 = 3.
    EXPECT_EQ(l1.GetMissingStars(8), 3u);
    // More stars than needed must give 0; the result is unsigned and a plain subtraction would
    // wrap.
    EXPECT_EQ(l1.GetMissingStars(2), 0u);
    std::uint32_t bits = 0;
    EXPECT_EQ(tree.Item(L"L2").GetBeatenGoals(bits), 2u);
    EXPECT_EQ(bits, 6u);
}

// What a two-level tree writes into the profile and into the manager, and reads back.
TEST(MahjonggLevelCategories, ProfileAndManagerNodes)
{
    Players players;
    const std::wstring file = LR"(<C><CATEGORIES NAME="R" SAVE_NAME="CATS"><CATEGORY NAME="A" VAR_NAME="LEVEL">)"
                              LR"(<LEVEL NAME="L" TIME_TO_BEAT="100"/><LEVEL NAME="M"/></CATEGORY></CATEGORIES></C>)";
    {
        // The first tree lives only in this block, so what is read back further down can come only
        // from the nodes held by the manager and its profiles.
        Tree tree(file);
        tree.root->SetProfilManager(players.manager);
        MahjonggLevelCategories& level = tree.Item(L"L");
        Record(level, 30.0, 0.0, true);
        // Has to come before EvaluateGame, which ends the game and passes its values on to the
        // level's statistic and the highscore entry.
        level.GetGameStatistik()->ChangeValue(L"POINTS", 250.0, Misc::StatistikChangeType::SET, true);
        std::uint32_t goals = 0;
        float timeMargin = 0.0f;
        std::int32_t movesMargin = 0;
        level.EvaluateGame(goals, timeMargin, movesMargin, 250.0, true, true);
        // Called on the root, it writes the whole tree below it.
        tree.root->StoreState();
    }
    std::wstring stored;
    for (const Node& child : players.anna->GetVariableNode().GetChildNodes())
        stored += Compact(child);
    // Both categories show the same numbers as the level, because L's game is the only one played.
    // M has nothing to save and leaves no node.
    const std::wstring statistic = L"STATISTIK[PLAYED_TIME=30,POINTS=250,TIPP=0,UNDOS=0,WIN=1,]";
    // Each category's statistic holds its levels' games; only the level beat goals.
    EXPECT_EQ(stored, L"CATS[STARS=3,NAME=R,](" + statistic + L" CATS[STARS=3,NAME=A,](" + statistic +
                          L" LEVEL[STARS=3,BEATEN=7,NAME=L,](" + statistic + L" ) ) )");
    // Highscores are shared by all players and so go to the manager's global variables, while
    // stars, goals and statistics go to Anna's own node.
    std::wstring global;
    for (const Node& child : players.manager->GetGlobalVariables().GetChildNodes())
        global += Compact(child);
    // Only the level that has highscores writes any.
    EXPECT_EQ(global, L"CATS[NAME=R,](CATS[NAME=A,](LEVEL[NAME=L,](HIGHSCORES[](HIGHSCORE[NAME=Anna,SCORE=250,DAY=*,"
                      L"MON=*,YEAR=*,HOUR=*,MIN=*,SEC=*,](" + statistic + L" ) ) ) ) )");

    // Read back by a new tree: nothing lost.
    Tree again(file);
    // Attaching the manager is what loads the saved state; the new tree knows only its file until
    // then.
    again.root->SetProfilManager(players.manager);
    MahjonggLevelCategories& level = again.Item(L"L");
    EXPECT_EQ(level.GetStars(), 3u);
    EXPECT_EQ(level.GetBeaten(), 7u);
    EXPECT_EQ(level.GetStatistik()->GetValue(L"PLAYED_TIME"), 30.0);
    // The root gets its statistic back as well, not just the level.
    EXPECT_EQ(again.Item(L"R").GetStatistik()->GetValue(L"POINTS"), 250.0);
    ASSERT_EQ(level.GetHighscoreList()->GetCount(), 1u);
    EXPECT_EQ(level.GetHighscoreList()->GetHighscore(0)->GetScore(), 250.0);
    EXPECT_EQ(level.GetHighscoreList()->GetHighscore(0)->GetStatistik()->GetValue(L"POINTS"), 250.0);
    EXPECT_EQ(again.Item(L"R").GetStars(), 3u);
}

TEST(MahjonggLevelCategories, TheCheatProfileByNameAndRename)
{
    // The names of a case are applied in turn to the same profile, each with the cheat state
    // expected after it, so a rename has to take effect at once in both directions.
    const struct {
        const char* what;
        std::wstring cheatKey;
        std::vector<std::wstring> names;
        std::vector<bool> cheat;
    } cases[] = {
        {"default name, renamed to it and away", L"", {L"KVRTZ", L"Anna"}, {true, false}},
        {"exact and case-sensitive", L"", {L"kvrtz"}, {false}},
        {"a name of the file", L" CHEAT_PROFILE=\"Zed\"", {L"KVRTZ", L"Zed"}, {false, true}},
        {"switched off", L" CHEAT_PROFILE=\"\"", {L"KVRTZ", L""}, {false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Players players;
        Tree tree(L"<C" + c.cheatKey + L"><CATEGORIES NAME=\"R\" SAVE_NAME=\"CATS\" TIME_TO_BEAT=\"100\"/></C>");
        tree.root->SetProfilManager(players.manager);
        MahjonggLevelCategories& item = tree.Item(L"R");
        // A slow game without a win and without a limit on helps reaches only bit 2, hence one
        // star. It is played under the name Anna, before any rename.
        Record(item, 500.0, 0.0, false);
        std::uint32_t goals = 0;
        float timeMargin = 0.0f;
        std::int32_t movesMargin = 0;
        item.EvaluateGame(goals, timeMargin, movesMargin, 1.0, true, true);
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            SCOPED_TRACE(Engine::ToNarrowString(c.names[i]));
            // An empty name is not applied, so the last case checks the second time with the
            // profile still called KVRTZ: an empty cheat name matches nobody.
            if (!c.names[i].empty())
                players.anna->SetName(c.names[i]);
            EXPECT_EQ(item.IsCheat(), c.cheat[i]);
            std::uint32_t bits = 0;
            // The cheat changes the answer and not the record: all three goals are reported while
            // it is active, and the one really beaten comes back after the rename.
            EXPECT_EQ(item.GetBeatenGoals(bits), c.cheat[i] ? 3u : 1u);
            EXPECT_EQ(bits, c.cheat[i] ? 7u : 2u);
            // Stars and beaten goals stay in memory only while cheating.
            Node saved;
            item.SaveProfileState(saved);
            EXPECT_EQ(saved.FindAttribute(L"STARS") != nullptr, !c.cheat[i]);
            EXPECT_EQ(saved.FindAttribute(L"BEATEN") != nullptr, !c.cheat[i]);
            // The star count is not raised by cheating either.
            EXPECT_EQ(item.GetStars(), 1u);
        }
    }
}

TEST(MahjonggLevelCategories, ClampToInt32)
{
    // Fractions are cut towards zero, so -2.9 gives -2. Values beyond the range stop at its ends
    // and NaN becomes 0; a bare cast would be undefined behaviour for both.
    const struct {
        double value;
        std::int32_t expected;
    } cases[] = {
        {0.0, 0},        {-2.9, -2},           {2.9, 2},
        {4294967295.0, kIntMax}, {-1e12, std::numeric_limits<std::int32_t>::min()},
        {std::nan(""), 0}, {INFINITY, kIntMax},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(MahjonggLevelCategories::ClampToInt32(c.value), c.expected);
    }
}

// Every bundled level sets both thresholds, so the display never shows a clamped "no limit".
TEST(MahjonggLevelCategories, BundledLevelsSetTheirThresholds)
{
    std::ifstream in(std::filesystem::path(VERDALUNE_CONTENT_DIR) / "level" / "categories.cat", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Node file;
    ASSERT_TRUE(Engine::XML::NodeFile::Deserialize(file, Engine::ToWideString(bytes, 65001)));
    EXPECT_EQ(file.CountChildren(L"TEXT_FILE"), 1u);
    std::size_t levels = 0;
    for (const auto type : {LevelType::NORMAL, LevelType::DRAGON, LevelType::PHARAO}) {
        Mahjongg::MahjonggLevelCategoriesLoader loader(type);
        const std::shared_ptr<Misc::Category> root = loader.Load(file);
        ASSERT_TRUE(root);
        EXPECT_EQ(loader.GetCheatProfile(), L"KVRTZ");
        for (const auto& level : root->GetSubCategoriesByVarName(L"LEVEL")) {
            SCOPED_TRACE(Engine::ToNarrowString(level->GetName()));
            const auto& item = dynamic_cast<const MahjonggLevelCategories&>(*level->GetItem());
            EXPECT_NE(item.GetTippUndoMixToBeat(), MahjonggLevelCategories::kNoLimit);
            ++levels;
        }
    }
    // Without this count the test would pass if no level were found at all, as the inner loop
    // would check nothing.
    EXPECT_GT(levels, 0u);
}

} // namespace LevelCategoriesTests
