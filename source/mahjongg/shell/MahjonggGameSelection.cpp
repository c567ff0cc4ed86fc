// The level selection screen "SPIELAUSWAHL": category buttons, level buttons and the selected
// level's details, all built from the level category trees.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>

#include "engine/engine/foundation/LoopChanges.h"
#include "engine/engine/foundation/QUAD.h"
#include "engine/engine/foundation/RECTANGLE.h"
#include "engine/engine/foundation/TagComponentShared.h"
#include "engine/engine/foundation/TagComponentWeak.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/gui/AnimGoalRequest.h"
#include "engine/engine/gui/GUIAnim.h"
#include "engine/engine/gui/GUIChoosePanel.h"
#include "engine/engine/gui/GUIPanel.h"
#include "engine/engine/gui/GUIShape.h"
#include "engine/engine/gui/GUISlider.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUITextures.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/input/InputControllerManager.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/text/FontManager.h"
#include "engine/engine/text/LanguageText.h"
#include "engine/engine/text/TextManager.h"
#include "mahjongg/shell/MahjonggGame.h"
#include "mahjongg/shell/MahjonggLevelCategories.h"
#include "mahjongg/shell/Stones.h"
#include "mahjongg/shell/StonesManager.h"
#include "mahjongg/shell/StarGoal.h"
#include "misc/BaseHighscore.h"
#include "misc/BaseStatistik.h"
#include "misc/Category.h"
#include "misc/ProfilManager.h"

namespace Mahjongg {
namespace {

using ItemTag = Engine::TagComponentShared<MahjonggLevelCategories>;
using ButtonTag = Engine::TagComponentWeak<Engine::GUIWindow>;
using ItemList = std::vector<std::shared_ptr<Misc::BaseCategoryItem>>;

// Looks the selection sets at once; those of the selected level and its details blend in a
// second. Waiting requests are dropped either way.
void BlendTo(Engine::GUIWindow& window, const std::wstring& goal, float speed)
{
    Engine::AnimGoalRequest request(goal, speed, 0.0f, Engine::DelayDelType::DEL_ALL, false);
    window.BlendToAnimGoal(request);
}

void MarkChanged(Engine::GUIWindow& window) { window.SetDirty(true, true, true, true, false); }

// The level category items among the tree's items, in loading order: the object ids count up as
// the loader builds them, while the tree itself keeps its categories by name.
std::vector<std::shared_ptr<MahjonggLevelCategories>> InLoadingOrder(const ItemList& items)
{
    std::vector<std::shared_ptr<MahjonggLevelCategories>> result;
    result.reserve(items.size());
    for (const auto& item : items) {
        if (auto level = std::dynamic_pointer_cast<MahjonggLevelCategories>(item))
            result.push_back(std::move(level));
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const auto& a, const auto& b) { return a->GetID() < b->GetID(); });
    return result;
}

// Button and item point at each other, the button owning its item; a second fill replaces the
// pointers of the first.
void Attach(const std::shared_ptr<Engine::GUIWindow>& button, const std::shared_ptr<MahjonggLevelCategories>& item)
{
    if (ItemTag* tag = button->HasComponent<ItemTag>() ? button->GetComponent<ItemTag>() : nullptr)
        tag->SetTag(item);
    else
        button->AddComponent(std::make_unique<ItemTag>(*button, item));
    if (ButtonTag* tag = item->HasComponent<ButtonTag>() ? item->GetComponent<ButtonTag>() : nullptr)
        tag->SetTag(button);
    else
        item->AddComponent(std::make_unique<ButtonTag>(*item, button));
}

std::shared_ptr<Engine::GUIWindow> ButtonOf(const Misc::BaseCategoryItem& item)
{
    const ButtonTag* tag = item.HasComponent<ButtonTag>() ? item.GetComponent<ButtonTag>() : nullptr;
    return tag ? tag->GetTag() : nullptr;
}

// The window's own language text formatted with the arguments, as a literal: a text that
// follows the language would lose the numbers.
template <class... Args>
void SetFormatted(Engine::GUIWindow& window, const Args&... args)
{
    Engine::GUIText& text = window.GetText();
    if (const auto format = Engine::MyEngine::Instance().GetTextManager()->GetText(text.GetTextId()))
        text.SetText(format->Format(args...), false);
}

// Level buttons tile the content in loading order, row by row, as many to a row as fit beside
// each other with the prefab's left and top margins between them; the panel scrolls the rest.
void PlaceInGrid(Engine::GUIWindow& button, std::size_t index)
{
    Engine::GUIShape& shape = button.GetActualState().Shape();
    Engine::QUAD<float> quad = shape.GetRelativ(0);
    const Engine::RECTANGLE<float> box = quad.GetBoundingRect();
    const float strideX = (box.R - box.L) + std::max(box.L, 0.0f);
    const float strideY = (box.B - box.T) + std::max(box.T, 0.0f);
    if (!(strideX > 0.0f) || !(strideY > 0.0f))
        return;
    const auto fit = static_cast<std::size_t>((1.0f - std::max(box.L, 0.0f) + 1e-4f) / strideX);
    const std::size_t perRow = std::max<std::size_t>(fit, 1);
    const cml::vector2f offset(static_cast<float>(index % perRow) * strideX,
                               static_cast<float>(index / perRow) * strideY);
    quad.c0 += offset;
    quad.c1 += offset;
    quad.c2 += offset;
    quad.c3 += offset;
    shape.SetRelativ(quad);
}

// A count read from the player's file: truncated, negative and NaN as 0, too large as the most.
std::uint32_t ToCount(double value)
{
    if (!(value > 0.0))
        return 0;
    if (value >= 4294967295.0)
        return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(value);
}

// A style the font manager does not hold is the empty style.
Engine::FontStyle StyleOf(const Engine::FontManager& fonts, const std::wstring& name)
{
    Engine::FontStyle style;
    if (!fonts.GetFontStyle(style, name))
        style = Engine::FontStyle();
    return style;
}

} // namespace

