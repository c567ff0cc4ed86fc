#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/gui/GUIAnim.h"
#include "engine/engine/gui/GUIFFD.h"
#include "engine/engine/gui/GUIText.h"

namespace Engine {

class GUIAnimGoal;
class GUIOptionsGoal;
class GUIShapeGoal;
class GUISystem;
class GUITexturesGoal;

// A GUI window: everything on screen is one. What stands here is what the window's parameter
// blocks and goals read of it: the actual look, the goal history, the goals by name, its text,
// its deformation and the GUI system it belongs to.
class GUIWindow : public NamedObject {
public:
    template <class Goal>
    using GoalMap = std::map<std::wstring, std::shared_ptr<Goal>, std::less<>>;

    // The goal-history entry that stands for the actual look, and the answer outside the history.
    static constexpr const wchar_t* kActualGoal = L"ACTUAL";

    // The system may be none: nothing is then marked changed.
    explicit GUIWindow(GUISystem* system = nullptr);
    GUIWindow(const GUIWindow&) = delete;
    GUIWindow& operator=(const GUIWindow&) = delete;
    ~GUIWindow() override;

    GUISystem* GetGUISystem() const { return m_guiSystem; }
    // Sets the GUI system's GUI-changed flag; nothing without a GUI system.
    void MarkGUIChanged() const;

    GUIText& GetText() { return m_text; }
    const GUIText& GetText() const { return m_text; }
    GUIFFD& GetFFD() { return m_ffd; }
    const GUIFFD& GetFFD() const { return m_ffd; }

    GUIAnim& GetActualState() { return m_actual; }
    const GUIAnim& GetActualState() const { return m_actual; }

    // The names of the animation goals active before the present one, and the entry the window
    // stands at (-1 while the history is empty).
    const std::vector<std::wstring>& GetGoalHistory() const { return m_goalHistory; }
    std::int32_t GetGoalHistoryIndex() const { return m_goalHistoryIndex; }
    // The entry at the index plus the offset, "ACTUAL" outside the history. Goals look back with
    // negative offsets.
    const std::wstring& GetHistoryGoalName(std::int32_t offset) const;
    // The goal the window leaves: the index grows by one and the history is cut to (or grown with
    // empty names to) that many entries; a name equal to the last entry moves the index back by
    // one instead of being appended again.
    void PushGoalHistory(const std::wstring& name);
    // The look that history entry stands for: its animation goal, or the actual state for
    // "ACTUAL" and names of no animation goal. Null outside the history.
    const GUIAnim* GetHistoryState(std::int64_t index) const;

    // Goals by name; null when the window has none of that name.
    const GUIShapeGoal* FindShapeGoal(const std::wstring& name) const;
    const GUITexturesGoal* FindTextureGoal(const std::wstring& name) const;
    const GUIAnimGoal* FindAnimGoal(const std::wstring& name) const;
    const GUIOptionsGoal* FindOptionsGoal(const std::wstring& name) const;
    // A goal under its own name, replacing one of that name.
    void AddShapeGoal(std::shared_ptr<GUIShapeGoal> goal);
    void AddTextureGoal(std::shared_ptr<GUITexturesGoal> goal);
    void AddAnimGoal(std::shared_ptr<GUIAnimGoal> goal);
    void AddOptionsGoal(std::shared_ptr<GUIOptionsGoal> goal);
    const GoalMap<GUIShapeGoal>& GetShapeGoals() const { return m_shapeGoals; }
    const GoalMap<GUITexturesGoal>& GetTextureGoals() const { return m_textureGoals; }
    const GoalMap<GUIAnimGoal>& GetAnimGoals() const { return m_animGoals; }
    const GoalMap<GUIOptionsGoal>& GetOptionsGoals() const { return m_optionsGoals; }

    // Goals that take their fields from each other in a circle would resolve without end: the
    // resolution stops at a bound and the first time logs it here (once per window).
    void ReportGoalCycle(const wchar_t* method, std::uint32_t depth) const;

private:
    GUISystem* m_guiSystem;
    GUIAnim m_actual;
    GUIText m_text;
    GUIFFD m_ffd;
    std::vector<std::wstring> m_goalHistory;
    std::int32_t m_goalHistoryIndex = -1;
    GoalMap<GUIShapeGoal> m_shapeGoals;
    GoalMap<GUITexturesGoal> m_textureGoals;
    GoalMap<GUIAnimGoal> m_animGoals;
    GoalMap<GUIOptionsGoal> m_optionsGoals;
    mutable std::atomic<bool> m_goalCycleReported{false};
};

} // namespace Engine
