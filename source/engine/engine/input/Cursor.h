#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/input/ActiveInputElement.h"
#include "engine/engine/input/CursorAction.h"

namespace Engine {

class ICursorReceiver;
class MyEngine;
class DisplayMode;
class DisplayModeFullscreen;

// The engine's pointing device. It reads no device itself: as an element of the input
// controller manager it turns the starts, holds and stops of named input controls into cursor
// actions (with double starts told by timing) and into moves of its position, clamped to the
// screen and mirrored to the system pointer. Each action and move goes to the GUI systems the
// GUI mode chooses and to the cursor's own signals. It never consumes an event.
//
// Cursor file ("cursor.cur"): "NAME", "PRIORITY", "CLEAR_DEFAULTS" (drops the seven default
// records), "INPUT_ACTION" children (one record each), the position control names
// "POSITION_X", "POSITION_Y" (time-scaled), "POSITION_X_WO_TIME", "POSITION_Y_WO_TIME"
// (unscaled), "POSITION_ABS_X", "POSITION_ABS_Y" (absolute), and "AUTO_SEND_GUI"
// (CursorAutoSendGUI).
//
// Control events arrive under the controller manager's lock; the position is read by other
// loops, so it is atomic.
class Cursor : public ActiveInputElement, public SigSlot::has_slots {
public:
    using ActionSignal = SigSlot::signal3<Cursor&, const CursorAction::Enumeration&, ProcessedList&>;
    using PositionSignal = SigSlot::signal3<Cursor&, const cml::vector2f&, ProcessedList&>;

    // One binding of an action to an input control ("INPUT_ACTION").
    struct CursorInputAction {
        CursorAction::Enumeration action = CursorAction::ACTION1;      // "ACTION"
        std::wstring inputControl;                                    // "INPUT_CONTROL"
        bool sendDoubleStarts = true;                                 // "SEND_DBL_STARTS"
        bool sendNormalStartsAfterDouble = true;                      // "SEND_DBL_NORMAL_STARTS"
        // Milliseconds; all bits set: the mouse plug-in's double-click time.
        std::uint32_t doubleStartTicks = UINT32_MAX;                  // "DBL_START_TICKS"
        float timeFactor = 1.0f;                                      // "MULTIPLY_BY_TIME_FAKTOR"
        float minValue = -3.4028235e38f;                              // "MIN_VALUE"
        float maxValue = 3.4028235e38f;                               // "MAX_VALUE"
        float minTimeScaledValue = -3.4028235e38f;                    // "MIN_MULTIPLY_BY_TIME_VALUE"
        float maxTimeScaledValue = 3.4028235e38f;                     // "MAX_MULTIPLY_BY_TIME_VALUE"
        // The last start of this record was a double start.
        bool doubleStartPending = false;
        // The control's value at its last start or hold.
        float value = 0.0f;
    };

    explicit Cursor(MyEngine& engine);
    ~Cursor() override;

    // Registers with the engine's input controller manager, takes the screen size from the
    // display's mode and puts the position in its middle (the system pointer stays). True.
    bool Init();
    // The screen size follows the mode; the position is clamped at its next change. Returns 0.
    int onDisplayModeChanged(const DisplayModeFullscreen& mode);

    // The element's save: the name and "PRIORITY".
    void Save(XML::Node& node) const override;
    bool Load(const XML::Node& node) override;

    // Each returns false: the cursor consumes nothing.
    bool onControlStart(InputControl& control, ProcessedList& processed) override;
    bool onControlHold(InputControl& control, ProcessedList& processed) override;
    bool onControlStop(InputControl& control, ProcessedList& processed) override;

    // The active record's value, its magnitude clamped to [minimum, maximum]; 0 while inactive.
    float GetActionValue(const CursorAction::Enumeration& action) const;
    // GetActionValue times the time factor and the step time, its magnitude clamped to the
    // record's time-scaled bounds; 0 while inactive or while the value is 0.
    float GetTimeScaledActionValue(const CursorAction::Enumeration& action) const;

    // Puts the cursor there without clamping, moves the system pointer and announces the move
    // with a list "SetPositionAtCursor".
    void SetPosition(const cml::vector2f& position);
    cml::vector2f GetPosition() const;
    cml::vector2f GetDelta() const { return m_delta; }

    // Seconds; written by every input step.
    void SetTimeStep(float step) { m_timeStep.store(step); }
    float GetTimeStep() const { return m_timeStep.load(); }

    void SendStartToGUI(const CursorInputAction& record, ProcessedList& processed);
    void SendDoubleStartToGUI(const CursorInputAction& record, ProcessedList& processed);
    void SendHoldToGUI(const CursorInputAction& record, ProcessedList& processed);
    void SendStopToGUI(const CursorInputAction& record, ProcessedList& processed);
    void SendMoveToGUI(const cml::vector2f& position, ProcessedList& processed);

    const std::vector<CursorInputAction>& GetActions() const { return m_actions; }
    CursorAutoSendGUI::Enumeration GetGUIMode() const { return m_guiMode; }
    void SetGUIMode(CursorAutoSendGUI::Enumeration mode) { m_guiMode = mode; }
    cml::vector2f GetScreenSize() const { return cml::vector2f(m_screenWidth, m_screenHeight); }

    ActionSignal DoubleStartSignal;
    ActionSignal StartSignal;
    ActionSignal HoldSignal;
    ActionSignal StopSignal;
    PositionSignal MoveSignal;

private:
    static constexpr int kActionCount = CursorAction::END;

    static CursorInputAction ReadInputAction(const XML::Node& node);
    void SetDefaultActions();
    // Moves the position by the control when it is one of the position controls.
    void ApplyPositionControls(InputControl& control, ProcessedList& processed);
    // An absolute position control that stays active through a second move before the input
    // step passes the new position on only at its next hold. A press, or the control's own
    // stop, can come first; the cursor then catches up with the pointer here, so the press
    // lands where the pointer is and the move is not lost. Nothing when the control is no
    // absolute position control or the cursor is there already.
    void CatchUpWithPointer(InputControl& control);
    // Catches up with both absolute position controls while they are active.
    void CatchUpWithPointer();
    const CursorInputAction* ActiveRecord(const CursorAction::Enumeration& action) const;
    // The GUI systems the mode chooses, the default one first.
    template <class Call>
    void SendToGUI(Call&& call);

    std::atomic<float> m_x{0.0f};
    std::atomic<float> m_y{0.0f};
    cml::vector2f m_delta{0.0f, 0.0f};
    std::wstring m_xName = L"CURSOR_X";
    std::wstring m_yName = L"CURSOR_Y";
    std::wstring m_xUnscaledName = L"CURSOR_X_WO_TIME";
    std::wstring m_yUnscaledName = L"CURSOR_Y_WO_TIME";
    std::wstring m_xAbsoluteName = L"CURSOR_ABS_X";
    std::wstring m_yAbsoluteName = L"CURSOR_ABS_Y";
    std::vector<CursorInputAction> m_actions;
    // Index into m_actions of the record whose control last started the action; -1: inactive.
    std::array<int, kActionCount> m_activeActions;
    CursorAutoSendGUI::Enumeration m_guiMode = CursorAutoSendGUI::ALL;
    MyEngine* m_engine;
    std::atomic<float> m_timeStep{0.0f};
    float m_screenWidth = 0.0f;
    float m_screenHeight = 0.0f;
};

} // namespace Engine