void MahjonggGame::EnterLevelSelection()
{
    const std::shared_ptr<Misc::Category> root = GetLevelCategories(m_currentKind);
    const std::shared_ptr<Misc::Category> leaf = root ? root->GetActiveLeaf() : nullptr;
    bool& filled = m_categoryPanelFilled[static_cast<std::size_t>(m_currentKind)];
    if (!filled) {
        FillCategoryPanel();
        filled = true;
    }
    if (leaf)
        onActiveCategoryChanged(*root);
    else if (root)
        // Signals the change, which rebuilds the level buttons.
        root->ActivateFirst(true);
    FillProfilePanel();
}

void MahjonggGame::FillCategoryPanel()
{
    Engine::GUISystem& gui = *Engine::MyEngine::Instance().GetGUISystem();
    const std::shared_ptr<Engine::GUIWindow> panel = gui.FindWindow(L"KATEGORIE_PANEL");
    const std::shared_ptr<Engine::GUIWindow> prefab = gui.GetPrefab(L"SPIELAUSWAHL_KATEGORIE_BUTTON_PREFAB");
    if (!panel || !prefab)
        return;
    // The panel announces a selection as each button comes: an earlier fill's connection would
    // choose those categories, and a second connection would choose each twice.
    auto* choose = dynamic_cast<Engine::GUIChoosePanel*>(panel.get());
    if (choose)
        choose->signalSelected.disconnect(this);
    panel->RemoveAllSubWindows(true);
    MarkChanged(*panel);
    const std::shared_ptr<Misc::Category>& root = GetLevelCategories(m_currentKind);
    if (root) {
        ItemList found = root->GetLinkedItemsByCategory(L"CATEGORY_" + LevelType::ToString(m_currentKind));
        if (found.empty() && m_currentKind == LevelType::NORMAL)
            found = root->GetLinkedItemsByCategory(L"CATEGORY");
        for (const auto& item : InLoadingOrder(found)) {
            const std::shared_ptr<Engine::GUIWindow> button = Engine::GUIWindow::CloneShared(prefab, true);
            if (!button)
                continue;
            button->GetText().SetTextId(item->GetTextId(), false);
            Attach(button, item);
            panel->AddSubWindow(button);
        }
    }
    MarkChanged(*panel);
    if (choose)
        choose->signalSelected.connect(this, &MahjonggGame::onCategoryChosen, SigSlot::kDefaultPriority);
}

