#include "engine/engine/gui/GUIWindow.h"

#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/gui/GUIAnimGoal.h"
#include "engine/engine/gui/GUIOptionsGoal.h"
#include "engine/engine/gui/GUIShapeGoal.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUITexturesGoal.h"

namespace Engine {

namespace {

constinit LogSource s_log(L"GUIWindow", L"GUI");

template <class Goal>
const Goal* Find(const GUIWindow::GoalMap<Goal>& goals, const std::wstring& name)
{
    const auto found = goals.find(name);
    return found == goals.end() ? nullptr : found->second.get();
}

template <class Goal>
void Add(GUIWindow::GoalMap<Goal>& goals, std::shared_ptr<Goal> goal)
{
    if (!goal)
        return;
    const std::wstring name = goal->GetName();
    goals[name] = std::move(goal);
}

} // namespace

GUIWindow::GUIWindow(GUISystem* system)
    : m_guiSystem(system)
    , m_text(this)
{
}

GUIWindow::~GUIWindow() = default;

void GUIWindow::MarkGUIChanged() const
{
    if (m_guiSystem != nullptr)
        m_guiSystem->SetGUIChanged(true);
}

const std::wstring& GUIWindow::GetHistoryGoalName(std::int32_t offset) const
{
    static const std::wstring s_actual = kActualGoal;
    const std::int64_t index = std::int64_t{m_goalHistoryIndex} + offset;
    if (index < 0 || index >= static_cast<std::int64_t>(m_goalHistory.size()))
        return s_actual;
    return m_goalHistory[static_cast<std::size_t>(index)];
}

void GUIWindow::PushGoalHistory(const std::wstring& name)
{
    ++m_goalHistoryIndex;
    m_goalHistory.resize(static_cast<std::size_t>(m_goalHistoryIndex));
    if (!m_goalHistory.empty() && m_goalHistory.back() == name)
        --m_goalHistoryIndex;
    else
        m_goalHistory.push_back(name);
}

const GUIAnim* GUIWindow::GetHistoryState(std::int64_t index) const
{
    if (index < 0 || index >= static_cast<std::int64_t>(m_goalHistory.size()))
        return nullptr;
    const std::wstring& name = m_goalHistory[static_cast<std::size_t>(index)];
    if (name != kActualGoal) {
        if (const GUIAnimGoal* goal = FindAnimGoal(name))
            return goal;
    }
    return &m_actual;
}

const GUIShapeGoal* GUIWindow::FindShapeGoal(const std::wstring& name) const { return Find(m_shapeGoals, name); }
const GUITexturesGoal* GUIWindow::FindTextureGoal(const std::wstring& name) const
{
    return Find(m_textureGoals, name);
}
const GUIAnimGoal* GUIWindow::FindAnimGoal(const std::wstring& name) const { return Find(m_animGoals, name); }
const GUIOptionsGoal* GUIWindow::FindOptionsGoal(const std::wstring& name) const
{
    return Find(m_optionsGoals, name);
}

void GUIWindow::AddShapeGoal(std::shared_ptr<GUIShapeGoal> goal) { Add(m_shapeGoals, std::move(goal)); }
void GUIWindow::AddTextureGoal(std::shared_ptr<GUITexturesGoal> goal) { Add(m_textureGoals, std::move(goal)); }
void GUIWindow::AddAnimGoal(std::shared_ptr<GUIAnimGoal> goal) { Add(m_animGoals, std::move(goal)); }
void GUIWindow::AddOptionsGoal(std::shared_ptr<GUIOptionsGoal> goal) { Add(m_optionsGoals, std::move(goal)); }

void GUIWindow::ReportGoalCycle(const wchar_t* method, std::uint32_t depth) const
{
    if (m_goalCycleReported.exchange(true) || !s_log.IsEnabled(LogSeverity::WARN, LogLevel::L0))
        return;
    Log(s_log, LogSeverity::WARN, LogLevel::L0).Get()
        << method << L" ID: " << GetID() << L" " << GetName()
        << L" goals take their values from each other in a circle: resolution stopped after " << depth
        << L" steps, the goal's own value is used";
}

} // namespace Engine
