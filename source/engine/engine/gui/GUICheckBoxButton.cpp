#include "engine/engine/gui/GUICheckBoxButton.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/AnimGoalRequest.h"
#include "engine/engine/gui/GUICursorEventProcessed.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/internal/GUIWidgetLoad.h"
#include "engine/engine/gui/internal/GUIWindowBuild.h"

namespace Engine {

namespace {

constexpr const wchar_t* kLoad = L"Engine::GUICheckBoxButton::Load";

// Every window of the system named so, at any depth; a name with '|' is a path whose later parts
// are looked for below the windows the earlier parts found.
GUIWindow::WindowList FindByName(const GUISystem& system, const std::wstring& name)
{
    std::vector<std::wstring> parts;
    for (std::size_t start = 0; start <= name.size();) {
        const std::size_t bar = std::min(name.find(L'|', start), name.size());
        if (bar > start)
            parts.push_back(name.substr(start, bar - start));
        start = bar + 1;
    }
    // One part (or none) is the name as written.
    if (parts.size() < 2)
        parts.assign(1, name);
    GUIWindowSearchParam condition;
    condition.nameMode = 1;
    condition.name = parts[0];
    GUIWindow::WindowList found;
    for (const GUIWindow::Ptr& top : system.GetWindows()) {
        if (top->MatchesSearchParam(condition))
            found.push_back(top);
        top->FindSubWindows(found, condition);
    }
    for (std::size_t i = 1; i < parts.size() && !found.empty(); ++i) {
        condition.name = parts[i];
        GUIWindow::WindowList next;
        for (const GUIWindow::Ptr& window : found)
            window->FindSubWindows(next, condition);
        found = std::move(next);
    }
    return found;
}

} // namespace

GUICheckBoxButton::GUICheckBoxButton(GUISystem* system)
    : GUIWindow(system)
{
    SetType(GUIWindowType::CHECKBOX);
}

GUICheckBoxButton::GUICheckBoxButton(const GUICheckBoxButton& source, bool withSubWindows)
    : GUIWindow(source.GetGUISystem())
{
    SetType(GUIWindowType::CHECKBOX);
    CopyFrom(source, withSubWindows);
}

GUICheckBoxButton::~GUICheckBoxButton() = default;

void GUICheckBoxButton::CopyFrom(const GUICheckBoxButton& source, bool withSubWindows)
{
    if (&source == this)
        return;
    m_checkState = source.m_checkState;
    m_speedCheck = source.m_speedCheck;
    m_speedUncheck = source.m_speedUncheck;
    m_goalChecked = source.m_goalChecked;
    m_goalUnchecked = source.m_goalUnchecked;
    m_oneWayClick = source.m_oneWayClick;
    m_checkGroup = source.m_checkGroup;
    applyVlg(source, withSubWindows);
}

std::unique_ptr<Object> GUICheckBoxButton::Clone() const
{
    return std::unique_ptr<Object>(new GUICheckBoxButton(*this, false));
}

std::unique_ptr<GUIWindow> GUICheckBoxButton::CloneWithSubWindows() const
{
    return std::unique_ptr<GUIWindow>(new GUICheckBoxButton(*this, true));
}

void GUICheckBoxButton::Load(const XML::Node& node, bool skipPrefab, GUIWindow* prefabScope)
{
    const GUIWindowBuild::LoadScope build;
    GUIWidgetLoad::LogLoading(*this, kLoad, true);
    if (const Ptr pattern = GUIWidgetLoad::FindPrefab(*this, node, skipPrefab, prefabScope)) {
        if (const auto* box = dynamic_cast<const GUICheckBoxButton*>(pattern.get()))
            CopyFrom(*box, true);
    }
    GUIWindow::Load(node, true, nullptr);
    if (const XML::Node* params = node.GetChild(L"CHECKBOX_PARAMS"))
        LoadParams(*params);
    GUIWidgetLoad::LogLoading(*this, kLoad, false);
}

void GUICheckBoxButton::LoadParams(const XML::Node& params)
{
    params.GetAttribute(m_goalChecked, L"GOAL_CHECKED");
    params.GetAttribute(m_goalUnchecked, L"GOAL_UNCHECKED");
    params.GetAttribute(m_speedCheck, L"SPEED_CHECK");
    params.GetAttribute(m_speedUncheck, L"SPEED_UNCHECK");
    if (bool checked = false; params.GetAttribute(checked, L"CHECKED"))
        SetChecked(checked);
    params.GetAttribute(m_oneWayClick, L"ONE_WAY_CLICK");
    if (const XML::Node* group = params.GetChild(L"CHECKGROUP"))
        group->ForEachProperty(m_checkGroup);
}

void GUICheckBoxButton::SetChecked(const bool& checked)
{
    const std::int32_t next = checked ? 1 : -1;
    if (next == m_checkState)
        return;
    m_checkState = next;
    AnimGoalRequest request(checked ? m_goalChecked : m_goalUnchecked, checked ? m_speedCheck : m_speedUncheck,
                            0.0f, DelayDelType::DEL_ALL, false);
    BlendToAnimGoal(request);
    if (checked && m_oneWayClick > 0 && !m_checkGroup.empty() && GetGUISystem() != nullptr) {
        // The list may change under a slot of a member's signals: walk a copy.
        const std::vector<std::wstring> group = m_checkGroup;
        for (const std::wstring& name : group) {
            for (const Ptr& window : FindByName(*GetGUISystem(), name)) {
                auto* box = dynamic_cast<GUICheckBoxButton*>(window.get());
                if (box != nullptr && box != this && window->GetType() == GUIWindowType::CHECKBOX)
                    box->SetChecked(false);
            }
        }
    }
    signalChanged.emit(*this, checked);
    if (checked)
        signalChecked.emit(*this);
    else
        signalUnchecked.emit(*this);
}

bool GUICheckBoxButton::onCursorStop(Cursor& cursor, const CursorAction::Enumeration& action,
                                     GUICursorEventProcessed& processed, bool releasedOver)
{
    const bool clicked = GUIWindow::onCursorStop(cursor, action, processed, releasedOver);
    bool toggled = false;
    if (action == CursorAction::ACTION1 && clicked) {
        if (m_checkState == 1) {
            if (m_oneWayClick <= 0) {
                SetChecked(false);
                toggled = true;
            }
        } else if (m_oneWayClick >= 0) {
            SetChecked(true);
            toggled = true;
        }
    }
    // The window's own handler took any click; the box takes exactly the stops that toggled it.
    processed.SetConsumed(GetSharedThis(), toggled);
    return clicked;
}

} // namespace Engine