int MahjonggGame::onCategoryChosen(Engine::GUIChoosePanel*, std::shared_ptr<Engine::GUIWindow>& chosen, std::uint32_t)
{
    const std::shared_ptr<Misc::Category>& root = GetLevelCategories(m_currentKind);
    // A rebuild selects the button of the category the tree shows already: choosing it again
    // would drop the level selected in it.
    if (!chosen || !root || m_rebuildGuard)
        return 0;
    try {
        const std::shared_ptr<MahjonggLevelCategories> item = chosen->GetComponent<ItemTag>()->GetTag();
        root->SetActiveItemById(item.get(), true);
    } catch (const Engine::error&) {
        // A window that stands for no category chooses nothing.
    }
    return 0;
}

int MahjonggGame::onActiveCategoryChanged(Misc::Category& root)
{
    if (m_rebuildGuard)
        return 0;
    m_rebuildGuard = true;
    // Released on every way out, a throwing one too: a guard left set would never rebuild again.
    struct Release {
        bool& guard;
        ~Release() { guard = false; }
    } release{m_rebuildGuard};

    std::vector<std::shared_ptr<Misc::Category>> path = root.GetActivePath();
    const bool sameCategory =
        !path.empty() && !m_activePathSeenLast.empty() && path.front() == m_activePathSeenLast.front();
    m_activePathSeenLast = path;
    if (!path.empty())
        RebuildLevelPanel(root, *path.front(), sameCategory);
    // The details take the render lock, which must not be waited for under the locks this step
    // may hold.
    QueueLevelDetails();
    return 0;
}

void MahjonggGame::RebuildLevelPanel(Misc::Category& root, const Misc::Category& category, bool sameCategory)
{
    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    Engine::GUISystem& gui = *engine.GetGUISystem();
    // A category whose kind's buttons were never made has none to select.
    if (auto* choose = dynamic_cast<Engine::GUIChoosePanel*>(gui.FindWindow(L"KATEGORIE_PANEL").get())) {
        if (category.GetItem()) {
            if (const std::shared_ptr<Engine::GUIWindow> button = ButtonOf(*category.GetItem()))
                choose->SelectWindow(button);
        }
    }

    const std::shared_ptr<Engine::GUIWindow> window = gui.FindWindow(L"LEVEL_PANEL");
    std::shared_ptr<Engine::GUISlider> sliders[2];
    float remembered[2] = {0.0f, 0.0f};
    if (auto* panel = dynamic_cast<Engine::GUIPanel*>(window.get())) {
        for (const bool horizontal : {true, false}) {
            std::shared_ptr<Engine::GUISlider>& slider = sliders[horizontal ? 0 : 1];
            slider = panel->GetSlider(horizontal);
            if (slider) {
                remembered[horizontal ? 0 : 1] = slider->GetValue();
                slider->SetValue(0.0f);
            }
        }
    }
    const std::wstring prefabName = L"SPIELAUSWAHL_LEVEL_BUTTON_PREFAB";
    std::shared_ptr<Engine::GUIWindow> prefab = gui.GetPrefab(prefabName + L"_" + LevelType::ToString(m_currentKind));
    if (!prefab && m_currentKind == LevelType::NORMAL)
        prefab = gui.GetPrefab(prefabName);
    if (!window || !prefab)
        return;

    window->RemoveAllSubWindows(true);
    MarkChanged(*window);
    const std::shared_ptr<Misc::Category> leaf = root.GetActiveLeaf();
    bool noneSelected = !leaf || !leaf->GetItem() || !leaf->GetItem()->IsLeaf();
    std::size_t index = 0;
    for (const auto& item : InLoadingOrder(category.GetAllLinkedItems(false))) {
        const std::shared_ptr<Engine::GUIWindow> button = Engine::GUIWindow::CloneShared(prefab, true);
        if (!button)
            continue;
        button->GetText().SetTextId(item->GetTextId(), false);
        const std::uint32_t missing = item->IsCheat() ? 0 : item->GetMissingStars(item->GetStarsNeeded());
        if (const std::shared_ptr<Engine::GUIWindow> needed = button->FindSubWindow(L"STARS_NEEDED")) {
            BlendTo(*needed, missing == 0 ? L"ANI_OFF" : L"ANI_NORMAL", 0.0f);
            SetFormatted(*needed, missing);
        }
        BlendTo(*button, missing == 0 ? L"ANI_NORMAL" : L"ANI_DISABLED", 0.0f);
        if (const std::shared_ptr<Engine::GUIWindow> earned = button->FindSubWindow(L"STARS_EARNED")) {
            BlendTo(*earned, missing == 0 ? L"ANI_NORMAL" : L"ANI_OFF", 0.0f);
            std::uint32_t beaten = 0;
            item->GetBeatenGoals(beaten);
            const struct {
                const wchar_t* name;
                std::uint32_t bit;
            } stars[] = {{L"STAR_TIME", StarGoal::TIME},
                         {L"STAR_TIPPUNDOMIX", StarGoal::UNDO_MIX_TIPP},
                         {L"STAR_WON", StarGoal::WIN}};
            for (const auto& star : stars) {
                if (const std::shared_ptr<Engine::GUIWindow> shown = earned->FindSubWindow(star.name))
                    BlendTo(*shown, (beaten & star.bit) != 0 ? L"ANI_WON" : L"ANI_OFF", 0.0f);
            }
        }
        Attach(button, item);
        button->sigClick.connect(this, &MahjonggGame::onLevelButtonClicked, SigSlot::kDefaultPriority);
        PlaceInGrid(*button, index++);
        window->AddSubWindow(button);
        if (noneSelected && (item->IsCheat() || item->HasStars(item->GetStarsNeeded()))) {
            // Inside the rebuild: the guard keeps the tree's change signal from starting another.
            root.SetActiveItemById(item.get(), true);
            noneSelected = false;
        }
    }
    if (sameCategory) {
        for (std::size_t i = 0; i < 2; ++i) {
            if (sliders[i])
                sliders[i]->SetValue(remembered[i]);
        }
    }
    MarkChanged(*window);
}

