// Category files: the input's first part read as "level\categories*.cat" is through the game's
// loader for each level type; its second part (after "\n==>\n") is the data node of the active
// player and the profile manager's global node, so the stored state the trees load is hostile
// too. Each tree is bound to the manager, categories are activated by name (the active path must
// lead to the target), the state is stored, the player switched and switched back, and the
// manager's file built and read again. The first level of each type, as the game starts it, is
// found and its description read. Games are recorded into the first items of each tree (goals
// left and evaluated, each also formatted as the in-game display and the evaluation screen show
// them, stars up the tree); a tree whose state is kept whole (one save root, leaves
// saved, names unique) is built again from the file and must read back what was recorded.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/text/FormatArgument.h"
#include "engine/engine/text/LanguageText.h"
#include "fuzz/FuzzTarget.h"
#include "mahjongg/shell/HudValues.h"
#include "mahjongg/shell/LevelStarter.h"
#include "mahjongg/shell/MahjonggLevelCategoriesLoader.h"
#include "mahjongg/tiles/LevelDescription.h"
#include "mahjongg/shell/MahjonggLevelCategories.h"
#include "misc/BaseCategoryItem.h"
#include "misc/BaseStatistik.h"
#include "misc/StatistikChangeType.h"
#include "misc/Category.h"
#include "misc/ProfilManager.h"

