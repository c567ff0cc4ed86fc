// Copies of windows and the application of a template window.

#include "engine/engine/gui/GUIWindow.h"

#include <algorithm>
#include <memory>
#include <typeinfo>

#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/gui/GUIAnimGoal.h"
#include "engine/engine/gui/GUIOptionsGoal.h"
#include "engine/engine/gui/GUIShapeGoal.h"
#include "engine/engine/gui/GUITexturesGoal.h"
#include "engine/engine/gui/GUIToolTippParam.h"
#include "engine/engine/gui/GUIWindowAnimator.h"
#include "engine/engine/gui/internal/GUIWindowBuild.h"

namespace Engine {

namespace {

constinit LogSource s_log(L"GUIWindow", L"GUI");

// Copies of the template's entries replace those of the same name; each copy is the window's.
template <class Block>
void CopyBlocks(const GUIWindow::GoalMap<Block>& from, GUIWindow::GoalMap<Block>& to, GUIWindow* owner)
{
    for (const auto& [name, block] : from) {
        if (!block)
            continue;
        auto copy = std::make_shared<Block>(*block);
        copy->SetOwnerWindow(owner);
        to[name] = std::move(copy);
    }
}

template <class Block>
std::uint64_t MapCost(const GUIWindow::GoalMap<Block>& blocks)
{
    std::uint64_t cost = 0;
    for (const auto& [name, block] : blocks) {
        if (block)
            cost += GUIWindowBuild::CopyCost(*block);
    }
    return cost;
}

} // namespace

std::uint64_t GUIWindow::CopyCost(const GUIWindow& pattern)
{
    std::uint64_t cost = 1 + GUIWindowBuild::StateCost(pattern.m_actual) + MapCost(pattern.m_shapeGoals) +
                         MapCost(pattern.m_textureGoals) + MapCost(pattern.m_optionsGoals) +
                         MapCost(pattern.m_animGoals) + MapCost(pattern.m_toolTips);
    for (const auto& animator : pattern.m_animators) {
        if (animator)
            cost += GUIWindowBuild::AnimatorCost(*animator);
    }
    return cost;
}

GUIWindow::GUIWindow(const GUIWindow& pattern, bool withSubWindows)
    : NamedObject(pattern)
    , m_text(this)
    , m_guiSystem(pattern.m_guiSystem)
{
    // No default tool-tip parameter of its own: applyVlg copies the template's.
    applyVlg(pattern, withSubWindows);
}

std::unique_ptr<Object> GUIWindow::Clone() const
{
    return std::unique_ptr<Object>(new GUIWindow(*this, false));
}

std::unique_ptr<GUIWindow> GUIWindow::CloneWithSubWindows() const
{
    return std::unique_ptr<GUIWindow>(new GUIWindow(*this, true));
}

GUIWindow::Ptr GUIWindow::CloneShared(const Ptr& window, bool withSubWindows)
{
    if (!window)
        return nullptr;
    std::unique_ptr<GUIWindow> copy;
    if (withSubWindows) {
        copy = window->CloneWithSubWindows();
    } else {
        std::unique_ptr<Object> object = window->Clone();
        if (auto* typed = dynamic_cast<GUIWindow*>(object.get())) {
            object.release();
            copy.reset(typed);
        }
    }
    Ptr shared(std::move(copy));
    if (shared)
        shared->SetSharedThis(shared);
    return shared;
}

void GUIWindow::applyVlg(const GUIWindow& pattern, bool withSubWindows)
{
    // A window is its own template already; copying its sub-windows into itself would also
    // read its growing list for ever.
    if (&pattern == this)
        return;
    if (GUIWindowBuild::Charging())
        GUIWindowBuild::Charge(CopyCost(pattern));

    SetName(pattern.GetName());
    CopyBlocks(pattern.m_shapeGoals, m_shapeGoals, this);
    CopyBlocks(pattern.m_textureGoals, m_textureGoals, this);
    CopyBlocks(pattern.m_optionsGoals, m_optionsGoals, this);
    // The animation goal's owner setter reaches its waypoint goals too.
    CopyBlocks(pattern.m_animGoals, m_animGoals, this);
    ++m_animGoalsChanges;
    for (const auto& animator : pattern.m_animators) {
        if (animator)
            m_animators.push_back(std::shared_ptr<GUIWindowAnimator>(animator->Clone()));
    }
    CopyBlocks(pattern.m_toolTips, m_toolTips, this);
    m_ownStencilBuffer = pattern.m_ownStencilBuffer;
    if (pattern.m_defaultToolTip) {
        auto param = std::make_shared<GUIToolTippParam>(*pattern.m_defaultToolTip);
        param->SetOwnerWindow(this);
        m_defaultToolTip = std::move(param);
    }
    m_noActualGoal = pattern.m_noActualGoal;
    m_state = pattern.m_state;
    m_actual = pattern.m_actual;

    // The template's last entry is the goal it left for its current one; setting that goal
    // below enters the goal this window leaves instead.
    m_goalHistory = pattern.m_goalHistory;
    m_goalHistoryIndex = pattern.m_goalHistoryIndex;
    if (!m_goalHistory.empty())
        m_goalHistory.pop_back();
    AnimGoalRequest request(pattern.m_currentGoal, 0.0f, 0.0f, DelayDelType::DEL_ALL, false);
    BlendToAnimGoal(request);

    SetCurrentGoal(pattern.m_currentGoal);
    m_activeRequest = pattern.m_activeRequest;
    m_blendProgress = pattern.m_blendProgress;
    m_blending = pattern.m_blending;
    m_delayed = pattern.m_delayed;
    AssignText(pattern.m_text);
    // The parent stays: a copy has none yet, and a window loaded again in its tree must stay
    // in its parent's lists.
    m_ffd = pattern.m_ffd;
    // Widgets are told apart by their type: a plain window must not pass for a check box.
    if (typeid(*this) == typeid(pattern))
        m_type = pattern.m_type;
    m_frozen = pattern.m_frozen;
    m_restoreExtraColor = pattern.m_restoreExtraColor;
    m_savedExtraColor = pattern.m_savedExtraColor;

    if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L3))
        Log(s_log, LogSeverity::INFO, LogLevel::L3).Get() << LogHead(L"Engine::GUIWindow::applyVlg")
                                                           << L": Vorlage applied!";
    const LogIndentScope indent;
    if (withSubWindows)
        CopySubWindowsOf(pattern);
}

