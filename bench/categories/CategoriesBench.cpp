// The game framework's per-player bookkeeping of categories, unlocks and highscores: level
// category trees of 3 level types x 10 categories x 30 levels with the game's level category
// items, loaded from their file (budget 15 ms for the three), storing their state into the
// active profile (budget 2 ms) and following a profile switch, which stores, resets and loads
// each tree (no file written; budget 6 ms, and 25 ms once every level holds five highscores,
// which the trees then also store into the manager before a file write, budget 50 ms); a
// finished game evaluated into its level (budget 20 us) and the goals left while playing (budget
// 0.5 us); a three-level unlock condition of 20 entries evaluated (budget 5 us); and a highscore
// list of 100 entries sorted as they arrive (budget 20 us).

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/Attribute.h"
#include "engine/engine/foundation/Node.h"
#include "mahjongg/shell/MahjonggLevelCategories.h"
#include "mahjongg/shell/MahjonggLevelCategoriesLoader.h"
#include "misc/BaseStatistik.h"
#include "misc/StatistikChangeType.h"
#include "misc/BaseCategoryItem.h"
#include "misc/BaseHighscore.h"
#include "misc/Category.h"
#include "misc/HighscoreList.h"
#include "misc/ProfilManager.h"
#include "misc/UnlockManager.h"

