/*
 * Turns a value and a maximum into a fraction from 0 to 1 and shows it by mixing two neighbouring
 * animation goals on named sub-windows and, if asked, by choosing a frame of the background
 * animation. Loading gathers goals and bar names, sorts the goals and ends in SetPercent; copying
 * takes over the settings and goes straight to UpdateBar. UpdateBar reads the stored value through
 * GetPercent and finishes by emitting signalChanged. It needs the goals sorted by fraction, so
 * code that adds goals must sort them before showing.
 */
#include "engine/engine/gui/GUIProgressbar.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <string>

#include "engine/engine/animation/Animation2D.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/AnimGoalRequest.h"
#include "engine/engine/gui/GUIAnim.h"
#include "engine/engine/gui/GUITextures.h"
#include "engine/engine/gui/internal/GUIWidgetLoad.h"
#include "engine/engine/gui/internal/GUIWindowBuild.h"

namespace Engine {

namespace {

constexpr const wchar_t* kLoad = L"Engine::GUIProgressbar::Load";

// A number at the start of the text (blanks skipped); empty when the text begins with none or
// reads as no finite number.
std::optional<float> LeadingNumber(const std::wstring& text)
{
    const wchar_t* begin = text.c_str();
    wchar_t* end = nullptr;
    const float value = std::wcstof(begin, &end);
    // An end pointer that has not moved means no number was read. The finite test turns away
    // "inf", "nan" and numbers too large for a float, which come back as infinity; trailing text
    // is ignored, so "0.5x" gives 0.5.
    if (end == begin || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

GUIProgressbar::GUIProgressbar(GUISystem* system)
    : GUIWindow(system)
{
    SetType(GUIWindowType::PROGRESSBAR);
}

GUIProgressbar::GUIProgressbar(const GUIProgressbar& source, bool withSubWindows)
    : GUIWindow(source.GetGUISystem())
{
    SetType(GUIWindowType::PROGRESSBAR);
    CopyFrom(source, withSubWindows);
}

GUIProgressbar::~GUIProgressbar() = default;

void GUIProgressbar::CopyFrom(const GUIProgressbar& source, bool withSubWindows)
{
    if (&source == this)
        return;
    m_maximum = source.m_maximum;
    m_value = source.m_value;
    m_goals = source.m_goals;
    m_barNames = source.m_barNames;
    m_backgroundToPercent = source.m_backgroundToPercent;
    m_speed = source.m_speed;
    // The template goes on before the bar is shown, so UpdateBar sets the windows as they stand
    // afterwards. signalChanged is emitted by that update, also during a copy.
    applyVlg(source, withSubWindows);
    UpdateBar(0.0f);
}

std::unique_ptr<Object> GUIProgressbar::Clone() const
{
    // Plain new, because the copying constructor is protected and std::make_unique could not reach
    // it.
    return std::unique_ptr<Object>(new GUIProgressbar(*this, false));
}

std::unique_ptr<GUIWindow> GUIProgressbar::CloneWithSubWindows() const
{
    return std::unique_ptr<GUIWindow>(new GUIProgressbar(*this, true));
}

void GUIProgressbar::Load(const XML::Node& node, bool skipPrefab, GUIWindow* prefabScope)
{
    const GUIWindowBuild::LoadScope build;
    GUIWidgetLoad::LogLoading(*this, kLoad, true);
    // The prefab comes first so that the node's own keys, read below, override it.
    if (const Ptr pattern = GUIWidgetLoad::FindPrefab(*this, node, skipPrefab, prefabScope)) {
        if (const auto* bar = dynamic_cast<const GUIProgressbar*>(pattern.get()))
            CopyFrom(*bar, true);
        else
            applyVlg(*pattern, true);
    }
    // Passing true keeps the base class from applying the prefab a second time.
    GUIWindow::Load(node, true, nullptr);
    if (const XML::Node* params = node.GetChild(L"PROGRESSBAR_PARAMS"))
        LoadParams(*params);
    GUIWidgetLoad::LogLoading(*this, kLoad, false);
}

void GUIProgressbar::LoadParams(const XML::Node& params)
{
    if (std::wstring bar; params.GetAttribute(bar, L"BALKEN"))
        m_barNames.insert(bar);
    params.GetAttribute(m_backgroundToPercent, L"SET_BACKGROUND_ANIMATION_TO_PERCENT");
    if (std::wstring goal; params.GetAttribute(goal, L"ANIMGOAL_0"))
        m_goals.emplace_back(0.0f, goal);
    if (std::wstring goal; params.GetAttribute(goal, L"ANIMGOAL_100"))
        m_goals.emplace_back(1.0f, goal);
    for (const XML::Node* child : params.GetChildren(L"ANIMGOAL")) {
        float percent = 0.0f;
        std::wstring goal;
        if (!child->GetAttribute(percent, L"PERCENT") || !child->GetAttribute(goal, L"ANIMGOAL"))
            continue;
        // A goal at no finite place could never hold a fraction and would spoil the order.
        if (std::isfinite(percent))
            m_goals.emplace_back(percent / 100.0f, goal);
    }
    // Goals are appended to those taken from a prefab. The sort is stable, so of two goals at
    // fraction 0 the later one stays nearer to the next goal and is the one mixed with it.
    std::stable_sort(m_goals.begin(), m_goals.end(),
                     [](const auto& left, const auto& right) { return left.first < right.first; });
    if (const XML::Node* bars = params.GetChild(L"BALKEN")) {
        std::vector<std::wstring> names;
        bars->ForEachProperty(names);
        m_barNames.insert(names.begin(), names.end());
    }
    params.GetAttribute(m_maximum, L"MAX_VALUE");
    params.GetAttribute(m_value, L"ACT_VALUE");
    params.GetAttribute(m_speed, L"SPEED_MULTIPLIER");
    // Read second, so "SPEED" wins over "SPEED_MULTIPLIER" when both are given.
    params.GetAttribute(m_speed, L"SPEED");
    // A "PERCENT" that is no number counts as absent: the value just read decides.
    float fraction = GetPercent();
    // This number is a fraction already, 0.5 being half, while a goal's "PERCENT" is divided by
    // 100.
    if (std::wstring text; params.GetAttribute(text, L"PERCENT")) {
        if (const std::optional<float> number = LeadingNumber(text))
            fraction = *number;
    }
    // Comes last because it needs the maximum, the sorted goals and the bar names. Without
    // "PERCENT" it also clamps the stored value: 150 of 100 gives fraction 1 and becomes 100.
    SetPercent(fraction, true);
}

float GUIProgressbar::GetPercent() const
{
    // A quotient that is no number fails both comparisons and ends as 0; a positive value over a
    // maximum of 0 is infinite and gives 1.
    const float quotient = m_value / m_maximum;
    if (quotient >= 1.0f)
        return 1.0f;
    if (quotient > 0.0f)
        return quotient;
    return 0.0f;
}

void GUIProgressbar::SetPercent(const float& fraction, const bool& immediate)
{
    const float old = GetPercent();
    // The value is stored unclamped; limiting happens when GetPercent reads it.
    m_value = fraction * m_maximum;
    if (immediate || m_speed == 0.0f) {
        UpdateBar(0.0f);
        return;
    }
    const float now = GetPercent();
    // Going from 1.2 to 1.5 shows full both times, so the value changes but no signal is sent.
    // This also keeps the division below from dividing by 0.
    if (now == old)
        return;
    // The shorter the change, the higher the factor: speed 0.5 over a change of 0.25 gives 2.
    UpdateBar(m_speed / std::fabs(now - old));
}

void GUIProgressbar::UpdateBar(const float& speed)
{
    const float shown = GetPercent();
    std::size_t segment = 0;
    // Takes the first pair of goals that encloses the fraction. With goals at 0, 0.5 and 1, a
    // fraction of 0.75 gives segment 2 and t 0.5. Outside the goals, or with fewer than two,
    // segment stays 0 and the bars keep their look.
    for (std::size_t i = 1; i < m_goals.size(); ++i) {
        if (m_goals[i - 1].first <= shown && shown <= m_goals[i].first) {
            segment = i;
            break;
        }
    }
    if (segment != 0 && !m_barNames.empty()) {
        const float from = m_goals[segment - 1].first;
        const float to = m_goals[segment].first;
        // Two goals at the same place: the later one is shown whole.
        const float t = to > from ? (shown - from) / (to - from) : 1.0f;
        const std::wstring& goalA = m_goals[segment - 1].second;
        const std::wstring& goalB = m_goals[segment].second;
        // One walk over the subtree, the windows then taken name by name in name order.
        WindowList windows;
        FindSubWindows(windows, GUIWindowSearchParam{});
        std::stable_sort(windows.begin(), windows.end(),
                         [](const Ptr& left, const Ptr& right) { return left->GetName() < right->GetName(); });
        for (const std::wstring& name : m_barNames) {
            const auto first = std::lower_bound(windows.begin(), windows.end(), name,
                                                [](const Ptr& window, const std::wstring& key) {
                                                    return window->GetName() < key;
                                                });
            // Several windows may share a name; the sort put them side by side, and each is
            // updated.
            for (auto it = first; it != windows.end() && (*it)->GetName() == name; ++it) {
                GUIWindow& bar = **it;
                if (speed != 0.0f) {
                    AnimGoalRequest request(goalB, speed, 0.0f, DelayDelType::DEL_ALL, false);
                    request.target = bar.CreateAnimBetweenGoals(goalA, goalB, t);
                    bar.BlendToAnimGoal(request);
                } else {
                    bar.SetAnimBetweenGoals(goalA, goalB, t, 1.0f);
                }
            }
        }
    }
    if (m_backgroundToPercent) {
        const GUITextures& background = GetActualState().Layer(GUIAnimKind::BACKGROUND);
        if (const GUITextures::AnimationPtr& animation = background.GetAnimations(0)[0]) {
            // The frame is set directly whatever the speed, so it jumps even while bars blend. A
            // cycle of 40 at 0.25 gives 10.
            float position = static_cast<float>(animation->GetCycleLength()) * shown;
            animation->NormalizePosition(position);
            animation->SetPosition(position);
            MarkGUIChanged();
        }
    }
    // Emitted after the windows are updated, and also when no segment or bar was found.
    signalChanged.emit(*this, shown);
}

void GUIProgressbar::RemoveAllSubWindows(bool keepOwnParts)
{
    if (!keepOwnParts) {
        GUIWindow::RemoveAllSubWindows(false);
        return;
    }
    // Compares direct children by name; a bar nested inside another child leaves with that child.
    for (const Ptr& child : GetSubWindows()) {
        if (!m_barNames.contains(child->GetName()))
            RemoveSubWindow(child);
    }
}

} // namespace Engine