void GUIWindow::CopySubWindowsOf(const GUIWindow& pattern)
{
    const std::uint32_t level = std::max<std::uint32_t>(GUIWindowBuild::t_state.level, 1);
    const GUIWindowBuild::LevelScope nested(level + 1);
    // The count is read anew each turn: a template may be a window that these additions reach.
    for (std::size_t i = 0;; ++i) {
        Ptr child;
        const RWLock::Hold held = pattern.m_childLock.LockShared();
        if (i < pattern.m_drawList.size())
            child = pattern.m_drawList[i];
        pattern.m_childLock.Unlock(held);
        if (!child)
            break;
        if (level >= kMaxNesting || GUIWindowBuild::Exhausted()) {
            const bool tooDeep = level >= kMaxNesting;
            if ((tooDeep || GUIWindowBuild::ReportExhausted()) && s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0)) {
                Log(s_log, LogSeverity::ERR, LogLevel::L0).Get()
                    << LogHead(L"Engine::GUIWindow::applyVlg")
                    << (tooDeep ? L": sub-windows deeper than " + std::to_wstring(kMaxNesting) + L" levels not copied"
                                : std::wstring(L": too many windows and copies for one load, further ones skipped"));
            }
            break;
        }
        AddSubWindow(CloneShared(child, true));
    }
}

void GUIWindow::AssignText(const GUIText& other)
{
    if (&other == &m_text)
        return;
    // A text is not assignable (its layout holds a lock): the member is made anew as a copy.
    std::destroy_at(&m_text);
    try {
        std::construct_at(&m_text, other);
    } catch (...) {
        std::construct_at(&m_text, this);
        throw;
    }
    m_text.SetOwnerWindow(this);
}

} // namespace Engine
