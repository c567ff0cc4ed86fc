// Reading a window from its node in a window file.

#include "engine/engine/gui/GUIWindow.h"

#include <memory>
#include <string>

#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUIAnimGoal.h"
#include "engine/engine/gui/GUIFFD.h"
#include "engine/engine/gui/GUIOptionsGoal.h"
#include "engine/engine/gui/GUIShapeGoal.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUITexturesGoal.h"
#include "engine/engine/gui/GUIToolTippParam.h"
#include "engine/engine/gui/GUIWindowAnimator.h"
#include "engine/engine/gui/internal/GUIWindowBuild.h"

namespace Engine {

namespace {

constinit LogSource s_log(L"GUIWindow", L"GUI");

constexpr const wchar_t* kMethod = L"Engine::GUIWindow::Load";

// False once the load has made as much as it may: templates are then ignored and sub-windows
// skipped. The first refusal of a load is logged.
bool MayBuild(const GUIWindow& window)
{
    // What a refusal costs depends on the caller: LoadList and LoadAnimators still build the entry
    // from its own node, Load goes on without the window template, and LoadSubWindows stops adding
    // children.
    if (!GUIWindowBuild::Exhausted())
        return true;
    if (GUIWindowBuild::ReportExhausted() && s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
        Log(s_log, LogSeverity::ERR, LogLevel::L0).Get()
            << kMethod << L" ID: " << window.GetID() << L" " << window.GetName()
            << L": too many windows and copies for one load, further ones skipped";
    return false;
}

bool IsSet(const XML::Node& node, const wchar_t* key)
{
    // Starts as false so that a key the node lacks counts as not set.
    bool value = false;
    node.GetAttribute(value, key);
    return value;
}

// One goal or parameter list of the window: the kinds differ in their keys, their template
// lookup at the GUI system and their log text.
template <class Block>
struct ListKind {
    const wchar_t* list;
    const wchar_t* item;
    // A pointer to a const member function, so that one LoadList serves the five kinds and each
    // still asks its own table of the GUI system.
    std::shared_ptr<Block> (GUISystem::*lookup)(const std::wstring&) const;
    const wchar_t* logText;
};

// Reads list L of the parameters into the collection; null when there is no such list.
// Entries may start from an entry of the collection (as it is now or as it was before the list),
// or from a template of the GUI system; an entry of the same name is replaced.
template <class Block>
const XML::Node* LoadList(const XML::Node& params, const ListKind<Block>& kind, GUIWindow::GoalMap<Block>& collection,
                          GUIWindow& owner)
{
    const XML::Node* list = params.GetChild(kind.list);
    if (list == nullptr)
        return nullptr;
    // Copies the pointers, not the blocks. It is taken before CLEAR so that a cleared list can
    // still build on the entries it removes: with A in the collection, a CLEAR list may hold an
    // entry B whose PREFAB is A.
    const GUIWindow::GoalMap<Block> earlier = collection;
    if (IsSet(*list, L"CLEAR"))
        collection.clear();
    GUISystem* system = owner.GetGUISystem();
    for (const XML::Node* item : list->GetChildren(kind.item)) {
        const bool overwrite = IsSet(*item, L"OVERWRITE");
        std::shared_ptr<Block> pattern;
        if (std::wstring prefab; item->GetAttribute(prefab, L"PREFAB")) {
            // The nearest definition wins: first the collection with the entries this list has
            // added so far, then its state before the list, and the GUI system last. An unknown
            // name leaves the pattern null and the entry is built from its node alone.
            if (const auto now = collection.find(prefab); now != collection.end())
                pattern = now->second;
            else if (const auto before = earlier.find(prefab); before != earlier.end())
                pattern = before->second;
            else if (system != nullptr)
                pattern = (system->*kind.lookup)(prefab);
        }
        // An entry without a NAME could not be stored under any key, so it is skipped before
        // anything is charged or built.
        std::wstring name;
        if (!item->GetAttribute(name, L"NAME"))
            continue;
        // OVERWRITE refines the entry of the same name and goes before PREFAB. It looks in the
        // state before the list, so of two OVERWRITE entries named X the second starts again from
        // the old X, not from the result of the first. Without an old X the PREFAB pattern stays.
        if (overwrite) {
            if (const auto before = earlier.find(name); before != earlier.end() && before->second)
                pattern = before->second;
        }
        // Past the limit only the copy is dropped. The entry still exists under its name, with
        // just the values its node gives.
        if (pattern && !MayBuild(owner))
            pattern.reset();
        std::shared_ptr<Block> block;
        if (pattern) {
            // The pattern may be in use elsewhere, so the entry works on a copy. The copy gets
            // this window as its owner before the node is read over the copied values.
            GUIWindowBuild::Charge(GUIWindowBuild::CopyCost(*pattern));
            block = std::make_shared<Block>(*pattern);
            block->SetOwnerWindow(&owner);
            block->Load(*item);
        } else {
            block = std::make_shared<Block>(*item, &owner);
        }
        // Swaps the pointer and leaves the old block untouched, since the earlier map may still
        // need it as a pattern.
        collection[name] = std::move(block);
    }
    return list;
}

const ListKind<GUITexturesGoal> kTextureGoals{L"TEXTURE_GOALS", L"TEXTURE_GOAL", &GUISystem::GetTextureGoalPrefab,
                                              L": Loaded TEXTURE_GOALs:"};
const ListKind<GUIShapeGoal> kShapeGoals{L"SHAPE_GOALS", L"SHAPE_GOAL", &GUISystem::GetShapeGoalPrefab,
                                         L": Loaded SHAPE_GOALs:"};
const ListKind<GUIOptionsGoal> kOptionGoals{L"OPTION_GOALS", L"OPTION_GOAL", &GUISystem::GetOptionGoalPrefab,
                                            L": Loaded OPTION_GOALs:"};
const ListKind<GUIAnimGoal> kAnimGoals{L"ANIM_GOALS", L"ANIM_GOAL", &GUISystem::GetAnimGoalPrefab,
                                       L": Loaded ANIM_GOALSs:"};
const ListKind<GUIToolTippParam> kToolTips{L"TOOLTIP_PARAMS", L"TOOLTIP_PARAM", &GUISystem::GetToolTipParamPrefab,
                                           L": Loaded TOOLTIP_PARAMs:"};

} // namespace

// The order of the steps matters: the template comes first, then the node's own name and
// parameters over it, then the sub-windows, and the invalidation at the end. With skipPrefab the
// PREFAB key is ignored. prefabScope is a second place to look for the template, among that
// window's sub-windows.
void GUIWindow::Load(const XML::Node& node, bool skipPrefab, GUIWindow* prefabScope)
{
    const GUIWindowBuild::LoadScope build;
    // Holds this window's depth while it loads. LoadSubWindows compares it with kMaxNesting, and a
    // Load nested in this one counts on from it.
    const GUIWindowBuild::LevelScope level(GUIWindowBuild::t_state.level + 1);
    GUIWindowBuild::Charge(1);
    const auto debug = [this](const std::wstring& message) {
        if (s_log.IsEnabled(LogSeverity::DBG, LogLevel::L4))
            Log(s_log, LogSeverity::DBG, LogLevel::L4).Get() << LogHead(kMethod) << message;
    };
    if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L3))
        Log(s_log, LogSeverity::INFO, LogLevel::L3).Get() << LogHead(kMethod) << L": Loading started!";

