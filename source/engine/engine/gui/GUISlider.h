#pragma once

#include <memory>
#include <string>

#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/gui/GUIWindow.h"

namespace Engine {

// A window that holds a value between a minimum and a maximum and shows it as the place of a
// knob sub-window along a rail sub-window. Dragging the knob, clicking the rail, clicking the
// minus or plus button and holding a direction action change it; a label sub-window can show
// it through a format text. The window factory makes one for "SLIDER".
//
// Sub-windows are found by name whenever they are needed; their signals are connected when the
// slider is loaded or copied.
class GUISlider : public GUIWindow, public SigSlot::has_slots {
public:
    // Both after every change: the new value, and the new and the old value.
    SigSlot::signal2<GUISlider&, float> signalChanged;
    SigSlot::signal3<GUISlider&, float, float> signalChangedFromTo;

    explicit GUISlider(GUISystem* system = nullptr);
    ~GUISlider() override;

    // Takes over the names and numbers, applies the source as a template, connects the parts it
    // now has, refreshes the label and places the knob.
    void CopyFrom(const GUISlider& source, bool withSubWindows);
    std::unique_ptr<Object> Clone() const override;
    std::unique_ptr<GUIWindow> CloneWithSubWindows() const override;

    // The window's keys, then "SLIDER_PARAMS"; "ACT_VALUE" is taken as it stands (no clamp, no
    // snap, no signal). A "PREFAB" of another kind is applied as a plain window template.
    using GUIWindow::Load;
    void Load(const XML::Node& node, bool skipPrefab, GUIWindow* prefabScope) override;

    // Clamps, snaps to the granularity, and changes the value when it moves by more than 1e-4:
    // the knob follows, both signals go out and the label is rewritten. True when it changed.
    bool SetValue(const float& value);
    // Places the knob's centre for the value along the rail; pixel offsets of a drag are
    // dropped. A knob as long as the rail sits in the middle and the value becomes the middle
    // of the range, silently.
    void PositionSlider();
    // The knob's length along the slider in rail units, 0.001 to 1; its top left corner stays.
    void SetSliderSize(const float& size);
    // Empty when there is no label sub-window.
    Ptr GetLabelWindow() const;
    // With keepOwnParts the minus, plus, knob, rail and label stay.
    void RemoveAllSubWindows(bool keepOwnParts = false) override;
    // A held direction action moves the value: up and left lower it, down and right raise it,
    // by one granularity step, or by the maximum times the action's time-scaled value.
    void onCursorHold(Cursor& cursor, const CursorAction::Enumeration& action,
                      GUICursorEventProcessed& processed) override;

    // Slots of the parts' signals; each returns 0 so the emission goes on.
    int onSliderMoved(GUIWindow* window, const cml::vector2f& movement);
    int onRailClick(GUIWindow* window, const CursorAction::Enumeration& action);
    int onPlusMinusClick(GUIWindow* window, const CursorAction::Enumeration& action);

    float GetValue() const { return m_value; }
    float GetMinValue() const { return m_minimum; }
    float GetMaxValue() const { return m_maximum; }
    float GetGranularity() const { return m_granularity; }
    float GetPlusMinusChange() const { return m_plusMinusStep; }
    // A scrolling panel sets both from its entry count; 0 or less switches snapping off. The
    // value is not snapped here.
    void SetGranularity(float granularity) { m_granularity = granularity; }
    // The range's upper end; the value is neither clamped nor signalled here.
    void SetMaxValue(float maximum) { m_maximum = maximum; }
    void SetPlusMinusChange(float step) { m_plusMinusStep = step; }
    bool IsVertical() const { return m_vertical; }
    bool CanChangeSliderSize() const { return m_canChangeSize; }
    bool IsAutoUpdateLabel() const { return m_autoUpdateLabel; }
    const std::wstring& GetMinusName() const { return m_minusName; }
    const std::wstring& GetPlusName() const { return m_plusName; }
    const std::wstring& GetSliderName() const { return m_knobName; }
    const std::wstring& GetRailName() const { return m_railName; }
    const std::wstring& GetLabelName() const { return m_labelName; }

protected:
    GUISlider(const GUISlider& source, bool withSubWindows);

private:
    // A sub-window by one of the names; empty for an empty name.
    Ptr FindPart(const std::wstring& name) const;
    // The parts' signals to the slots, each connection made once.
    void ConnectPart(const std::wstring& name, bool click, bool moved);
    void ConnectParts();
    void RefreshLabel();
    // v snapped to the granularity when there is one.
    float Snap(float v) const;
    void LoadParams(const XML::Node& params);

    std::wstring m_minusName;
    std::wstring m_plusName;
    std::wstring m_knobName;
    std::wstring m_railName;
    std::wstring m_labelName;
    float m_minimum = 0.0f;
    float m_maximum = 100.0f;
    float m_value = 0.0f;
    float m_granularity = 0.0f;
    float m_plusMinusStep = 1.0f;
    bool m_vertical = false;
    bool m_canChangeSize = true;
    bool m_autoUpdateLabel = true;
};

} // namespace Engine
