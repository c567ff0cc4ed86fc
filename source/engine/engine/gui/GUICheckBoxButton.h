#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/gui/GUIWindow.h"

namespace Engine {

// A window with an on/off state, shown by blending to one of two animation goals, toggled by a
// left click. With ONE_WAY_CLICK above 0 and CHECKGROUP naming the others, boxes act as radio
// buttons: checking one unchecks the rest. The window factory makes one for "CHECKBOX".
class GUICheckBoxButton : public GUIWindow {
public:
    // After every change of state, with the new checked state; then checked or unchecked.
    SigSlot::signal2<GUICheckBoxButton&, bool> signalChanged;
    SigSlot::signal1<GUICheckBoxButton&> signalChecked;
    SigSlot::signal1<GUICheckBoxButton&> signalUnchecked;

    explicit GUICheckBoxButton(GUISystem* system = nullptr);
    ~GUICheckBoxButton() override;

    // Takes over state, speeds, goal names, one-way click and group, and applies the source as a
    // template: no signal, no blend of its own.
    void CopyFrom(const GUICheckBoxButton& source, bool withSubWindows);
    std::unique_ptr<Object> Clone() const override;
    std::unique_ptr<GUIWindow> CloneWithSubWindows() const override;

    // The window's keys, then "CHECKBOX_PARAMS". Only a check box is applied as "PREFAB".
    // "CHECKED" is set when read, before the node's one-way click and group.
    using GUIWindow::Load;
    void Load(const XML::Node& node, bool skipPrefab, GUIWindow* prefabScope) override;

    // Nothing when the state is already that. Otherwise blends to the state's goal, unchecks the
    // other boxes of the group when checked with ONE_WAY_CLICK above 0, then signals.
    void SetChecked(const bool& checked);
    // A left click toggles by the one-way rule; the event counts as taken exactly then.
    bool onCursorStop(Cursor& cursor, const CursorAction::Enumeration& action, GUICursorEventProcessed& processed,
                      bool releasedOver) override;

    // 1 checked, -1 unchecked, 0 never set (not checked).
    std::int32_t GetCheckState() const { return m_checkState; }
    bool IsChecked() const { return m_checkState == 1; }
    const std::wstring& GetGoalChecked() const { return m_goalChecked; }
    const std::wstring& GetGoalUnchecked() const { return m_goalUnchecked; }
    float GetSpeedCheck() const { return m_speedCheck; }
    float GetSpeedUncheck() const { return m_speedUncheck; }
    std::int32_t GetOneWayClick() const { return m_oneWayClick; }
    const std::vector<std::wstring>& GetCheckGroup() const { return m_checkGroup; }

protected:
    GUICheckBoxButton(const GUICheckBoxButton& source, bool withSubWindows);

private:
    void LoadParams(const XML::Node& params);

    std::int32_t m_checkState = 0;
    std::wstring m_goalChecked;
    std::wstring m_goalUnchecked;
    float m_speedCheck = 0.0f;
    float m_speedUncheck = 0.0f;
    std::int32_t m_oneWayClick = 0;
    std::vector<std::wstring> m_checkGroup;
};

} // namespace Engine
