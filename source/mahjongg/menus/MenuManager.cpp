/*
 * Loads menus and the pools of reusable parts from node files, updates the registered menus, and
 * switches the active one with a history to step through. Load reads windows first, then prefabs,
 * then menus, because each stage looks up by name what an earlier one stored. SetActiveMenu and
 * UndoLastActiveMenu share one course: check the nesting, ask listeners, set m_active, activate
 * the menu, report the change. They differ in the history, which the first cuts and extends while
 * the second just moves through it.
 */
#include "mahjongg/menus/MenuManager.h"

#include <algorithm>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/text/TextManager.h"
#include "mahjongg/menus/IMenuActionChild.h"
#include "mahjongg/menus/MenuAction.h"
#include "mahjongg/menus/MenuActivateAction.h"
#include "mahjongg/menus/MenuGUI.h"
#include "mahjongg/menus/MenuGUIGoal.h"
#include "mahjongg/menus/MenuTriggerConstraint.h"
#include "mahjongg/menus/internal/MenuAttributes.h"
#include "mahjongg/menus/internal/MenuNesting.h"

namespace Menues {

namespace {

using Engine::Log;
using Engine::LogLevel;
using Engine::LogSeverity;

constinit Engine::LogSource s_log(L"Menumanager", L"MENU");

template <class Element>
std::shared_ptr<Element> FindIn(const std::map<std::wstring, std::shared_ptr<Element>>& pool, const std::wstring& name)
{
    // An unknown name gives null, which callers have to test for.
    const auto found = pool.find(name);
    return found != pool.end() ? found->second : nullptr;
}

// The elements of one group of the "PREFAB" block, in file order.
std::vector<const Engine::XML::Node*> GroupElements(const Engine::XML::Node& prefab, const wchar_t* group,
                                                    const wchar_t* element)
{
    // A missing group gives an empty list, so the loading loops simply have nothing to do.
    const Engine::XML::Node* node = prefab.GetChild(group);
    return node != nullptr ? node->GetChildren(element) : std::vector<const Engine::XML::Node*>{};
}

std::wstring NameOf(const std::shared_ptr<Menu>& menu)
{
    // An empty name stands for no menu, which is what listeners receive when nothing was active
    // before.
    return menu ? menu->GetName() : std::wstring();
}

void RefuseNesting(const std::wstring& name, const wchar_t* method)
{
    // Only reports; the caller has to leave by itself.
    Log(s_log, LogSeverity::ERR, LogLevel::L0).Get()
        << method << " \"" << name << "\" nested deeper than " << Internal::kMaxMenuNesting
        << " menu changes: refused";
}

} // namespace

MenuManager::MenuManager(Engine::GUISystem* gui)
    : m_gui(gui)
{
}

MenuManager::~MenuManager()
{
    // The stored elements were given a raw pointer to this manager, so their references are
    // dropped here, while all its members still exist, rather than during member destruction.
    m_menuPrefabs.clear();
    m_activateActionPrefabs.clear();
    m_guiPrefabs.clear();
    m_guiGoalPrefabs.clear();
    m_menuActionPrefabs.clear();
    m_actionChildPrefabs.clear();
    m_triggerPrefabs.clear();
    m_history.clear();
    m_active.reset();
    Clear();
}

bool MenuManager::ChargeElements(std::size_t count)
{
    if (count <= m_loadBudget) {
        m_loadBudget -= count;
        return true;
    }
    // One refusal uses up the rest, so smaller elements cannot slip in after it: with 3 left, a
    // GUI of 5 is refused and so is a single menu that follows. The flag keeps the log to one
    // message for each load.
    m_loadBudget = 0;
    if (!m_budgetReported) {
        m_budgetReported = true;
        Log(s_log, LogSeverity::ERR, LogLevel::L0).Get()
            << "Menues::MenuManager::Load" << " the file makes more than " << kMaxElementsPerLoad
            << " menus, GUIs and goals: the rest is refused";
    }
    return false;
}

void MenuManager::Load(const Engine::XML::Node& node)
{
    // The budget is renewed with each call, so LoadFiles grants it in full to every file.
    m_loadBudget = kMaxElementsPerLoad;
    m_budgetReported = false;
    node.GetAttribute(m_triggersWaitForInitialInput, L"TRIGGERS_WAIT_FOR_INITIAL_INPUT");

    for (const Engine::XML::Node* file : node.GetChildren(L"TEXT_FILE")) {
        Engine::XML::Node texts;
        Engine::TextManager* manager = Engine::MyEngine::Instance().GetTextManager();
        if (manager != nullptr && Engine::XML::NodeFile::LoadDescribed(texts, *file))
            manager->Load(texts);
    }
    // Windows have to exist before prefabs and menus are read, because a GUI looks up its windows
    // by name in the GUI system while it loads.
    for (const Engine::XML::Node* file : node.GetChildren(L"GUI_FILE")) {
        Engine::XML::Node windows;
        if (m_gui == nullptr || !Engine::XML::NodeFile::LoadDescribed(windows, *file))
            continue;
        // A broken GUI file costs its own windows, not the menus of the rest.
        try {
            m_gui->Load(windows);
        } catch (const Engine::error& problem) {
            Log(s_log, LogSeverity::ERR, LogLevel::L0).Get()
                << "Menues::MenuManager::Load" << " GUI_FILE skipped: " << problem.message;
        }
    }
    // The pools must be filled before the menus, since a PREFAB key is resolved while its element
    // loads and nothing looks it up again later.
    if (const Engine::XML::Node* prefab = node.GetChild(L"PREFAB"))
        LoadPrefabs(*prefab);

    bool deactivatedAny = false;
    for (const Engine::XML::Node* child : node.GetChildren(L"MENU")) {
        if (!ChargeElements(1))
            break;
        auto menu = std::make_shared<Menu>(this);
        menu->Load(*child);
        // Every menu starts out deactivated, at speed 0 and before it is registered. A menu then
        // dropped for its name has done this too, so deactivatedAny is set whether or not Add
        // keeps it.
        menu->SetInActive(0.0, true);
        deactivatedAny = true;
        // A name already taken keeps its first menu; this one is dropped.
        Add(menu);
    }
    // A screen an earlier file made active shows again the windows it shares with the menus
    // just deactivated (a common background, say), which they sent out.
    if (deactivatedAny && m_active)
        m_active->ShowGUIsAgain(0.0);

    std::wstring active;
    // Waits until the menus are registered, because an unknown name is ignored without a message.
    if (node.GetAttribute(active, L"ACTIVE_MENU"))
        SetActiveMenu(active, 0.0);
    // The changes above pass speed 0, which is not replaced by this default; negative speeds are.
    Internal::GetFiniteAttribute(node, m_defaultSpeed, L"DEFAULT_SPEED", s_log, L"Menues::MenuManager::Load");
    if (m_gui != nullptr)
        m_gui->SetAllDirty();
}

void MenuManager::LoadPrefabs(const Engine::XML::Node& prefab)
{
    // Parts are read before what is built from them, for instance goals before GUIs, so that their
    // PREFAB keys find an entry. Within a group an element can use those ahead of it but not those
    // after it.
    for (const Engine::XML::Node* element : GroupElements(prefab, L"TRIGGERS", L"TRIGGER")) {
        auto trigger = MenuTriggerConstraint::CreateFromNode(this, *element);
        // Charged after building, because the number of nested parts is known only then. A refusal
        // ends the whole prefab block, later groups included.
        if (!ChargeElements(trigger->CountNested()))
            return;
        // A later prefab of the same name replaces the earlier one, unlike registered menus, where
        // the first one stays.
        m_triggerPrefabs[trigger->GetName()] = trigger;
    }
    for (const Engine::XML::Node* element : GroupElements(prefab, L"ACTION_CHILDS", L"ACTION_CHILD")) {
        auto child = IMenuActionChild::CreateFromNode(this, *element);
        if (!ChargeElements(child->CountNested()))
            return;
        m_actionChildPrefabs[child->GetName()] = child;
    }
    for (const Engine::XML::Node* element : GroupElements(prefab, L"MENU_ACTIONS", L"MENU_ACTION")) {
        auto action = std::make_shared<MenuAction>(this);
        action->Load(*element);
        if (!ChargeElements(action->CountNested()))
            return;
        m_menuActionPrefabs[action->GetName()] = action;
    }
    for (const Engine::XML::Node* element : GroupElements(prefab, L"GUI_GOALS", L"GUI_GOAL")) {
        if (!ChargeElements(1))
            return;
        auto goal = std::make_shared<MenuGUIGoal>(this, *element);
        m_guiGoalPrefabs[goal->GetName()] = goal;
    }
    for (const Engine::XML::Node* element : GroupElements(prefab, L"GUIS", L"GUI")) {
        auto gui = std::make_shared<MenuGUI>(this, *element);
        // A GUI refused for its own size is left out without a charge, and loading goes on with
        // the next.
        if (!gui->WasLoaded())
            continue;
        // A GUI pays for everything in it: one with two goal aliases and one bare sub-GUI costs 1
        // + 2 + 1 = 4.
        if (!ChargeElements(gui->CountElements()))
            return;
        m_guiPrefabs[gui->GetName()] = gui;
    }
    for (const Engine::XML::Node* element : GroupElements(prefab, L"ACTIVATE_ACTIONS", L"ACTIVATE_ACTION")) {
        if (!ChargeElements(1))
            return;
        auto action = std::make_shared<MenuActivateAction>(this, *element);
        m_activateActionPrefabs[action->GetName()] = action;
    }
    for (const Engine::XML::Node* element : GroupElements(prefab, L"MENUS", L"MENU")) {
        if (!ChargeElements(1))
            return;
        auto menu = std::make_shared<Menu>(this);
        // Prefab menus go into the pool alone: they are neither deactivated nor registered here,
        // so Update does not reach them.
        menu->Load(*element);
        m_menuPrefabs[menu->GetName()] = menu;
    }
}

void MenuManager::LoadFiles(const std::wstring& pattern, std::int32_t sortFlags)
{
    // The order of the files matters: for a menu name used twice the earlier file wins, for a
    // prefab name the later one.
    for (const auto& entry : Engine::FileSystems::Instance().FindFiles(pattern, sortFlags)) {
        // A file that does not load hands on an empty node, which adds nothing.
        Engine::XML::Node root;
        Engine::XML::NodeFile::Load(root, entry);
        Load(root);
    }
}

void MenuManager::Update(double step)
{
    // Walks the registry in name order without copying it each frame.
    for (std::shared_ptr<Menu> menu = GetItemAfter(nullptr); menu;) {
        // The name is copied before the update so the walk can go on from it afterwards, and the
        // shared pointer keeps the menu alive through its own update even if that takes it out of
        // the registry.
        const std::wstring name = menu->GetName();
        menu->Update(step);
        menu = GetItemAfter(&name);
    }
}

bool MenuManager::HasMenu(const std::wstring& name) const
{
    return Get(name) != nullptr;
}

std::wstring MenuManager::GetActiveMenuName() const
{
    return NameOf(m_active);
}

bool MenuManager::AllowChange(const std::wstring& name)
{
    // Starts as true, so a change nobody objects to goes ahead, also when there are no listeners.
    bool allow = true;
    const std::wstring old = NameOf(m_active);
    SignalMenuChangeRequest.emit(name, old, allow);
    return allow;
}

void MenuManager::EmitChanged(const std::shared_ptr<Menu>& old)
{
    // Held in a local so that both signals report the same menu, even if a listener to the first
    // one switches menus again.
    const std::shared_ptr<Menu> now = m_active;
    SignalMenuObjectChanged.emit(now, old);
    SignalMenuChanged.emit(NameOf(now), NameOf(old));
}

void MenuManager::SetActiveMenu(const std::wstring& name, const double& speed)
{
    const std::shared_ptr<Menu> menu = Get(name);
    if (!menu)
        return;
    // Activating a menu or telling listeners can lead back into this method. The scope object
    // lasts for the whole call, so such nested changes are counted and end at the limit instead of
    // exhausting the stack.
    const Internal::NestingScope nesting;
    if (!nesting.Allowed()) {
        RefuseNesting(name, L"Menues::MenuManager::SetActiveMenu");
        return;
    }
    const std::shared_ptr<Menu> old = m_active;
    if (!AllowChange(menu->GetName()))
        return;
    // Set before the menu is activated, so that code run by the activation already sees the new
    // active menu.
    m_active = menu;
    // Activating the current menu again runs it and reports the change but adds no history entry.
    if (menu != old) {
        ++m_historyIndex;
        // Cuts off the entries ahead of the current one: with A, B, C and the index back at A,
        // activating D moves the index to 1, keeps A and appends D. The index then points at the
        // last entry.
        m_history.resize(static_cast<std::size_t>(m_historyIndex));
        m_history.push_back(menu);
    }
    Log(s_log, LogSeverity::INFO, LogLevel::L0).Get() << "Menues::MenuManager::SetActiveMenu" << " " << menu->GetName();
    {
        const Engine::LogIndentScope indent;
        menu->SetActive(speed, true);
    }
    EmitChanged(old);
}

void MenuManager::ActivateMenu(const std::wstring& name, const double& speed)
{
    // Shows a menu beside the active one: this call itself leaves m_active and the history alone,
    // asks no listener and sends no change signal.
    if (const std::shared_ptr<Menu> menu = Get(name))
        menu->SetActive(speed, true);
}

void MenuManager::DeactivateMenu(const std::wstring& name, const double& speed)
{
    if (const std::shared_ptr<Menu> menu = Get(name))
        menu->SetInActive(speed, true);
}

std::shared_ptr<Menu> MenuManager::FindUndoTarget(std::int32_t steps, const std::vector<std::wstring>& skipNames,
                                                  std::int32_t& target) const
{
    if (m_history.empty())
        return nullptr;
    // Reckoned in 64 bits so that a large step count cannot overflow before it is clamped.
    const auto last = static_cast<std::int64_t>(m_history.size()) - 1;
    // Steps past either end stop at that end: from index 4 of five entries, -2 leads to 2 and -10
    // to 0. At index 0 a step back therefore yields the current entry itself.
    std::int64_t at = std::clamp(static_cast<std::int64_t>(m_historyIndex) + steps, std::int64_t{0}, last);
    // Skipped entries are passed in the direction of travel, and zero steps search backwards: if
    // entry 2 is to be skipped on the way back, 1 and then 0 are tried.
    const std::int64_t direction = steps > 0 ? 1 : -1;
    for (; at >= 0 && at <= last; at += direction) {
        const std::shared_ptr<Menu>& candidate = m_history[static_cast<std::size_t>(at)];
        if (std::find(skipNames.begin(), skipNames.end(), candidate->GetName()) == skipNames.end()) {
            // Written only on success; after a null result the caller must not use it.
            target = static_cast<std::int32_t>(at);
            return candidate;
        }
    }
    // Every entry that way is to be skipped: nowhere to go.
    return nullptr;
}

std::shared_ptr<Menu> MenuManager::GetUndoTarget(std::int32_t steps, const std::vector<std::wstring>& skipNames) const
{
    std::int32_t target = 0;
    // Only looks: neither the history index nor the active menu changes.
    return FindUndoTarget(steps, skipNames, target);
}

std::wstring MenuManager::UndoLastActiveMenu(std::int32_t steps, std::vector<std::wstring> skipNames,
                                             const double& speed)
{
    std::int32_t target = 0;
    const std::shared_ptr<Menu> candidate = FindUndoTarget(steps, skipNames, target);
    // Each refusal in this method returns the name of the menu that is still active, so the caller
    // learns the real state either way.
    if (!candidate)
        return GetActiveMenuName();
    // Checked before the listeners are asked, so they are not consulted about a change the nesting
    // limit would refuse anyway.
    const Internal::NestingScope nesting;
    if (!nesting.Allowed()) {
        RefuseNesting(candidate->GetName(), L"Menues::MenuManager::UndoLastActiveMenu");
        return GetActiveMenuName();
    }
    if (!AllowChange(candidate->GetName()))
        return GetActiveMenuName();
    const std::shared_ptr<Menu> old = m_active;
    // The menu comes from the history's own reference, not from the registry, so no lookup by name
    // is needed.
    m_active = candidate;
    // Moves the index without cutting entries, so positive steps can go forward again until
    // SetActiveMenu adds a different menu.
    m_historyIndex = target;
    Log(s_log, LogSeverity::INFO, LogLevel::L0).Get()
        << "Menues::MenuManager::UndoLastActiveMenu" << " " << candidate->GetName();
    {
        const Engine::LogIndentScope indent;
        candidate->SetActive(speed, false);
    }
    EmitChanged(old);
    return GetActiveMenuName();
}

void MenuManager::ThrowEvent(const std::wstring& event)
{
    Log(s_log, LogSeverity::DBG, LogLevel::L0).Get() << "Menues::MenuManager::ThrowEvent" << " " << event;
    Misc::BaseMenuManager::ThrowEvent(event);
}

std::size_t MenuManager::CollectMenus(std::vector<std::shared_ptr<Menu>>& menus, const std::vector<std::wstring>& names,
                                      const std::vector<std::uint32_t>& ids, bool invert) const
{
    std::size_t appended = 0;
    for (std::shared_ptr<Menu> menu = GetItemAfter(nullptr); menu;) {
        const std::wstring name = menu->GetName();
        const bool matches = std::find(names.begin(), names.end(), name) != names.end() ||
                             std::find(ids.begin(), ids.end(), menu->GetMenuID()) != ids.end();
        // A menu is taken when its match differs from invert: of A, B and C with the name B, the
        // plain call takes B and the inverted one A and C. With no names and no ids, inverting
        // takes them all. Menus already in the list are neither repeated nor counted.
        if (matches != invert && std::find(menus.begin(), menus.end(), menu) == menus.end()) {
            menus.push_back(menu);
            ++appended;
        }
        menu = GetItemAfter(&name);
    }
    return appended;
}

std::shared_ptr<MenuTriggerConstraint> MenuManager::GetTriggerPrefab(const std::wstring& name) const
{
    return FindIn(m_triggerPrefabs, name);
}

std::shared_ptr<IMenuActionChild> MenuManager::GetActionChildPrefab(const std::wstring& name) const
{
    return FindIn(m_actionChildPrefabs, name);
}

std::shared_ptr<MenuAction> MenuManager::GetMenuActionPrefab(const std::wstring& name) const
{
    return FindIn(m_menuActionPrefabs, name);
}

std::shared_ptr<MenuGUIGoal> MenuManager::GetGUIGoalPrefab(const std::wstring& name) const
{
    return FindIn(m_guiGoalPrefabs, name);
}

std::shared_ptr<MenuGUI> MenuManager::GetGUIPrefab(const std::wstring& name) const
{
    // Hands out the pooled object itself, not a copy; MenuGUI::Load copies its settings, which
    // leaves the prefab unchanged for the next user.
    return FindIn(m_guiPrefabs, name);
}

std::shared_ptr<MenuActivateAction> MenuManager::GetActivateActionPrefab(const std::wstring& name) const
{
    return FindIn(m_activateActionPrefabs, name);
}

std::shared_ptr<Menu> MenuManager::GetMenuPrefab(const std::wstring& name) const
{
    return FindIn(m_menuPrefabs, name);
}

} // namespace Menues