namespace {

// With 10 categories of 30 levels, a tree has 310 entries below its root, and the three trees have
// 930. The expected unlock counts in main are derived from these two constants.
constexpr int kCategories = 10;
constexpr int kLevels = 30;
constexpr int kStoreRounds = 200;
constexpr double kStoreBudgetMilliseconds = 2.0;
constexpr int kLoadRounds = 20;
constexpr double kLoadBudgetMilliseconds = 15.0;
constexpr int kSwitchRounds = 200;
constexpr double kSwitchBudgetMilliseconds = 6.0;
constexpr int kHighscoreSwitchRounds = 40;
constexpr double kHighscoreSwitchBudgetMilliseconds = 25.0;
constexpr double kHighscoreStoreBudgetMilliseconds = 50.0;
constexpr int kEvaluateRounds = 20000;
constexpr double kEvaluateBudgetMicroseconds = 20.0;
constexpr int kGoalsLeftRounds = 1000000;
constexpr double kGoalsLeftBudgetMicroseconds = 0.5;
constexpr int kConditionRounds = 200000;
constexpr double kConditionBudgetMicroseconds = 5.0;
// Serves both as the number of entries added and as the size the list is made with, so the sort
// check can expect all of them to be kept.
constexpr std::uint32_t kHighscores = 100;
constexpr int kSortRounds = 20000;
constexpr double kSortBudgetMicroseconds = 20.0;

using Clock = std::chrono::steady_clock;
using Manager = Misc::ProfilManager<Misc::BaseProfil>;

// Gives fractional microseconds for a whole loop. Callers divide by their round count, and by 1000
// first where the budget is in milliseconds.
double MicrosecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Builds the category file in memory, so the load figure contains no disk access or text parsing.
// AddChild returns a reference to the stored child, and each level of the tree is filled in
// through it.
Engine::XML::Node CategoryFile()
{
    Engine::XML::Node file(L"CATEGORIES");
    for (const wchar_t* type : {L"NORMAL", L"DRAGON", L"PHARAO"}) {
        Engine::XML::Node& root = file.AddChild(Engine::XML::Node(std::wstring(L"CATEGORIES_") + type));
        root.AddAttribute(Engine::XML::Attribute(L"SAVE_NAME", std::wstring(L"LEVEL_CATEGORIES_") + type));
        for (int c = 0; c < kCategories; ++c) {
            Engine::XML::Node& category = root.AddChild(Engine::XML::Node(std::wstring(L"CATEGORY_") + type));
            category.AddAttribute(Engine::XML::Attribute(L"NAME", std::wstring(type) + L"_" + std::to_wstring(c)));
            category.AddAttribute(Engine::XML::Attribute(L"VAR_NAME", std::wstring(L"LEVEL")));
            // Only the first category starts unlocked. A profile without stored state therefore
            // counts one unlocked entry per tree, which is where the 3 expected for Bert comes
            // from.
            category.AddAttribute(Engine::XML::Attribute(L"DEFAULT_UNLOCKED", c == 0));
            for (int l = 0; l < kLevels; ++l) {
                Engine::XML::Node& level = category.AddChild(Engine::XML::Node(L"LEVEL"));
                // The name holds the category and level index but not the type, so LEVEL_0_7
                // occurs in all three trees and has to be looked up in one particular tree.
                level.AddAttribute(Engine::XML::Attribute(L"NAME", L"LEVEL_" + std::to_wstring(c) + L"_" + std::to_wstring(l)));
                level.AddAttribute(Engine::XML::Attribute(L"LEVEL_FILE", L"level\\board" + std::to_wstring(l) + L".lvl"));
                // Runs from 300 to 329 seconds. The game evaluated in main takes 120 seconds,
                // which is below the limit of every level.
                level.AddAttribute(Engine::XML::Attribute(L"TIME_TO_BEAT", 300.0f + static_cast<float>(l)));
                // Cycles through 0 to 4. Level 7, the one main plays, gets 7 % 5 = 2.
                level.AddAttribute(Engine::XML::Attribute(L"TIPP_UNDO_MIX_TO_BEAT", static_cast<std::uint32_t>(l % 5)));
            }
        }
    }
    return file;
}

// A player's stored state for one tree: every second level of every category unlocked.
Engine::XML::Node UnlockedHalf(const Misc::Category& root)
{
    // Every stored node is named after the save name of its parent: the category nodes carry the
    // root's save name, the level nodes that of their category. The NAME attribute tells siblings
    // apart.
    Engine::XML::Node state(root.GetSaveName());
    for (const auto& category : root.GetAllSubCategories(false)) {
        Engine::XML::Node& node = state.AddChild(Engine::XML::Node(root.GetSaveName()));
        int i = 0;
        for (const auto& level : category->GetAllSubCategories(false)) {
            // Keeps indices 0, 2, up to 28, which is 15 of 30 levels. The category nodes get no
            // UNLOCKED attribute of their own.
            if (i++ % 2 != 0)
                continue;
            Engine::XML::Node& stored = node.AddChild(Engine::XML::Node(category->GetSaveName()));
            stored.AddAttribute(Engine::XML::Attribute(L"UNLOCKED", true));
            stored.AddAttribute(Engine::XML::Attribute(L"NAME", level->GetName()));
        }
        node.AddAttribute(Engine::XML::Attribute(L"NAME", category->GetName()));
    }
    state.AddAttribute(Engine::XML::Attribute(L"NAME", root.GetName()));
    return state;
}

// Passing true makes the walk go through all depths, so categories and levels are counted alike.
// For Anna that is 1 default category plus 10 * 15 levels, or 151 per tree.
int CountUnlocked(const std::vector<std::shared_ptr<Misc::Category>>& trees)
{
    int unlocked = 0;
    for (const auto& tree : trees)
        for (const auto& category : tree->GetAllSubCategories(true))
            unlocked += category->GetItem()->IsUnlocked() ? 1 : 0;
    return unlocked;
}

// Entries at the top, two sub-conditions with entries, and under each two more.
Misc::UnlockCondition ThreeLevelCondition()
{
    // The counter is shared by all calls of the lambda, so names keep counting up across
    // conditions. The calls below add 4 + 2 * (2 + 2 * 2) = 16 entries, TUTORIAL_0 to TUTORIAL_15.
    int next = 0;
    const auto entries = [&next](Misc::UnlockCondition& condition, int count) {
        for (int i = 0; i < count; ++i, ++next) {
            Misc::UnlockConditionEntry entry;
            entry.name = L"TUTORIAL_" + std::to_wstring(next);
            // Numbers 0, 3, 6, 9, 12 and 15 compare a value; the other ten ask for the unlocked
            // state. Both kinds occur at every depth.
            entry.type = next % 3 == 0 ? Misc::UnlockConditionType::GREATER_SAME : Misc::UnlockConditionType::UNLOCKED;
            entry.value = 1;
            condition.entries.push_back(entry);
        }
    };
    Misc::UnlockCondition top;
    entries(top, 4);
    for (int s = 0; s < 2; ++s) {
        // The reference stays valid because only the nested list of sub grows while it is in use.
        // The next emplace_back on top.subConditions may move the elements, so it must not be kept
        // beyond this pass.
        Misc::UnlockCondition& sub = top.subConditions.emplace_back();
        entries(sub, 2);
        for (int t = 0; t < 2; ++t)
            entries(sub.subConditions.emplace_back(), 2);
    }
    return top;
}

} // namespace

