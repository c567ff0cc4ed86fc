// Catalog files: the input's first part is read as "backgrounds*.bg" by the background catalog
// and as "Stones*.stn" by the tile-set catalog, with the texture, animation and tile-set lists
// they name served from memory and textures made on the CPU. Both catalogs are bound to a
// profile manager whose players name items of the input; every item is selected by name, the
// player switched and switched back, and the selection must follow.
#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/engine/animation/Animation2D.h"
#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/MemoryFiles.h"
#include "fuzz/StateRenderer.h"
#include "mahjongg/shell/BackgroundManager.h"
#include "mahjongg/shell/StonesManager.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "mahjongg/tiles/SteinSet.h"
#include "misc/ProfilManager.h"

namespace {

using Manager = Misc::ProfilManager<Misc::BaseProfil>;

constexpr std::size_t kMaxFiles = 8;
// Selections cost an item lookup each: a few keep an input's work linear.
constexpr std::size_t kMaxSelections = 32;

// The engine's animations as they were before the input, so that the input's go again.
std::set<std::wstring> AnimationNames(Engine::AnimationManager& animations)
{
    std::set<std::wstring> names;
    for (const auto& animation : animations.GetAll())
        names.insert(animation->GetName());
    return names;
}

// The engine's GUI system's window behind the board, made once for the whole run.
std::shared_ptr<Engine::GUIWindow> BackgroundWindow()
{
    try {
        Engine::GUISystem& system = *Engine::MyEngine::Instance().GetGUISystem();
        if (!system.FindWindow(Mahjongg::Background::kWindowName)) {
            Engine::XML::Node gui;
            Engine::XML::NodeFile::Deserialize(gui, L"<GUI><WINDOW NAME=\"DRAW_BACKGROUND\"/></GUI>");
            system.Load(gui);
        }
        return system.FindWindow(Mahjongg::Background::kWindowName);
    } catch (const Engine::error&) {
        return nullptr;
    }
}

template <class Catalog>
void Exercise(Catalog& catalog, Manager& players, const std::shared_ptr<Misc::BaseProfil>& anna,
              const std::shared_ptr<Misc::BaseProfil>& bert)
{
    const auto items = catalog.GetSelectableItems();
    Fuzz::Check(items.empty() == !catalog.GetSelected(), "a catalog with items has a selection");
    for (std::size_t i = 0; i < items.size() && i < kMaxSelections; ++i) {
        const std::wstring name = items[i]->GetName();
        catalog.SelectByName(name);
        Fuzz::Check(catalog.GetSelected() == items[i] && items[i]->IsSelected(), "an item is selected by its name");
        Fuzz::Check(anna->GetVariable(catalog.GetVariableName()) == name, "the selection is kept in the profile");
    }
    const auto mine = catalog.GetSelected();
    players.SetActiveProfil(bert);
    players.SetActiveProfil(anna);
    Fuzz::Check(catalog.GetSelected() == mine, "the selection follows the player back");
    std::size_t selected = 0;
    for (const auto& item : catalog.GetAll())
        selected += item->IsSelected() ? 1 : 0;
    Fuzz::Check(selected == (mine ? 1u : 0u), "one item at most is selected");
}

void Run(Fuzz::Bytes input)
{
    const std::vector<Fuzz::Bytes> pieces = Fuzz::Split(input, "\n==>\n");
    Fuzz::RegisteredFiles files;
    files->PutNumbered(pieces, kMaxFiles, {L".xml", L".png"});
    Engine::XML::Node catalog;
    if (!Engine::XML::NodeFile::FromBytes(catalog, pieces.front()))
        return;

    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    Engine::Display& display = *engine.GetDisplay();
    const auto renderer = std::make_shared<Fuzz::StateRenderer>();
    // Without the display's renderer (another target of a replay run keeps its own) the lists
    // find no texture manager and load no textures; the rest runs all the same.
    const bool installed = display.InstallRenderer(renderer);
    Engine::AnimationManager& animations = *engine.GetAnimationManager();
    const std::set<std::wstring> before = AnimationNames(animations);
    const std::shared_ptr<Engine::GUIWindow> window = BackgroundWindow();
    {
        auto players = std::make_shared<Manager>(5, L"");
        auto anna = std::make_shared<Misc::BaseProfil>(L"Anna");
        auto bert = std::make_shared<Misc::BaseProfil>(L"Bert");
        // Bert names the first item of each kind, Anna nothing.
        for (const wchar_t* tag : {L"BACKGROUND", L"STONES"}) {
            if (const Engine::XML::Node* item = catalog.GetChild(tag)) {
                std::wstring name;
                item->GetAttribute(name, L"NAME");
                bert->SetVariable(tag, name);
            }
        }
        players->AddProfil(false, bert);
        players->AddProfil(true, anna);

        Mahjongg::BackgroundManager backgrounds;
        backgrounds.Init(&catalog, players);
        Exercise(backgrounds, *players, anna, bert);

        const auto options = std::make_shared<Mahjongg::MahjonggPropertys>(*renderer);
        Mahjongg::StonesManager stones(options);
        stones.Init(&catalog, players);
        Exercise(stones, *players, anna, bert);
        if (const auto selected = stones.GetSelected()) {
            Fuzz::Check(!options->GetSteinSets().contains(selected->GetSetName()) ||
                            options->GetActualSteinSet()->GetName() == selected->GetSetName(),
                        "a selected tile set the options hold is the actual one");
        }
        stones.SetProfilManager(nullptr);
        backgrounds.SetProfilManager(nullptr);
    }
    if (window) {
        window->GetActualState().Layer(Engine::GUIAnimKind::NORMAL).SetAnimation(nullptr);
        window->GetActualState().Layer(Engine::GUIAnimKind::MARK).SetAnimation(nullptr);
    }
    for (const auto& animation : animations.GetAll()) {
        if (!before.contains(animation->GetName()))
            animations.Remove(animation);
    }
    if (installed)
        display.UninstallRenderer(renderer);
}

const Fuzz::Registration kTarget{"catalog_file", Run};

} // namespace