namespace {

using Manager = Misc::ProfilManager<Misc::BaseProfil>;

// Activation costs a walk of the tree: a few targets keep an input's work linear.
constexpr std::size_t kMaxActivations = 32;

void Activate(Misc::Category& root)
{
    const std::vector<std::shared_ptr<Misc::Category>> all = root.GetAllSubCategories(true);
    for (std::size_t i = 0; i < all.size() && i < kMaxActivations; ++i) {
        // By name, as the level selection finds a category: the first of that name, depth first.
        const std::shared_ptr<Misc::Category> target = root.FindByName(all[i]->GetName(), true);
        Fuzz::Check(target != nullptr, "a listed category is found by its name");
        const bool clear = i % 2 == 0;
        root.SetActiveItem(clear, target);
        const std::vector<std::shared_ptr<Misc::Category>> path = root.GetActivePath();
        // Without a clear, the target keeps an active child it had.
        Fuzz::Check(clear ? !path.empty() && path.back() == target : std::find(path.begin(), path.end(), target) != path.end(),
                    "the active path leads to the target");
        Fuzz::Check(target->GetItem() == nullptr || target->GetItem()->IsActive(), "the target's item is active");
    }
    root.SetActiveItem(true, nullptr);
    Fuzz::Check(root.GetActivePath().empty(), "a clear empties the active path");
    root.ActivateFirst(false);
    root.GetSubCategoriesByVarName(root.GetVarName());
}

// A clock as the in-game display and the evaluation screen show it: whole minutes, seconds 0..59.
void CheckClock(const Mahjongg::HudValues::Clock& clock, const char* what)
{
    Fuzz::Check(clock.seconds >= 0.0f && clock.seconds < 60.0f && clock.seconds == static_cast<float>(static_cast<int>(clock.seconds)),
                what);
    Fuzz::Check(clock.minutes == clock.minutes && std::fabs(clock.minutes) <= 71582789.0f, what);
}

std::wstring FormatClock(const Mahjongg::HudValues::Clock& clock)
{
    const Engine::FormatArgument arguments[] = {clock.minutes, clock.seconds};
    return Engine::LanguageText::FormatText(L"FUZZ_CLOCK", L"{:.0f}:{:02.0f}", arguments);
}

// The in-game display's texts of a game's goals left: what the thresholds give is shown.
void FormatGoalsLeft(float timeLeft, std::int32_t movesLeft)
{
    const Mahjongg::HudValues::Clock clock = Mahjongg::HudValues::TimeLeft(timeLeft);
    CheckClock(clock, "the time left shows as minutes and seconds");
    Fuzz::Check(!FormatClock(clock).empty(), "the time left formats");
    const float moves = Mahjongg::HudValues::MovesMagnitude(movesLeft);
    Fuzz::Check(moves >= 0.0f, "the moves left show without their sign");
    const Engine::FormatArgument arguments[] = {moves};
    Fuzz::Check(!Engine::LanguageText::FormatText(L"FUZZ_MOVES", std::wstring(L"{:.0f}") +
                                                  Mahjongg::HudValues::MovesLeftSuffix(movesLeft), arguments).empty(),
                "the moves left format");
}

// The evaluation screen's texts of a recorded game.
void FormatEvaluation(std::uint32_t goals, float timeMargin, std::int32_t movesMargin)
{
    const Mahjongg::HudValues::Clock margin = Mahjongg::HudValues::Margin(timeMargin);
    CheckClock(margin, "the time margin shows as minutes and seconds");
    Fuzz::Check(margin.minutes >= 0.0f, "a margin shows by its magnitude");
    Fuzz::Check(!FormatClock(margin).empty(), "the time margin formats");
    const std::wstring suffixes = std::wstring(Mahjongg::HudValues::TimeRowSuffix(goals)) +
                                  Mahjongg::HudValues::WinRowSuffix(goals) +
                                  Mahjongg::HudValues::MovesRowSuffix(goals, movesMargin);
    Fuzz::Check(!suffixes.empty(), "every row has an outcome");
    Fuzz::Check(Mahjongg::HudValues::MovesMagnitude(movesMargin) >= 0.0f, "the moves margin shows by its magnitude");
}

// A category's item as the game's loader makes it.
Mahjongg::MahjonggLevelCategories& ItemOf(const Misc::Category& category)
{
    auto* item = dynamic_cast<Mahjongg::MahjonggLevelCategories*>(category.GetItem().get());
    Fuzz::Check(item != nullptr, "every category carries a level category item");
    return *item;
}

struct Recorded {
    std::wstring name;
    std::uint32_t stars;
    std::uint32_t beaten;
    std::size_t highscores;
};

// A game into each of the first categories, its numbers drawn from the category's place.
std::vector<Recorded> PlayGames(const std::vector<std::shared_ptr<Misc::Category>>& categories)
{
    std::vector<Recorded> recorded;
    for (std::size_t i = 0; i < categories.size() && i < kMaxActivations; ++i) {
        Mahjongg::MahjonggLevelCategories& item = ItemOf(*categories[i]);
        item.GetDescription().stoneCount = static_cast<std::int32_t>(i * 7);
        float timeLeft = 0.0f;
        std::int32_t movesLeft = 0;
        Fuzz::Check(!item.GetGoalsLeft(timeLeft, movesLeft), "no goals are left without a game");
        item.StartGameStatistik();
        const auto& game = item.GetGameStatistik();
        game->ChangeValue(L"PLAYED_TIME", static_cast<double>(i * 13 % 50), Misc::StatistikChangeType::SET, true);
        game->ChangeValue(L"UNDOS", static_cast<double>(i % 4), Misc::StatistikChangeType::SET, true);
        if (i % 3 != 0)
            game->ChangeValue(L"WIN", 1.0, Misc::StatistikChangeType::SET, true);
        Fuzz::Check(item.GetGoalsLeft(timeLeft, movesLeft), "a game has goals left");
        FormatGoalsLeft(timeLeft, movesLeft);
        const std::uint32_t starsBefore = item.GetStars();
        std::uint32_t goals = 0;
        float timeMargin = 0.0f;
        std::int32_t movesMargin = 0;
        const std::uint32_t count = item.EvaluateGame(goals, timeMargin, movesMargin, static_cast<double>(i), i % 5 != 0, true);
        FormatEvaluation(goals, timeMargin, movesMargin);
        Fuzz::Check(count <= 3 && goals <= 7 && static_cast<std::uint32_t>(std::popcount(goals)) == count,
                    "the goals of a game are its count");
        Fuzz::Check(item.GetStars() >= std::max(count, starsBefore), "stars never drop below a game's goals");
        Fuzz::Check(!item.GetGameStatistik(), "a finished game lets its statistic go");
        Fuzz::Check(item.GetHighscoreList()->GetCount() <= Mahjongg::MahjonggLevelCategories::kMaxHighscores,
                    "the highscores keep their maximum");
    }
    // Read after every game: a later game of a descendant raises an ancestor's stars.
    for (std::size_t i = 0; i < categories.size() && i < kMaxActivations; ++i) {
        const Mahjongg::MahjonggLevelCategories& item = ItemOf(*categories[i]);
        recorded.push_back({categories[i]->GetName(), item.GetStars(), item.GetBeaten(),
                            item.GetHighscoreList()->GetCount()});
    }
    return recorded;
}

// One save root, every leaf saved, every name found as itself: what is stored is read whole.
bool KeptWhole(const Misc::Category& root)
{
    if (!root.IsSaveRoot() || root.GetSaveName().empty() || ItemOf(root).IsCheat())
        return false;
    for (const auto& category : root.GetAllSubCategories(true)) {
        if (category->IsSaveRoot() || !category->IsSaveLeafs() || root.FindByName(category->GetName(), true) != category)
            return false;
    }
    return root.IsSaveLeafs() && root.FindByName(root.GetName(), true) == nullptr;
}

void Run(Fuzz::Bytes input)
{
    const std::vector<Fuzz::Bytes> pieces = Fuzz::Split(input, "\n==>\n");
    Engine::XML::Node file;
    if (!Engine::XML::NodeFile::FromBytes(file, pieces[0]))
        return;
    Engine::XML::Node stored;
    if (pieces.size() > 1)
        Engine::XML::NodeFile::FromBytes(stored, pieces[1]);

    auto manager = std::make_shared<Manager>(5, L"");
    auto anna = std::make_shared<Misc::BaseProfil>(L"Anna");
    auto bert = std::make_shared<Misc::BaseProfil>(L"Bert");
    for (const Engine::XML::Node& child : stored.GetChildNodes())
        anna->SetVariableNode(child);
    manager->GetGlobalVariables() = stored;
    manager->AddProfil(false, bert);
    manager->AddProfil(true, anna);

    std::vector<std::shared_ptr<Misc::Category>> trees;
    for (const auto type : {Mahjongg::LevelType::NORMAL, Mahjongg::LevelType::DRAGON, Mahjongg::LevelType::PHARAO}) {
        if (const Engine::XML::Node* level = Mahjongg::LevelStarter::FindFirstLevel(file, type)) {
            Fuzz::Check(level->GetName() == L"LEVEL", "the first level is a LEVEL node");
            Mahjongg::LevelDescription description;
            description.Load(*level);
        }
        Mahjongg::MahjonggLevelCategoriesLoader loader(type);
        if (std::shared_ptr<Misc::Category> root = loader.Load(file)) {
            root->SetProfilManager(manager);
            Activate(*root);
            std::vector<std::shared_ptr<Misc::Category>> categories = root->GetAllSubCategories(true);
            categories.insert(categories.begin(), root);
            const std::vector<Recorded> recorded = PlayGames(categories);
            root->StoreState();
            // Alone in its file: another tree of the same save name would share its nodes.
            if (KeptWhole(*root) && !file.GetChild(L"CATEGORIES") && file.CountChildren(L"CATEGORIES_" + Mahjongg::LevelType::ToString(type)) == 1 &&
                std::count_if(file.GetChildNodes().begin(), file.GetChildNodes().end(), [](const Engine::XML::Node& child) {
                    return child.GetName().starts_with(L"CATEGORIES");
                }) == 1) {
                Mahjongg::MahjonggLevelCategoriesLoader again(type);
                const std::shared_ptr<Misc::Category> copy = again.Load(file);
                copy->SetProfilManager(manager);
                // A category without a "NAME" is named by its object id, which the copy does not share.
                const auto find = [&copy](const std::wstring& name) {
                    return name == copy->GetName() ? copy.get() : copy->FindByName(name, true).get();
                };
                const bool named = std::all_of(recorded.begin(), recorded.end(),
                                               [&find](const Recorded& game) { return find(game.name) != nullptr; });
                for (std::size_t i = 0; named && i < recorded.size(); ++i) {
                    const Mahjongg::MahjonggLevelCategories& item = ItemOf(*find(recorded[i].name));
                    Fuzz::Check(item.GetStars() == recorded[i].stars && item.GetBeaten() == recorded[i].beaten &&
                                    item.GetHighscoreList()->GetCount() == recorded[i].highscores,
                                "stars, beaten goals and highscores read back as recorded");
                }
                copy->SetProfilManager(nullptr);
            }
            trees.push_back(std::move(root));
        }
    }
    manager->SetActiveProfil(bert);
    manager->SetActiveProfil(anna);

    Engine::XML::Node saved(L"PROFILMANAGER");
    manager->SaveNode(saved);
    Engine::XML::Node read;
    Fuzz::Check(Engine::XML::NodeFile::FromBytes(read, Engine::XML::NodeFile::ToBytes(saved, false)),
                "the profile file with the stored trees reads");
    // The trees store once more as they go, into profiles that outlive them.
    trees.clear();
}

const Fuzz::Registration kTarget{"category_tree", Run};

} // namespace
