/*
 * Draws an animated picture from a start point towards a goal point and keeps it in motion. Update
 * advances two independent phases, one sliding the arrow back and forth and one swinging its
 * length and thickness; Draw reads them without changing them and works out position, size and
 * angle from the points' current pixels. A change of the goal point is passed on as this object's
 * own Changed signal. That needs ConnectGoal after each replacement of the goal, and
 * RecheckWindows to make the points listen to their windows.
 */
#include "mahjongg/tutorials/TutorialPointTo.h"

#include <algorithm>
#include <cmath>

#include "engine/engine/animation/Animation2D.h"
#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/foundation/ColorMask.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/TransformFlags.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/ISprite.h"
#include "engine/engine/rendering/SpriteDrawType.h"
#include "engine/engine/rendering/SpritePlacement.h"
#include "engine/engine/resources/MyEngine.h"
#include "mahjongg/tutorials/TutorialManager.h"
#include "mahjongg/tutorials/TutorialPoint.h"
#include "mahjongg/tutorials/internal/TutorialDrawing.h"
#include "mahjongg/tutorials/internal/TutorialNodes.h"

namespace Tutorial {

namespace {

constexpr float kPi = 3.1415927f;

bool IsFinite(const cml::vector2f& v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]);
}

} // namespace

TutorialPointTo::TutorialPointTo(TutorialManager* manager, const Engine::XML::Node& node)
    : Engine::NamedObject(node)
    , m_manager(manager)
{
    std::wstring prefab;
    if (manager != nullptr && node.GetAttribute(prefab, L"PREFAB")) {
        // Taken over first, so that whatever the node itself gives replaces it.
        if (const std::shared_ptr<TutorialPointTo> source = manager->GetPointToPrefab(prefab))
            *this = *source;
    }
    // A child node replaces the prefab's point as a whole: what it leaves out is not filled in
    // from the prefab's start or goal.
    if (const Engine::XML::Node* start = node.GetChild(L"START"))
        m_start = std::make_shared<TutorialPoint>(manager, *start);
    if (const Engine::XML::Node* goal = node.GetChild(L"GOAL"))
        m_goal = std::make_shared<TutorialPoint>(manager, *goal);
    // Done before the return below, so an arrow without a picture still reports changes of its
    // goal.
    ConnectGoal();
    const Engine::XML::Node* arrow = node.GetChild(L"PFEIL");
    if (arrow == nullptr)
        return;
    std::wstring animation;
    if (arrow->GetAttribute(animation, L"ANIMATION"))
        m_animation = Engine::MyEngine::Instance().GetAnimationManager()->CloneAnimation2D(animation);
    arrow->GetAttribute(m_show, L"SHOW");
    arrow->GetAttribute(m_sizeRelative, L"SIZE_REL");
    arrow->GetAttribute(m_sizeAbsolute, L"SIZE_ABS");
    arrow->GetAttribute(m_move, L"MOVE_PFEIL");
    arrow->GetAttribute(m_moveSpeed, L"MOVE_SPEED");
    arrow->GetAttribute(m_moveMaxRelative, L"MOVE_MAX_REL");
    arrow->GetAttribute(m_moveMaxAbsolute, L"MOVE_MAX_ABS");
    arrow->GetAttribute(m_wobble, L"WOBBLE");
    arrow->GetAttribute(m_wobbleSpeed, L"WOBBLE_SPEED");
    // One value: a constant length; two: a length swinging from the second (phase 0) to the
    // first (phase 1); a third and fourth do the same for the thickness.
    const std::size_t factors = std::min<std::size_t>(Internal::CountValues(*arrow, L"WOBBLE_FAKTOR"), 4);
    std::array<float, 4> values{};
    if (factors > 0 && arrow->GetFloatValues(L"WOBBLE_FAKTOR", std::span<float>(values.data(), factors), true)) {
        // "1.2 0.8" swings the length between 0.8 and 1.2 and leaves the thickness as it was.
        m_lengthAtOne = m_lengthAtZero = values[0];
        if (factors > 1)
            m_lengthAtZero = values[1];
        if (factors > 2)
            m_thicknessAtOne = m_thicknessAtZero = values[2];
        if (factors > 3)
            m_thicknessAtZero = values[3];
    }
}

// The manager has to be set here, as the assignment leaves it alone.
TutorialPointTo::TutorialPointTo(const TutorialPointTo& other)
    : Engine::NamedObject(other)
    , SigSlot::has_slots()
    , m_manager(other.m_manager)
{
    *this = other;
}

TutorialPointTo::~TutorialPointTo()
{
    // The goal is shared and may outlive this arrow, so it must not keep a connection to it.
    disconnect_all();
}