int main()
{
    auto manager = std::make_shared<Manager>(5, L"");
    auto anna = std::make_shared<Misc::BaseProfil>(L"Anna");
    auto bert = std::make_shared<Misc::BaseProfil>(L"Bert");
    // Built once, ahead of the clock, and shared by all loads.
    const Engine::XML::Node file = CategoryFile();
    const auto loadStart = Clock::now();
    for (int round = 0; round < kLoadRounds; ++round) {
        // One round loads all three trees and drops them again, so the figure is for the three
        // together and includes their destruction.
        for (const auto type : {Mahjongg::LevelType::NORMAL, Mahjongg::LevelType::DRAGON, Mahjongg::LevelType::PHARAO}) {
            Mahjongg::MahjonggLevelCategoriesLoader loader(type);
            loader.Load(file);
        }
    }
    const double load = MicrosecondsSince(loadStart) / 1000.0 / kLoadRounds;
    std::vector<std::shared_ptr<Misc::Category>> trees;
    for (const auto type : {Mahjongg::LevelType::NORMAL, Mahjongg::LevelType::DRAGON, Mahjongg::LevelType::PHARAO}) {
        Mahjongg::MahjonggLevelCategoriesLoader loader(type);
        // Loaded again outside the timing, this time to be kept: the rest of main works on these
        // trees. The new tree is also needed at once to build Anna's stored state from its names.
        trees.push_back(loader.Load(file));
        anna->SetVariableNode(UnlockedHalf(*trees.back()));
    }
    // Anna is added as the active profile, with her state already in place. The trees are attached
    // to the manager only after that, and the count that follows expects them to have taken her
    // unlocks over.
    manager->AddProfil(false, bert);
    manager->AddProfil(true, anna);
    for (const auto& tree : trees)
        tree->SetProfilManager(manager);
    const int annasUnlocked = CountUnlocked(trees);

    const auto storeStart = Clock::now();
    for (int round = 0; round < kStoreRounds; ++round)
        for (const auto& tree : trees)
            tree->StoreState();
    const double store = MicrosecondsSince(storeStart) / 1000.0 / kStoreRounds;

    int bertsUnlocked = 0;
    const auto switchStart = Clock::now();
    // Even rounds select Bert and odd rounds Anna. Since Anna is active beforehand, every call is
    // a real change, and the even number of rounds ends on Anna again. Bert's unlocks can only be
    // counted while he is active, so the count of round 0 falls inside the timing.
    for (int round = 0; round < kSwitchRounds; ++round) {
        manager->SetActiveProfil(round % 2 == 0 ? bert : anna);
        if (round == 0)
            bertsUnlocked = CountUnlocked(trees);
    }
    const double profileSwitch = MicrosecondsSince(switchStart) / 1000.0 / kSwitchRounds;
    // Anna is expected to have 3 * (1 + 10 * 30 / 2) = 453 unlocked entries and Bert 3. Counting
    // Anna again after the last switch shows that her state survived a hundred rounds of storing
    // and loading.
    const bool followed = annasUnlocked == 3 * (1 + kCategories * kLevels / 2) && bertsUnlocked == 3 &&
                          CountUnlocked(trees) == annasUnlocked;

    // A game played on one level, evaluated (its highscore entry included) and its goals left.
    auto& level = dynamic_cast<Mahjongg::MahjonggLevelCategories&>(
        *trees.front()->FindByName(L"LEVEL_0_7", true)->GetItem());
    // Has to come before the two ChangeValue calls, which write into the game's statistic. They
    // describe a won game of 120 seconds on a level with a limit of 307.
    level.StartGameStatistik();
    level.GetGameStatistik()->ChangeValue(L"PLAYED_TIME", 120.0, Misc::StatistikChangeType::SET, true);
    level.GetGameStatistik()->ChangeValue(L"WIN", 1.0, Misc::StatistikChangeType::SET, true);
    std::uint32_t goalsReached = 0;
    const auto evaluateStart = Clock::now();
    for (int round = 0; round < kEvaluateRounds; ++round) {
        std::uint32_t goals = 0;
        float timeMargin = 0.0f;
        std::int32_t movesMargin = 0;
        // The round number goes in as the score, so every game beats the one before it. The check
        // below still expects just 5 entries in the list after 20,000 games. The return value kept
        // is that of the last round.
        goalsReached = level.EvaluateGame(goals, timeMargin, movesMargin, static_cast<double>(round), true, false);
    }
    const double evaluate = MicrosecondsSince(evaluateStart) / kEvaluateRounds;
    float timeLeft = 0.0f;
    std::int32_t movesLeft = 0;
    std::int64_t movesSum = 0;
    const auto goalsLeftStart = Clock::now();
    for (int round = 0; round < kGoalsLeftRounds; ++round) {
        level.GetGoalsLeft(timeLeft, movesLeft);
        // Summing uses the result of every call and checks it as well: the total has to equal the
        // number of rounds, that is, one move left per call.
        movesSum += movesLeft;
    }
    const double goalsLeft = MicrosecondsSince(goalsLeftStart) / kGoalsLeftRounds;
    const bool evaluated = goalsReached == 3 && level.GetHighscoreList()->GetCount() == 5 && movesSum == kGoalsLeftRounds;

    // Five highscores on every level, then the profile switch again: the trees also store and
    // load the lists in the profile manager's node.
    for (const auto& tree : trees) {
        for (const auto& category : tree->GetAllSubCategories(true)) {
            // The walk returns category items as well as level items, so both get highscores. The
            // cast is to a reference and throws std::bad_cast if an item has another type.
            auto& item = dynamic_cast<Mahjongg::MahjonggLevelCategories&>(*category->GetItem());
            for (int i = 0; i < 5; ++i) {
                auto statistic = std::make_shared<Misc::BaseStatistik>();
                // The five entries have times of 100 to 104 seconds and scores of 0 to 40 in steps
                // of 10.
                statistic->ChangeValue(L"PLAYED_TIME", 100.0 + i, Misc::StatistikChangeType::SET, true);
                item.GetHighscoreList()->AddHighscore(std::make_shared<Misc::BaseHighscore>(L"Anna", 10.0 * i, statistic));
            }
        }
    }
    const auto highscoreSwitchStart = Clock::now();
    // The earlier switch loop left Anna active, so starting with Bert again makes each round a
    // real change.
    for (int round = 0; round < kHighscoreSwitchRounds; ++round)
        manager->SetActiveProfil(round % 2 == 0 ? bert : anna);
    const double highscoreSwitch = MicrosecondsSince(highscoreSwitchStart) / 1000.0 / kHighscoreSwitchRounds;
    // Before the file is written the trees store the lists into the manager as well.
    const auto highscoreStoreStart = Clock::now();
    for (int round = 0; round < kHighscoreSwitchRounds; ++round)
        for (const auto& tree : trees)
            tree->StoreState();
    const double highscoreStore = MicrosecondsSince(highscoreStoreStart) / 1000.0 / kHighscoreSwitchRounds;

    Misc::UnlockManager unlocks;
    // Twenty unlocks cover all the names the condition uses. Their second argument alternates
    // between 1 and 2.
    for (int i = 0; i < 20; ++i)
        unlocks.GetOrCreateUnlock(L"TUTORIAL_" + std::to_wstring(i), 1 + i % 2, false, 0);
    const Misc::UnlockCondition condition = ThreeLevelCondition();
    int met = 0;
    const auto conditionStart = Clock::now();
    // Nothing changes between rounds, so the answer must be the same each time. The check at the
    // end accepts met as either 0 or the full number of rounds: it tests that the rounds agree,
    // not which answer they give.
    for (int round = 0; round < kConditionRounds; ++round)
        met += unlocks.CheckCondition(condition) ? 1 : 0;
    const double check = MicrosecondsSince(conditionStart) / kConditionRounds;

    std::vector<std::shared_ptr<Misc::BaseHighscore>> entries;
    std::uint32_t seed = 12345;
    for (std::uint32_t i = 0; i < kHighscores; ++i) {
        // A fixed seed and unsigned arithmetic, which wraps around by definition, give the same
        // scores on every run and platform. The scores lie between 0 and 999, so equal ones can
        // occur.
        seed = seed * 69069u + 12345u;
        entries.push_back(std::make_shared<Misc::BaseHighscore>(L"Player", static_cast<double>(seed % 1000), nullptr));
    }
    Misc::HighscoreList<Misc::BaseHighscore> list(kHighscores);
    bool sorted = true;
    const auto sortStart = Clock::now();
    for (int round = 0; round < kSortRounds; ++round) {
        // Emptying the list is part of the timed round. The entries themselves are created
        // beforehand and shared, so no round allocates highscores.
        list.Clear();
        for (const auto& entry : entries)
            list.AddHighscore(entry);
        // Once false, sorted stays false. Only the two ends are compared, with the highest score
        // expected first.
        sorted = sorted && list.GetCount() == kHighscores &&
                 list.GetHighscore(0)->GetScore() >= list.GetHighscore(kHighscores - 1)->GetScore();
    }
    const double sort = MicrosecondsSince(sortStart) / kSortRounds;

    std::printf("categories: 3 trees of %d categories x %d levels loaded: %.3f ms (budget %.0f ms)\n", kCategories,
                kLevels, load, kLoadBudgetMilliseconds);
    std::printf("categories: StoreState of 3 trees of %d categories x %d levels into a profile: %.3f ms (budget %.0f ms)\n",
                kCategories, kLevels, store, kStoreBudgetMilliseconds);
    std::printf("categories: a profile switch (store, reset, load) of them: %.3f ms (budget %.0f ms)%s\n", profileSwitch,
                kSwitchBudgetMilliseconds, followed ? "" : " WRONG RESULT");
    std::printf("categories: the same switch with 5 highscores on every level: %.3f ms (budget %.0f ms)\n",
                highscoreSwitch, kHighscoreSwitchBudgetMilliseconds);
    std::printf("categories: StoreState with them, as before the file is written: %.3f ms (budget %.0f ms)\n",
                highscoreStore, kHighscoreStoreBudgetMilliseconds);
    std::printf("categories: EvaluateGame of a won game: %.3f us (budget %.0f us)%s\n", evaluate,
                kEvaluateBudgetMicroseconds, evaluated ? "" : " WRONG RESULT");
    std::printf("categories: GetGoalsLeft: %.4f us (budget %.1f us)\n", goalsLeft, kGoalsLeftBudgetMicroseconds);
    std::printf("unlocks: CheckCondition on three levels of 20 entries: %.3f us (budget %.0f us)%s\n", check,
                kConditionBudgetMicroseconds, met == kConditionRounds || met == 0 ? "" : " WRONG RESULT");
    std::printf("highscores: a list of %u entries sorted as they arrive: %.2f us (budget %.0f us)%s\n", kHighscores, sort,
                kSortBudgetMicroseconds, sorted ? "" : " WRONG RESULT");
    // Evaluated after all the printing, so a run over budget still shows every figure.
    const bool fast = load <= kLoadBudgetMilliseconds && store <= kStoreBudgetMilliseconds &&
                      profileSwitch <= kSwitchBudgetMilliseconds &&
                      highscoreSwitch <= kHighscoreSwitchBudgetMilliseconds &&
                      highscoreStore <= kHighscoreStoreBudgetMilliseconds && evaluate <= kEvaluateBudgetMicroseconds &&
                      goalsLeft <= kGoalsLeftBudgetMicroseconds &&
                      check <= kConditionBudgetMicroseconds && sort <= kSortBudgetMicroseconds;
    // The level reference above points into the first tree and must not be used after this.
    trees.clear();
    return followed && sorted && evaluated && fast ? 0 : 1;
}
