// Category files: the input's first part read as "level\categories*.cat" is through the game's
// loader for each level type; its second part (after "\n==>\n") is the data node of the active
// player and the profile manager's global node, so the stored state the trees load is hostile
// too. Each tree is bound to the manager, categories are activated by name (the active path must
// lead to the target), the state is stored, the player switched and switched back, and the
// manager's file built and read again. The first level of each type, as the game starts it, is
// found and its description read.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/NodeFile.h"
#include "fuzz/FuzzTarget.h"
#include "mahjongg/shell/LevelStarter.h"
#include "mahjongg/shell/MahjonggLevelCategoriesLoader.h"
#include "mahjongg/tiles/LevelDescription.h"
#include "misc/BaseCategoryItem.h"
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
            root->StoreState();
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