TutorialPointTo& TutorialPointTo::operator=(const TutorialPointTo& other)
{
    if (&other == this)
        return *this;
    m_show = other.m_show;
    m_wobble = other.m_wobble;
    m_wobblePhase = other.m_wobblePhase;
    m_wobbleSpeed = other.m_wobbleSpeed;
    m_lengthAtOne = other.m_lengthAtOne;
    m_thicknessAtOne = other.m_thicknessAtOne;
    m_lengthAtZero = other.m_lengthAtZero;
    m_thicknessAtZero = other.m_thicknessAtZero;
    m_move = other.m_move;
    m_movePhase = other.m_movePhase;
    m_moveSpeed = other.m_moveSpeed;
    m_moveMaxRelative = other.m_moveMaxRelative;
    m_moveMaxAbsolute = other.m_moveMaxAbsolute;
    m_sizeRelative = other.m_sizeRelative;
    m_sizeAbsolute = other.m_sizeAbsolute;
    m_animation = other.m_animation;
    // The points are copied, not shared, so that each arrow can look up its windows and listen to
    // them on its own.
    if (other.m_start != nullptr)
        m_start = std::make_shared<TutorialPoint>(*other.m_start);
    if (other.m_goal != nullptr)
        m_goal = std::make_shared<TutorialPoint>(*other.m_goal);
    ConnectGoal();
    return *this;
}

std::unique_ptr<Engine::Object> TutorialPointTo::Clone() const
{
    return std::make_unique<TutorialPointTo>(*this);
}

// Safe to repeat: disconnecting first leaves one connection. With a prefab the constructor gets
// here twice, once through the assignment.
void TutorialPointTo::ConnectGoal()
{
    if (m_goal == nullptr)
        return;
    m_goal->Changed.disconnect(this);
    m_goal->Changed.connect(this, &TutorialPointTo::onGoalChanged, SigSlot::kDefaultPriority);
}

// Only the goal is wired to this. The page is laid out around the goals' areas, so a start point
// that moves needs no new layout.
int TutorialPointTo::onGoalChanged()
{
    Changed.emit();
    return 0;
}

void TutorialPointTo::Update(const float* dt)
{
    // Cleared before the check, so a call without a usable time step reports no movement.
    m_moved = false;
    if (dt == nullptr || !std::isfinite(*dt))
        return;
    if (m_animation != nullptr)
        m_moved = m_animation->Update(*dt);
    m_moved = m_moved || (m_show && (m_move || m_wobble) && *dt != 0.0f);
    if (m_move) {
        m_movePhase += *dt * m_moveSpeed;
        // Turns round at both ends and drops the overshoot: 0.9 with speed 1 and a step of 0.2
        // gives 1.1, is held at 1, and the next such step leads to 0.8.
        if (m_movePhase <= 0.0f || m_movePhase >= 1.0f) {
            m_movePhase = std::clamp(m_movePhase, 0.0f, 1.0f);
            m_moveSpeed = -m_moveSpeed;
        }
    }
    if (m_wobble) {
        // A full swing is 2 long, so the speed counts swings per unit of time: 1.9 + 2 * 0.5 * 0.2
        // = 2.1 wraps to 0.1. A result that is no finite number restarts at 0 instead of sticking.
        const float phase = std::fmod(m_wobblePhase + 2.0f * m_wobbleSpeed * *dt, 2.0f);
        // A negative speed runs the phase below 0: it stays in [0, 2) all the same.
        m_wobblePhase = std::isfinite(phase) ? (phase < 0.0f ? phase + 2.0f : phase) : 0.0f;
    }
}

float TutorialPointTo::GetLengthFactor() const
{
    // Folds the phase into a way up and a way down: 1.5 gives 0.5, halfway between the two
    // lengths, so 0.8 and 1.2 give 1.0.
    const float w = m_wobblePhase < 1.0f ? m_wobblePhase : 2.0f - m_wobblePhase;
    return m_lengthAtZero + (m_lengthAtOne - m_lengthAtZero) * w;
}

float TutorialPointTo::GetThicknessFactor() const
{
    // The same weight as for the length, so both swing in step.
    const float w = m_wobblePhase < 1.0f ? m_wobblePhase : 2.0f - m_wobblePhase;
    return m_thicknessAtZero + (m_thicknessAtOne - m_thicknessAtZero) * w;
}

float TutorialPointTo::GetHalfThickness() const
{
    float half = m_sizeAbsolute * 0.5f;
    // "SIZE_REL" counts only for arrows that slide by a part of their length.
    if (m_moveMaxRelative > 0.0f) {
        const Engine::RECTANGLE<std::uint32_t> render = Engine::MyEngine::Instance().GetDisplay()->GetRenderRect();
        // Measured on the shorter side of the screen: on 800 x 600 a relative size of 0.1 adds 600
        // * 0.1 * 0.5 = 30 to the half thickness.
        half += static_cast<float>(std::min(render.R - render.L, render.B - render.T)) * m_sizeRelative * 0.5f;
    }
    return half;
}

