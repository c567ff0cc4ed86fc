/*
 * Turns named input controls into a screen cursor: some controls trigger actions, others move a
 * point that is held to the display's size. Init has to run before events arrive, since it
 * registers the cursor and fetches the size used for clamping. A start or hold is matched by
 * control name against the action records first and the position names second. GUI receivers are
 * told before the listeners of the matching signal. The position is shared with SetPosition, which
 * takes the controller manager's lock for that reason.
 */
#include "engine/engine/input/Cursor.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/input/ICursorReceiver.h"
#include "engine/engine/input/IMouseInput.h"
#include "engine/engine/input/InputControl.h"
#include "engine/engine/input/InputControllerManager.h"
#include "engine/engine/input/ProcessedList.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/DisplayMode.h"
#include "engine/engine/resources/MyEngine.h"

namespace Engine {
namespace {

// Magnitude clamped to [low, high], sign kept.
float ClampMagnitude(float value, float low, float high)
{
    // The lower bound is applied last and wins if the bounds cross. With bounds 0.5 and 1, -0.2
    // becomes -0.5, and 0 becomes +0.5, so a caller that wants 0 to stay 0 must test for it first.
    const float magnitude = std::max(std::min(std::fabs(value), high), low);
    return value >= 0.0f ? magnitude : -magnitude;
}

struct DefaultAction {
    const wchar_t* control;
    CursorAction::Enumeration action;
};

// The bindings a new cursor starts with; records from Load join them unless CLEAR_DEFAULTS removes
// them.
constexpr DefaultAction kDefaultActions[] = {
    {L"CURSOR_ACTION_1", CursorAction::ACTION1},       {L"CURSOR_ACTION_2", CursorAction::ACTION2},
    {L"CURSOR_ACTION_3", CursorAction::ACTION3},       {L"CURSOR_ACTION_UP", CursorAction::ACTIONUP},
    {L"CURSOR_ACTION_DOWN", CursorAction::ACTIONDOWN}, {L"CURSOR_ACTION_LEFT", CursorAction::ACTIONLEFT},
    {L"CURSOR_ACTION_RIGHT", CursorAction::ACTIONRIGHT},
};

// Range check for indexing m_activeActions. Load filters its records with it, which lets the event
// handlers index by a record's action without checking again.
bool IsTableAction(std::int32_t action)
{
    return action >= CursorAction::ACTION1 && action <= CursorAction::ACTIONRIGHT;
}

} // namespace

Cursor::Cursor(MyEngine& engine)
    : m_engine(&engine)
{
    // -1 means that no record is active for the action; any other entry is an index into
    // m_actions.
    m_activeActions.fill(-1);
    SetDefaultActions();
}

Cursor::~Cursor()
{
    // Init connects a member of this object to the display's signal, and that connection must not
    // outlive the object.
    disconnect_all();
}

// Appends without clearing, so a second call would duplicate the bindings and each press would be
// sent twice.
void Cursor::SetDefaultActions()
{
    for (const DefaultAction& entry : kDefaultActions) {
        CursorInputAction record;
        record.inputControl = entry.control;
        record.action = entry.action;
        m_actions.push_back(std::move(record));
    }
}

bool Cursor::Init()
{
    m_engine->GetInputControllerManager()->AddActiveInputElement(this);
    const DisplayModeSize size = m_engine->GetDisplayModeSize();
    m_screenWidth = static_cast<float>(size.width);
    m_screenHeight = static_cast<float>(size.height);
    // Starts in the middle, for example at 960, 540 on a 1920 by 1080 display. Only the stored
    // position is set; the mouse pointer is not moved.
    m_x.store(m_screenWidth * 0.5f);
    m_y.store(m_screenHeight * 0.5f);
    m_engine->GetDisplay()->ModeChangedSignal.connect(this, &Cursor::onDisplayModeChanged, 0x7FFFFFFF);
    return true;
}

// Changes the limits only. The stored position stays as it is until a position control next moves
// it, which clamps the moved axis to the new size.
int Cursor::onDisplayModeChanged(const DisplayModeFullscreen& mode)
{
    m_screenWidth = static_cast<float>(mode.width);
    m_screenHeight = static_cast<float>(mode.height);
    return 0;
}

void Cursor::Save(XML::Node& node) const
{
    ActiveInputElement::Save(node);
}

bool Cursor::Load(const XML::Node& node)
{
    const bool named = ActiveInputElement::Load(node);
    bool clearDefaults = false;
    node.GetAttribute(clearDefaults, L"CLEAR_DEFAULTS");
    // The table names records by their place in the list, which a load changes.
    m_activeActions.fill(-1);
    if (clearDefaults)
        m_actions.clear();
    // Loaded records go behind those still in the list. A default and a loaded record may name the
    // same control, and then both act on it.
    for (const XML::Node* child : node.GetChildren(L"INPUT_ACTION")) {
        CursorInputAction record = ReadInputAction(*child);
        // The table has a place for ACTION1 to ACTIONRIGHT only.
        if (IsTableAction(record.action))
            m_actions.push_back(std::move(record));
    }
    // The attribute decides how a control moves its axis: the plain names add its value times the
    // time step, the WO_TIME names add the value as it is, and the ABS names set the position
    // outright.
    node.GetAttribute(m_xName, L"POSITION_X");
    node.GetAttribute(m_yName, L"POSITION_Y");
    node.GetAttribute(m_xUnscaledName, L"POSITION_X_WO_TIME");
    node.GetAttribute(m_yUnscaledName, L"POSITION_Y_WO_TIME");
    node.GetAttribute(m_xAbsoluteName, L"POSITION_ABS_X");
    node.GetAttribute(m_yAbsoluteName, L"POSITION_ABS_Y");
    if (const XML::Attribute* mode = node.FindAttribute(L"AUTO_SEND_GUI"))
        m_guiMode = CursorAutoSendGUI::FromString(mode->GetText());
    return named;
}

Cursor::CursorInputAction Cursor::ReadInputAction(const XML::Node& node)
{
    CursorInputAction record;
    node.GetAttribute(record.inputControl, L"INPUT_CONTROL");
    if (const XML::Attribute* action = node.FindAttribute(L"ACTION"))
        record.action = CursorAction::FromString(action->GetText());
    node.GetAttribute(record.sendDoubleStarts, L"SEND_DBL_STARTS");
    node.GetAttribute(record.sendNormalStartsAfterDouble, L"SEND_DBL_NORMAL_STARTS");
    if (const XML::Attribute* ticks = node.FindAttribute(L"DBL_START_TICKS")) {
        // "-1" asks the mouse plug-in.
        std::int32_t signedTicks = 0;
        ticks->GetValue(signedTicks);
        // Any negative number becomes UINT32_MAX, which onControlStart replaces with the mouse's
        // double-click time; "250" is read again as unsigned and gives 250.
        record.doubleStartTicks = signedTicks < 0 ? UINT32_MAX : ticks->GetValue<std::uint32_t>();
    }
    node.GetAttribute(record.timeFactor, L"MULTIPLY_BY_TIME_FAKTOR");
    node.GetAttribute(record.minTimeScaledValue, L"MIN_MULTIPLY_BY_TIME_VALUE");
    node.GetAttribute(record.maxTimeScaledValue, L"MAX_MULTIPLY_BY_TIME_VALUE");
    node.GetAttribute(record.minValue, L"MIN_VALUE");
    node.GetAttribute(record.maxValue, L"MAX_VALUE");
    return record;
}

// Like the hold and stop handlers, returns false on every path, so the cursor never consumes an
// event and later elements still receive it.
bool Cursor::onControlStart(InputControl& control, ProcessedList& processed)
{
    if (!control.GetState().processed.TryProcess(L"CURSOR", 0))
        return false;
    const InputControlState& state = control.GetState();
    const std::wstring& name = control.GetName();
    // The position is brought up to date before any start goes out, so receivers see the press
    // where the pointer is now. It is done once, however many records share the control.
    if (std::any_of(m_actions.begin(), m_actions.end(),
                    [&name](const CursorInputAction& record) { return record.inputControl == name; }))
        CatchUpWithPointer();
    for (std::size_t i = 0; i < m_actions.size(); ++i) {
        CursorInputAction& record = m_actions[i];
        if (record.inputControl != name)
            continue;
        // Slot and value are set before anything is sent, so a listener asking for the action's
        // value gets the new one. If several records have the same action, the last one started
        // holds the slot.
        m_activeActions[static_cast<std::size_t>(record.action)] = static_cast<int>(i);
        record.value = state.value;
        const CursorAction::Enumeration action = record.action;
        bool normalStart = true;
        // A start right after a double start cannot be another double. With a limit of 250 ticks,
        // starts at 1000, 1200, 1400 and 1600 after a long pause give normal, double, normal,
        // double.
        if (record.sendDoubleStarts && !record.doubleStartPending) {
            std::uint32_t ticks = record.doubleStartTicks;
            if (ticks == UINT32_MAX)
                ticks = m_engine->GetMouseInput()->GetDoubleClickTime();
            // Unsigned subtraction stays right when the tick counter wraps: a start at 5 after one
            // at 0xFFFFFFFB is 10 ticks later.
            const std::uint32_t since = state.startTime - state.previousStartTime;
            if (since < ticks) {
                record.doubleStartPending = true;
                SendDoubleStartToGUI(record, processed);
                DoubleStartSignal.emit(*this, action, processed);
                // Decides whether this press sends a normal start after its double start or the
                // double start alone.
                normalStart = record.sendNormalStartsAfterDouble;
            } else {
                record.doubleStartPending = false;
            }
        } else {
            record.doubleStartPending = false;
        }
        if (normalStart) {
            SendStartToGUI(record, processed);
            StartSignal.emit(*this, action, processed);
        }
    }
    ApplyPositionControls(control, processed);
    return false;
}

bool Cursor::onControlHold(InputControl& control, ProcessedList& processed)
{
    if (!control.GetState().processed.TryProcess(L"CURSOR", 0))
        return false;
    const std::wstring& name = control.GetName();
    const float value = control.GetState().value;
    for (CursorInputAction& record : m_actions) {
        if (record.inputControl != name)
            continue;
        // The old value has to be read before it is overwritten, because it tells a start from a
        // hold. A control going from 0 to 0.4 sends a start, and one going on to 0.7 sends a hold.
        // No double start is looked for here.
        const float previous = record.value;
        record.value = value;
        const CursorAction::Enumeration action = record.action;
        if (previous == 0.0f) {
            CatchUpWithPointer();
            SendStartToGUI(record, processed);
            StartSignal.emit(*this, action, processed);
        } else {
            SendHoldToGUI(record, processed);
            HoldSignal.emit(*this, action, processed);
        }
    }
    ApplyPositionControls(control, processed);
    return false;
}

bool Cursor::onControlStop(InputControl& control, ProcessedList& processed)
{
    if (!control.GetState().processed.TryProcess(L"CURSOR", 1))
        return false;
    const std::wstring& name = control.GetName();
    for (CursorInputAction& record : m_actions) {
        if (record.inputControl != name)
            continue;
        const CursorAction::Enumeration action = record.action;
        // Cleared before the stop is sent, so a listener that asks for the action's value during
        // the stop gets 0.
        m_activeActions[static_cast<std::size_t>(action)] = -1;
        SendStopToGUI(record, processed);
        StopSignal.emit(*this, action, processed);
    }
    // A stop does not run ApplyPositionControls directly, so an absolute control's last position
    // is taken over here.
    CatchUpWithPointer(control);
    return false;
}

// Works on a local copy of the position and stores it once at the end. A control that is not a
// position control changes nothing and sends no move.
void Cursor::ApplyPositionControls(InputControl& control, ProcessedList& processed)
{
    const std::wstring& name = control.GetName();
    const InputControlState& state = control.GetState();
    const float step = m_timeStep.load();
    float position[2] = {m_x.load(), m_y.load()};
    const float size[2] = {m_screenWidth, m_screenHeight};
    const std::wstring* unscaled[2] = {&m_xUnscaledName, &m_yUnscaledName};
    const std::wstring* scaled[2] = {&m_xName, &m_yName};
    const std::wstring* absolute[2] = {&m_xAbsoluteName, &m_yAbsoluteName};
    bool changed[2] = {false, false};

    for (int axis = 0; axis < 2; ++axis) {
        const int other = 1 - axis;
        for (int test = 0; test < 3; ++test) {
            const std::wstring* tested = test == 0 ? unscaled[axis] : test == 1 ? scaled[axis] : absolute[axis];
            if (name != *tested)
                continue;
            if (test == 0) {
                m_delta[axis] = state.value;
                position[axis] += m_delta[axis];
            } else if (test == 1) {
                // A value of 300 at a time step of 0.02 moves the cursor by 6.
                m_delta[axis] = step * state.value;
                position[axis] += m_delta[axis];
            } else {
                m_delta[axis] = state.position - position[axis];
                position[axis] = state.position;
            }
            // Clears what an earlier event left in the other axis, so the delta describes this
            // movement only.
            m_delta[other] = 0.0f;
            // The delta is the distance actually moved.
            if (position[axis] > size[axis]) {
                // On a width of 800, a step of 25 from 790 reaches 815: the delta shrinks from 25
                // to 10 and the position becomes 800. At the lower edge, -12 from 5 gives a delta
                // of -5 and position 0.
                m_delta[axis] -= position[axis] - size[axis];
                position[axis] = size[axis];
            }
            if (position[axis] < 0.0f) {
                m_delta[axis] -= position[axis];
                position[axis] = 0.0f;
            }
            changed[axis] = true;
        }
    }
    if (!changed[0] && !changed[1])
        return;
    m_x.store(position[0]);
    m_y.store(position[1]);
    // An axis that did not move is passed as -1, which cannot be mistaken for a clamped
    // coordinate, as those are never below 0.
    const int x = changed[0] ? static_cast<int>(position[0]) : -1;
    const int y = changed[1] ? static_cast<int>(position[1]) : -1;
    m_engine->GetMouseInput()->SetCursorPosition(x, y);
    const cml::vector2f moved = GetPosition();
    SendMoveToGUI(moved, processed);
    MoveSignal.emit(*this, moved, processed);
}

void Cursor::CatchUpWithPointer(InputControl& control)
{
    const std::wstring& name = control.GetName();
    const int axis = name == m_xAbsoluteName ? 0 : name == m_yAbsoluteName ? 1 : -1;
    if (axis < 0)
        return;
    const float size = axis == 0 ? m_screenWidth : m_screenHeight;
    // Clamped just as ApplyPositionControls would, so that a pointer reported beyond the edge
    // sends no repeated moves: 812 on a width of 800 equals a cursor already at 800.
    const float target = std::max(std::min(control.GetState().position, size), 0.0f);
    if (target == (axis == 0 ? m_x.load() : m_y.load()))
        return;
    // A list of its own: the event that brought the catch-up (a press) keeps its marks.
    ProcessedList moved(L"MOUSEMOVE");
    ApplyPositionControls(control, moved);
}

// Each axis catches up through its own control, so a diagonal change arrives as two moves, x
// first.
void Cursor::CatchUpWithPointer()
{
    InputControllerManager& manager = *m_engine->GetInputControllerManager();
    for (const std::wstring* name : {&m_xAbsoluteName, &m_yAbsoluteName}) {
        const std::shared_ptr<InputControl> control = manager.GetInputControl(*name);
        // Inactive controls are skipped; their last position was taken over when they stopped.
        if (control && control->GetState().active)
            CatchUpWithPointer(*control);
    }
}

// Null for an action outside the table or without an active record. The pointer refers into
// m_actions and is good only until that list changes.
const Cursor::CursorInputAction* Cursor::ActiveRecord(const CursorAction::Enumeration& action) const
{
    if (!IsTableAction(action))
        return nullptr;
    const int index = m_activeActions[static_cast<std::size_t>(action)];
    return index < 0 ? nullptr : &m_actions[static_cast<std::size_t>(index)];
}

float Cursor::GetActionValue(const CursorAction::Enumeration& action) const
{
    const CursorInputAction* record = ActiveRecord(action);
    if (record == nullptr)
        return 0.0f;
    return ClampMagnitude(record->value, record->minValue, record->maxValue);
}

float Cursor::GetTimeScaledActionValue(const CursorAction::Enumeration& action) const
{
    const CursorInputAction* record = ActiveRecord(action);
    // A value of 0 must return before the clamp, which would raise it to the minimum. Otherwise
    // 0.5 with factor 2 and time step 0.02 gives 0.02, lifted to 0.1 if that is the minimum.
    if (record == nullptr || record->value == 0.0f)
        return 0.0f;
    const float scaled = GetActionValue(action) * record->timeFactor * m_timeStep.load();
    return ClampMagnitude(scaled, record->minTimeScaledValue, record->maxTimeScaledValue);
}

// The position is taken as given, without clamping to the display. The lock is held to the end, so
// GUI receivers and MoveSignal listeners run under it.
void Cursor::SetPosition(const cml::vector2f& position)
{
    // The menus move the cursor while control events may move it on another thread.
    const std::lock_guard guard(m_engine->GetInputControllerManager()->GetLock());
    // Must come before the stores, which overwrite the old position it is measured from.
    m_delta = cml::vector2f(position[0] - m_x.load(), position[1] - m_y.load());
    m_x.store(position[0]);
    m_y.store(position[1]);
    m_engine->GetMouseInput()->SetCursorPosition(static_cast<int>(position[0]), static_cast<int>(position[1]));
    ProcessedList processed(L"SetPositionAtCursor");
    const cml::vector2f moved = GetPosition();
    SendMoveToGUI(moved, processed);
    MoveSignal.emit(*this, moved, processed);
}

cml::vector2f Cursor::GetPosition() const
{
    return cml::vector2f(m_x.load(), m_y.load());
}

// ALL reaches every receiver and NONE reaches none; any other mode reaches the first entry alone,
// and nobody if that entry is null. The loop runs over a copy of the list, so a receiver may cause
// the engine's list to change during the call.
template <class Call>
void Cursor::SendToGUI(Call&& call)
{
    if (m_guiMode == CursorAutoSendGUI::NONE)
        return;
    const std::vector<ICursorReceiver*> systems = m_engine->GetCursorReceivers();
    for (std::size_t i = 0; i < systems.size(); ++i) {
        if (i > 0 && m_guiMode != CursorAutoSendGUI::ALL)
            break;
        if (systems[i] != nullptr)
            call(*systems[i]);
    }
}

void Cursor::SendStartToGUI(const CursorInputAction& record, ProcessedList& processed)
{
    // Capturing by reference is fine here and in the senders below, since SendToGUI makes its
    // calls before it returns.
    SendToGUI([&](ICursorReceiver& gui) { gui.CursorStart(*this, record.action, processed); });
}

void Cursor::SendDoubleStartToGUI(const CursorInputAction& record, ProcessedList& processed)
{
    SendToGUI([&](ICursorReceiver& gui) { gui.CursorStartDBL(*this, record.action, processed); });
}

void Cursor::SendHoldToGUI(const CursorInputAction& record, ProcessedList& processed)
{
    SendToGUI([&](ICursorReceiver& gui) { gui.CursorHold(*this, record.action, processed); });
}

void Cursor::SendStopToGUI(const CursorInputAction& record, ProcessedList& processed)
{
    SendToGUI([&](ICursorReceiver& gui) { gui.CursorStop(*this, record.action, processed); });
}

void Cursor::SendMoveToGUI(const cml::vector2f& position, ProcessedList& processed)
{
    SendToGUI([&](ICursorReceiver& gui) { gui.CursorMove(*this, position, processed); });
}

} // namespace Engine
