// The game object's part in the options screen: the background and tile-set pictures to choose
// from, and the screen that confirms a display mode on trial.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/engine/foundation/LoopChanges.h"
#include "engine/engine/foundation/TagComponentShared.h"
#include "engine/engine/foundation/TagComponentWeak.h"
#include "engine/engine/gui/GUIAnim.h"
#include "engine/engine/gui/GUIChoosePanel.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUITexturesGoal.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/input/InputControllerManager.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/text/LanguageText.h"
#include "engine/engine/text/TextManager.h"
#include "mahjongg/menus/MenuManager.h"
#include "mahjongg/shell/BackgroundManager.h"
#include "mahjongg/shell/MahjonggGame.h"
#include "mahjongg/shell/StonesManager.h"

namespace Mahjongg {
namespace {

using ButtonTag = Engine::TagComponentWeak<Engine::GUIWindow>;
using ChooseSlot = int (MahjonggGame::*)(Engine::GUIChoosePanel*, std::shared_ptr<Engine::GUIWindow>&, std::uint32_t);

// The button's layer block that shows the picture; the actual look's NORMAL layer always does.
constexpr const wchar_t* kPictureBlock = L"TEX_NORMAL";

template <class T>
void Tag(Engine::Object& owner, std::shared_ptr<T> tag)
{
    using TagType = Engine::TagComponentShared<T>;
    if (TagType* present = owner.HasComponent<TagType>() ? owner.GetComponent<TagType>() : nullptr)
        present->SetTag(std::move(tag));
    else
        owner.AddComponent(std::make_unique<TagType>(owner, std::move(tag)));
}

template <class Catalog>
void FillChoice(MahjonggGame& game, const std::shared_ptr<Catalog>& catalog, const wchar_t* panelName,
                const wchar_t* prefabName, ChooseSlot slot)
{
    using Item = typename Catalog::ItemPtr::element_type;
    Engine::GUISystem& gui = *Engine::MyEngine::Instance().GetGUISystem();
    // The render step draws the panel's entries under the frame lock.
    const Engine::GUISystem::FrameLock frame(gui);
    const auto panel = std::dynamic_pointer_cast<Engine::GUIChoosePanel>(gui.FindWindow(panelName));
    if (!panel)
        return;
    const std::vector<typename Catalog::ItemPtr> items = catalog ? catalog->GetAll() : decltype(items){};
    const std::shared_ptr<Engine::GUIWindow> prefab = gui.GetPrefab(prefabName);
    // Without the prefab no item could be shown: the panel stays as it was, as without a panel.
    if (!prefab && !items.empty())
        return;
    // Each entry connected the game once more, and a choice then selected as often.
    panel->signalSelected.disconnect(&game);
    // The previous and next buttons stay.
    panel->RemoveAllSubWindows(true);
    for (const auto& item : items) {
        const std::shared_ptr<Engine::GUIWindow> button = Engine::GUIWindow::CloneShared(prefab, true);
        if (!button)
            continue;
        button->GetText().SetText(item->GetName(), false);
        Tag<Item>(*button, item);
        // The way back owns nothing: the button owns its item.
        if (ButtonTag* present = item->template HasComponent<ButtonTag>() ? item->template GetComponent<ButtonTag>() : nullptr)
            present->SetTag(button);
        else
            item->AddComponent(std::make_unique<ButtonTag>(*item, button));
        const auto& blocks = button->GetTextureGoals();
        if (const auto block = blocks.find(kPictureBlock); block != blocks.end() && block->second)
            block->second->SetAnimation(item->GetThumbnail());
        button->GetActualState().Layer(Engine::GUIAnimKind::NORMAL).SetAnimation(item->GetThumbnail());
        button->SetDirty(true, true, true, true, false);
        panel->AddSubWindow(button);
        if (item == catalog->GetSelected())
            panel->SelectWindow(button);
    }
    panel->signalSelected.connect(&game, slot, SigSlot::kDefaultPriority);
}

template <class Catalog>
void Choose(Catalog* catalog, const std::shared_ptr<Engine::GUIWindow>& chosen)
{
    using TagType = Engine::TagComponentShared<typename Catalog::ItemPtr::element_type>;
    if (!catalog || !chosen)
        return;
    const TagType* tag = chosen->HasComponent<TagType>() ? chosen->GetComponent<TagType>() : nullptr;
    if (tag && tag->GetTag())
        catalog->SetSelected(tag->GetTag());
}

template <class Catalog>
void ReleaseButtons(Catalog* catalog)
{
    if (!catalog)
        return;
    for (const auto& item : catalog->GetAll()) {
        if (ButtonTag* tag = item->template HasComponent<ButtonTag>() ? item->template GetComponent<ButtonTag>() : nullptr)
            tag->SetTag(nullptr);
    }
}

} // namespace

void MahjonggGame::FillBackgroundChoice()
{
    FillChoice(*this, m_backgrounds, L"O_HGS", L"OPTIONEN_CHOOSE_BACKGROUNDITEM_PREFAB",
               &MahjonggGame::onBackgroundChosen);
}

void MahjonggGame::FillStonesChoice()
{
    FillChoice(*this, m_stones, L"O_SETS", L"OPTIONEN_CHOOSE_STONESITEM_PREFAB", &MahjonggGame::onStonesChosen);
}

int MahjonggGame::onBackgroundChosen(Engine::GUIChoosePanel*, std::shared_ptr<Engine::GUIWindow>& chosen, std::uint32_t)
{
    Choose(m_backgrounds.get(), chosen);
    return 0;
}

int MahjonggGame::onStonesChosen(Engine::GUIChoosePanel*, std::shared_ptr<Engine::GUIWindow>& chosen, std::uint32_t)
{
    Choose(m_stones.get(), chosen);
    return 0;
}

void MahjonggGame::ReleaseChoiceButtons()
{
    ReleaseButtons(m_backgrounds.get());
    ReleaseButtons(m_stones.get());
}

int MahjonggGame::onResolutionCountdown(float seconds)
{
    m_trialSeconds.store(seconds, std::memory_order_relaxed);
    // The render step ticks more often than the update step runs: one label update waits at a time.
    if (m_trialTickWaits.exchange(true, std::memory_order_acq_rel))
        return 0;
    Engine::LoopChanges::Update().Post([this, alive = std::weak_ptr<const bool>(m_alive)] {
        if (alive.expired())
            return;
        m_trialTickWaits.store(false, std::memory_order_release);
        Engine::GUISystem& gui = *Engine::MyEngine::Instance().GetGUISystem();
        const Engine::GUISystem::FrameLock frame(gui);
        const std::shared_ptr<Engine::GUIWindow> label = gui.FindWindow(L"USE_RESOLUTION_LABEL");
        if (!label)
            return;
        Engine::GUIText& text = label->GetText();
        if (const auto format = Engine::MyEngine::Instance().GetTextManager()->GetText(text.GetTextId()))
            text.SetText(format->Format(m_trialSeconds.load(std::memory_order_relaxed)), false);
    });
    return 0;
}

int MahjonggGame::onResolutionTrialEnded(bool kept)
{
    Engine::LoopChanges::Update().Post([this, alive = std::weak_ptr<const bool>(m_alive), kept] {
        if (alive.expired() || !m_menuManager)
            return;
        std::vector<std::wstring> skip{L"USE_RESOLUTION"};
        if (kept)
            skip.emplace_back(L"OPTIONEN");
        // A screen change, as the menus' own update makes one: the input lock, then the frame lock.
        Engine::MyEngine& engine = Engine::MyEngine::Instance();
        const std::lock_guard input(engine.GetInputControllerManager()->GetLock());
        const Engine::GUISystem::FrameLock frame(*engine.GetGUISystem());
        m_menuManager->UndoLastActiveMenu(-1, std::move(skip), -1.0);
    });
    return 0;
}

} // namespace Mahjongg