    // The GUI system's templates go before sub-windows of the scope with the same name, and the
    // search through the scope is charged to the load as well. MayBuild is asked only once a
    // template was found, so a window without one cannot use up the single log line.
    if (std::wstring prefab; !skipPrefab && node.GetAttribute(prefab, L"PREFAB")) {
        Ptr pattern = m_guiSystem != nullptr ? m_guiSystem->GetPrefab(prefab) : nullptr;
        if (!pattern && prefabScope != nullptr)
            pattern = GUIWindowBuild::ChargeSearch([prefabScope, &prefab] { return prefabScope->FindSubWindow(prefab); });
        if (pattern && MayBuild(*this)) {
            debug(L": using PREFAB " + prefab);
            applyVlg(*pattern, true);
        }
    }
    // Comes after the template so that what the node says about the window itself is read last.
    NamedObject::Load(node);

    // Without WINDOW_PARAMS the goals, the text and the actual state stay as they were, and no
    // actual goal is chosen here.
    if (const XML::Node* params = node.GetChild(L"WINDOW_PARAMS")) {
        // Each list's line counts its collection after the list was read, earlier entries too.
        const auto logCount = [&debug](const XML::Node* list, const wchar_t* text, std::size_t count) {
            if (list != nullptr)
                debug(text + std::to_wstring(count));
        };
        const XML::Node* list = LoadList(*params, kTextureGoals, m_textureGoals, *this);
        logCount(list, kTextureGoals.logText, m_textureGoals.size());
        list = LoadList(*params, kShapeGoals, m_shapeGoals, *this);
        logCount(list, kShapeGoals.logText, m_shapeGoals.size());
        list = LoadList(*params, kOptionGoals, m_optionsGoals, *this);
        logCount(list, kOptionGoals.logText, m_optionsGoals.size());
        list = LoadList(*params, kAnimGoals, m_animGoals, *this);
        // Raised even when there is no ANIM_GOALS list, so a new count means that the goals may
        // have changed, not that they did.
        ++m_animGoalsChanges;
        logCount(list, kAnimGoals.logText, m_animGoals.size());
        list = LoadList(*params, kToolTips, m_toolTips, *this);
        if (list != nullptr) {
            // Found only inside TOOLTIP_PARAMS. It lives outside the collection, so CLEAR does not
            // remove it, and an existing default is read over rather than replaced.
            if (const XML::Node* fallback = list->GetChild(L"DEFAULT_TOOLTIP_PARAM")) {
                if (!m_defaultToolTip)
                    m_defaultToolTip = std::make_shared<GUIToolTippParam>(this);
                m_defaultToolTip->Load(*fallback);
            }
        }
        logCount(list, kToolTips.logText, m_toolTips.size());
        params->GetAttribute(m_ownStencilBuffer, L"CREATE_OWN_STENCILBUFFER");

        // Needs the animation goals read above. An unknown name changes nothing and leaves the
        // choice to the fallbacks below, which step in only while no actual goal is set: first
        // DEFAULT, then the first goal of the collection.
        if (std::wstring actual; params->GetAttribute(actual, L"ACTUAL_GOAL")) {
            if (const GUIAnimGoal* goal = FindAnimGoal(actual))
                SetActualFromGoal(*goal, actual);
        }
        if (m_noActualGoal) {
            if (const GUIAnimGoal* goal = FindAnimGoal(L"DEFAULT"))
                SetActualFromGoal(*goal, L"DEFAULT");
        }
        if (m_noActualGoal && !m_animGoals.empty())
            SetActualFromGoal(*m_animGoals.begin()->second, m_animGoals.begin()->first);
        // Reached with the flag still set only when the collection of goals is empty, as the step
        // before takes any goal it finds.
        if (m_noActualGoal && s_log.IsEnabled(LogSeverity::ERR, LogLevel::L1))
            Log(s_log, LogSeverity::ERR, LogLevel::L1).Get() << kMethod << L" " << GetName()
                                                              << L": Actual Animgoal not found";

        if (const XML::Node* ffd = params->GetChild(L"FFD_PARAM")) {
            std::wstring prefab;
            if (ffd->GetAttribute(prefab, L"PREFAB") && m_guiSystem != nullptr) {
                // Assigned by value, so loading the node next changes this window's copy and not
                // the template. An unknown template keeps the present values.
                if (const std::shared_ptr<GUIFFD> pattern = m_guiSystem->GetFFDParamPrefab(prefab))
                    m_ffd = *pattern;
            }
            m_ffd.Load(*ffd);
            debug(L": FFD_PARAMs loaded");
        }
        if (const XML::Node* text = params->GetChild(L"TEXT_PARAM")) {
            std::wstring prefab;
            if (text->GetAttribute(prefab, L"PREFAB") && m_guiSystem != nullptr) {
                if (const std::shared_ptr<GUIText> pattern = m_guiSystem->GetTextParamPrefab(prefab))
                    AssignText(*pattern);
            }
            // Set after the template text was taken over and before the node is read, so that the
            // text belongs to this window while it loads.
            m_text.SetOwnerWindow(this);
            m_text.Load(*text);
            debug(L": TEXT_PARAMs loaded");
        }
        // Both lists fill m_animators, movers first. A CLEAR on ANIMATORS therefore also removes
        // the movers read just before.
        if (const XML::Node* movers = params->GetChild(L"MOVERS"))
            LoadAnimators(*movers, L"MOVER");
        if (const XML::Node* animators = params->GetChild(L"ANIMATORS"))
            LoadAnimators(*animators, L"ANIMATOR");
    }