int MahjonggGame::onLevelButtonClicked(Engine::GUIWindow* button, const Engine::CursorAction::Enumeration&)
{
    const std::shared_ptr<Misc::Category>& root = GetLevelCategories(m_currentKind);
    if (!button || !root)
        return 0;
    try {
        // The rebuild that follows replaces the buttons, this one too, while its click is still
        // being handed out.
        const std::shared_ptr<Engine::GUIWindow> hold = button->GetSharedThis();
        const std::shared_ptr<MahjonggLevelCategories> item = button->GetComponent<ItemTag>()->GetTag();
        root->SetActiveItemById(item.get(), true);
        QueueLevelDetails();
    } catch (const Engine::error&) {
        // A button that stands for no level selects nothing.
    }
    return 0;
}

void MahjonggGame::QueueLevelDetails()
{
    if (!Engine::LoopChanges::IsDeferred()) {
        ShowLevelDetails();
        return;
    }
    if (m_levelDetailsQueued.exchange(true, std::memory_order_acq_rel))
        return;
    // The update step applies it first thing, before it takes the input and frame locks.
    Engine::LoopChanges::Update().Post([this, alive = std::weak_ptr<const bool>(m_alive)] {
        if (alive.expired())
            return;
        m_levelDetailsQueued.store(false, std::memory_order_release);
        ShowLevelDetails();
    });
}

