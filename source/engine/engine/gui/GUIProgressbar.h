#pragma once

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/gui/GUIWindow.h"

namespace Engine {

// A window that shows a value between 0 and a maximum by putting its bar sub-windows into a
// look between animation goals chosen by the fraction, and optionally by the frame of its own
// background animation. The window factory makes one for "PROGRESSBAR".
class GUIProgressbar : public GUIWindow {
public:
    // (fraction, animation goal name), sorted by fraction.
    using GoalList = std::vector<std::pair<float, std::wstring>>;

    // After every bar update, with the shown fraction.
    SigSlot::signal2<GUIProgressbar&, float> signalChanged;

    explicit GUIProgressbar(GUISystem* system = nullptr);
    ~GUIProgressbar() override;

    // Takes over the numbers, goals, bar names (replacing its own) and the background switch,
    // applies the source as a template, then shows its fraction at once.
    void CopyFrom(const GUIProgressbar& source, bool withSubWindows);
    std::unique_ptr<Object> Clone() const override;
    std::unique_ptr<GUIWindow> CloneWithSubWindows() const override;

    // The window's keys, then "PROGRESSBAR_PARAMS"; with that node the bar shows its fraction
    // at once. A "PREFAB" of another kind is applied as a plain window template.
    using GUIWindow::Load;
    void Load(const XML::Node& node, bool skipPrefab, GUIWindow* prefabScope) override;

    // The value becomes fraction x maximum (0.5 is half). Shown at once when immediate or
    // without a speed; else the bars blend at the speed in full lengths per second, and a
    // fraction that shows no change does nothing at all.
    void SetPercent(const float& fraction, const bool& immediate);
    // Shows the fraction: each bar window set (speed 0) or blended between the goals of the
    // segment that holds it, the background frame chosen, then signalChanged.
    void UpdateBar(const float& speed);
    // With keepOwnParts only the direct sub-windows that are no bars go.
    void RemoveAllSubWindows(bool keepOwnParts = false) override;

    // value / maximum within [0, 1]; 0 when that is no number (a maximum of 0 with value 0).
    float GetPercent() const;
    float GetValue() const { return m_value; }
    float GetMaxValue() const { return m_maximum; }
    float GetSpeed() const { return m_speed; }
    const GoalList& GetGoals() const { return m_goals; }
    const std::set<std::wstring>& GetBarNames() const { return m_barNames; }
    bool IsBackgroundToPercent() const { return m_backgroundToPercent; }

protected:
    GUIProgressbar(const GUIProgressbar& source, bool withSubWindows);

private:
    void LoadParams(const XML::Node& params);

    float m_maximum = 1.0f;
    float m_value = 0.0f;
    float m_speed = 0.0f;
    GoalList m_goals;
    std::set<std::wstring> m_barNames;
    bool m_backgroundToPercent = false;
};

} // namespace Engine