    LoadSubWindows(node);
    // Runs once the sub-windows are in place, so that the invalidation can reach them too.
    SetDirty(true, true, true, true, true);
    if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L3))
        Log(s_log, LogSeverity::INFO, LogLevel::L3).Get() << LogHead(kMethod) << L": Loading finished!";
}

void GUIWindow::SetActualFromGoal(const GUIAnimGoal& goal, const std::wstring& name)
{
    // The actual state is a copy of its own, so later changes to it do not alter the goal in the
    // collection. The current goal and the active request get the same name, and clearing
    // m_noActualGoal keeps the later fallbacks in Load from replacing the choice.
    m_actual = std::move(*GUIAnim::MakeResolvedCopy(goal));
    SetCurrentGoal(name);
    m_activeRequest = AnimGoalRequest(name, 1.0f, 0.0f, DelayDelType::DEL_ALL, false);
    m_noActualGoal = false;
    if (s_log.IsEnabled(LogSeverity::DBG, LogLevel::L4))
        Log(s_log, LogSeverity::DBG, LogLevel::L4).Get() << LogHead(kMethod) << L": Animgoal set:" << name;
}

void GUIWindow::LoadAnimators(const XML::Node& list, const wchar_t* item)
{
    if (IsSet(list, L"CLEAR"))
        m_animators.clear();
    for (const XML::Node* node : list.GetChildren(item)) {
        std::shared_ptr<GUIWindowAnimator> animator;
        std::wstring prefab;
        // Animators have no names here: each node appends one, duplicates stay, and templates come
        // from the GUI system only. Without a usable template, or past the limit, the animator is
        // made from the node alone.
        if (node->GetAttribute(prefab, L"PREFAB") && m_guiSystem != nullptr) {
            const std::shared_ptr<GUIWindowAnimator> pattern = m_guiSystem->GetAnimatorPrefab(prefab);
            if (pattern && MayBuild(*this)) {
                GUIWindowBuild::Charge(GUIWindowBuild::AnimatorCost(*pattern));
                animator = pattern->Clone();
                animator->Load(*node);
            }
        }
        if (!animator)
            animator = GUIWindowAnimator::CreateFromNode(*node);
        m_animators.push_back(std::move(animator));
    }
}