void MahjonggGame::ShowLevelDetails()
{
    // Under the frame lock, waiting for the render lock could wait for a render step that waits
    // for the frame lock.
    if (Engine::LoopChanges::IsDeferred() && Engine::GUISystem::HoldsFrameLock()) {
        QueueLevelDetails();
        return;
    }
    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    // The preview is set while the render loop waits: that lock comes first, then those of the
    // menus in their order. The render lock is only there while the loops run on workers. The
    // kind and the tree change under the menus' locks.
    struct RenderHold {
        Engine::MyEngine& engine;
        Engine::RWLock::Hold held;
        ~RenderHold() { engine.UnlockRender(held); }
    } render{engine, engine.LockRender(true)};
    // The tree's levels, walked once under the menus' locks; the board picture of the active one
    // is drawn before the locks are taken again: a drawing must not wait for the render step
    // while this thread holds the frame lock.
    std::shared_ptr<Misc::Category> root;
    std::vector<std::shared_ptr<MahjonggLevelCategories>> levels;
    std::shared_ptr<Engine::Animation2D> picture;
    {
        std::shared_ptr<MahjonggLevelCategories> active;
        {
            const std::lock_guard input(engine.GetInputControllerManager()->GetLock());
            const Engine::GUISystem::FrameLock frame(*engine.GetGUISystem());
            root = GetLevelCategories(m_currentKind);
            if (root) {
                for (const auto& linked : root->GetLinkedItemsByCategory(L"LEVEL")) {
                    auto item = std::dynamic_pointer_cast<MahjonggLevelCategories>(linked);
                    if (!item)
                        continue;
                    if (!active && item->IsActive())
                        active = item;
                    levels.push_back(std::move(item));
                }
            }
        }
        const auto tileSet = m_stones ? m_stones->GetSelected() : nullptr;
        if (active && tileSet)
            picture = GetLevelPreview(active, tileSet->GetName());
    }
    const std::lock_guard input(engine.GetInputControllerManager()->GetLock());
    Engine::GUISystem& gui = *engine.GetGUISystem();
    const Engine::GUISystem::FrameLock frame(gui);
    // Another kind chosen meanwhile shows its own details next.
    if (!root || root != GetLevelCategories(m_currentKind))
        return;

    const Engine::FontManager& fonts = *engine.GetFontManager();
    const Engine::FontStyle otherNormal = StyleOf(fonts, L"LEVEL_I_NORMAL");
    const Engine::FontStyle otherMark = StyleOf(fonts, L"LEVEL_I_MARK");
    const Engine::FontStyle activeNormal = StyleOf(fonts, L"LEVEL_A_NORMAL");
    const Engine::FontStyle activeMark = StyleOf(fonts, L"LEVEL_A_MARK");
    const std::shared_ptr<Engine::IFont> otherFont = fonts.GetFont(L"LEVEL_I").lock();
    const std::shared_ptr<Engine::IFont> activeFont = fonts.GetFont(L"LEVEL_A").lock();

    const std::shared_ptr<Engine::GUIWindow> details = gui.FindWindow(L"SA_LEVEL_DETAILS");
    if (details)
        BlendTo(*details, L"ANI_OFF", 1.0f);
    for (const auto& item : levels) {
        const std::shared_ptr<Engine::GUIWindow> button = ButtonOf(*item);
        if (!button)
            continue;
        Engine::GUIText& text = button->GetText();
        if (!item->IsActive()) {
            text.SetFontStyleNormal(otherNormal);
            text.SetFontStyleMark(otherMark);
            text.SetFont(otherFont);
            BlendTo(*button, L"ANI_UNMARK", 1.0f);
            continue;
        }
        text.SetFontStyleNormal(activeNormal);
        text.SetFontStyleMark(activeMark);
        text.SetFont(activeFont);
        BlendTo(*button, L"ANI_MARK", 1.0f);
        if (!details)
            continue;
        BlendTo(*details, L"ANI_NORMAL", 1.0f);
        if (const std::shared_ptr<Engine::GUIWindow> infos = details->FindSubWindow(L"SA_LEVEL_INFOS")) {
            const auto& list = item->GetHighscoreList();
            const auto best = list ? list->GetHighscore(0) : nullptr;
            const double score = best ? best->GetScore() : 0.0;
            const auto& statistic = item->GetStatistik();
            const std::uint32_t started =
                statistic ? ToCount(statistic->GetValue(L"STARTED")) : 0;
            SetFormatted(*infos, score, started);
        }
        if (const std::shared_ptr<Engine::GUIWindow> preview = details->FindSubWindow(L"SA_LEVEL_VORSCHAU")) {
            // No picture (no tile set, a board that cannot be dealt) empties the layer.
            preview->GetActualState().Layer(Engine::GUIAnimKind::BACKGROUND).SetAnimation(picture);
            MarkChanged(*preview);
        }
    }
}

} // namespace Mahjongg