// Lays the picture out flat from one end point and then has it rotated about that point towards
// the goal. Draws nothing unless both points, the animation, the manager and a sprite are there.
void TutorialPointTo::Draw(Engine::GUIWindow* window)
{
    if (!m_show || m_start == nullptr || m_goal == nullptr || m_animation == nullptr || m_manager == nullptr)
        return;
    Engine::GUISystem* gui = m_manager->GetGUISystem();
    Engine::ISprite* sprite = gui != nullptr ? gui->GetSprite() : nullptr;
    if (sprite == nullptr)
        return;
    sprite->Flush();
    cml::vector2f s = m_start->GetPoint();
    cml::vector2f g = m_goal->GetPoint();
    if (m_move) {
        const cml::vector2f d = g - s;
        const float n = d.length();
        if (n > 0.0f) {
            // Both ends slide back towards the start by the same vector, so the length stays. For
            // a distance of 100, a relative way of 0.1, an absolute one of 5 and phase 0.5 that is
            // 0.5 * (10 + 5) = 7.5 pixels.
            const cml::vector2f back = m_movePhase * (m_moveMaxRelative * d + m_moveMaxAbsolute * d / n);
            s -= back;
            g -= back;
        }
    }
    const cml::vector2f d = g - s;
    const float n = d.length();
    // Coinciding points give no direction to turn the picture by.
    if (!(n > 0.0f) || !std::isfinite(n) || !IsFinite(s))
        return;
    const cml::vector2f u = d / n;
    // atan covers only directions to the right, so those to the left get half a turn more;
    // straight up and down would divide by zero and are set directly.
    float angle;
    if (u[0] > 0.0f)
        angle = std::atan(u[1] / u[0]);
    else if (u[0] < 0.0f)
        angle = std::atan(u[1] / u[0]) + kPi;
    else
        angle = u[1] >= 0.0f ? 1.5707964f : 4.712389f;
    const float h = GetHalfThickness();

    Engine::RECTANGLE<float> destination;
    std::int32_t typeX = Engine::SpriteDrawType::DEFAULT;
    std::int32_t typeY = Engine::SpriteDrawType::DEFAULT;
    if (!m_wobble) {
        // Spans the full distance n from the start, with h on either side of the line.
        destination = Engine::RECTANGLE<float>(s[0], s[1] - h, s[0] + n, s[1] + h);
        typeX = Engine::SpriteDrawType::ALIGN_BACK | Engine::SpriteDrawType::USE_STRETCHFAKTOR |
                Engine::SpriteDrawType::USE_COUNT;
        typeY = Engine::SpriteDrawType::USE_STRETCHFAKTOR | Engine::SpriteDrawType::USE_COUNT;
    } else {
        const Engine::Animation2D::Frame* frame = m_animation->GetCurrentFrame();
        // A frame of no height has no proportions to keep.
        if (frame == nullptr || frame->height == 0)
            return;
        // Keeps the frame's proportions: a frame of 64 x 32 at h = 10 is 2 * 20 = 40 long before
        // the length factor.
        const float length = static_cast<float>(frame->width) / static_cast<float>(frame->height) * 2.0f * h *
                             GetLengthFactor();
        const float half = h * GetThicknessFactor();
        // Starts one length short of the goal, so the tip stays at the goal while the length
        // swings: with n = 100 and length 40 it begins 60 along the line.
        const cml::vector2f p = s + (n - length) * u;
        // The rectangle runs backwards from p; the extra half turn below points it at the goal
        // again.
        destination = Engine::RECTANGLE<float>(p[0], p[1] - half, p[0] - length, p[1] + half);
        angle += kPi;
    }
    // Opaque white without a window; otherwise the window's alpha is used, so the arrow fades
    // along with it.
    cml::vector4f color(1.0f, 1.0f, 1.0f, 1.0f);
    if (window != nullptr)
        color = window->UpdateCachedValues().GetColorByMask(Engine::ColorMask::ONE | Engine::ColorMask::A |
                                                             Engine::ColorMask::USE_ALPHA_VALUE);
    // The pivot is the middle of the rectangle's first edge, which is the start point or, when
    // wobbling, p.
    const Engine::SpritePlacement placement(destination, angle, cml::vector2f(0.0f, 0.5f),
                                            Engine::TransformFlags::RELATIV_TO_SIZE);
    m_animation->Draw(*sprite, placement, Internal::PlainDrawParams(color, typeX, typeY), -1);
    sprite->Flush();
}

Engine::RECTANGLE<float> TutorialPointTo::GetGoalArea() const
{
    // Without a goal the answer is a rectangle of no size at the origin.
    if (m_goal == nullptr)
        return Engine::RECTANGLE<float>(0.0f, 0.0f, 0.0f, 0.0f);
    return m_goal->GetArea();
}

// With find null or false both points merely stop listening; with true they look their windows up
// again.
void TutorialPointTo::RecheckWindows(const bool* find)
{
    if (m_start != nullptr)
        m_start->RecheckWindow(find);
    if (m_goal != nullptr)
        m_goal->RecheckWindow(find);
}

} // namespace Tutorial