void GUIWindow::LoadSubWindows(const XML::Node& node)
{
    const std::vector<const XML::Node*> children = node.GetChildren(L"WINDOW");
    if (s_log.IsEnabled(LogSeverity::DBG, LogLevel::L4))
        Log(s_log, LogSeverity::DBG, LogLevel::L4).Get() << LogHead(kMethod) << L": try adding " << children.size()
                                                          << L" Subwindows";
    const std::uint32_t level = GUIWindowBuild::t_state.level;
    // A window at level kMaxNesting is itself kept, only its children are left out. The check is
    // on the depth, while MayBuild below limits the amount.
    if (!children.empty() && level >= kMaxNesting) {
        if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
            Log(s_log, LogSeverity::ERR, LogLevel::L0).Get()
                << LogHead(kMethod) << L": " << children.size() << L" Subwindows deeper than " << kMaxNesting
                << L" levels skipped";
    } else {
        const LogIndentScope indent;
        for (const XML::Node* child : children) {
            // Ends the loop instead of skipping one child, as the rest would be refused too.
            // Children added so far stay.
            if (!MayBuild(*this))
                break;
            AddSubWindow(GUISystem::CreateWindowFromNode(*child, m_guiSystem, this));
        }
    }
    // Counts what the window holds now, which can differ from the number of nodes announced above
    // when the load was cut short.
    if (s_log.IsEnabled(LogSeverity::DBG, LogLevel::L4))
        Log(s_log, LogSeverity::DBG, LogLevel::L4).Get() << LogHead(kMethod) << L": has " << GetSubWindows().size()
                                                          << L" Subwindows";
}

} // namespace Engine
