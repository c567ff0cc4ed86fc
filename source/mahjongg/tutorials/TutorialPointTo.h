#pragma once

#include <memory>

#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/foundation/RECTANGLE.h"
#include "engine/engine/foundation/SigSlot.h"

namespace Engine {
class Animation2D;
class GUIWindow;
namespace XML {
class Node;
}
} // namespace Engine

namespace Tutorial {

class TutorialManager;
class TutorialPoint;

// An arrow ("PFEIL") drawn with an animation from a start point to a goal point; it may slide
// back and forth along itself and wobble in length and thickness. Read from "POINT_TO" nodes.
class TutorialPointTo : public Engine::NamedObject, public SigSlot::has_slots {
public:
    // The goal point's window moved.
    SigSlot::signal0 Changed;

    // The manager (not owned; may be null) holds the arrow pool and the GUI system.
    TutorialPointTo(TutorialManager* manager, const Engine::XML::Node& node);
    TutorialPointTo(const TutorialPointTo& other);
    ~TutorialPointTo() override;
    // The settings and phases; the animation is shared, the points are copied.
    TutorialPointTo& operator=(const TutorialPointTo& other);

    std::unique_ptr<Engine::Object> Clone() const override;

    // Advances the animation and both phases by the step in seconds.
    void Update(const float* dt);
    // Draws the arrow with the GUI system's sprite, at the window's alpha. An arrow whose start
    // and goal coincide has no direction and draws nothing.
    void Draw(Engine::GUIWindow* window);
    // The goal point's area; (0, 0, 0, 0) without a goal point.
    Engine::RECTANGLE<float> GetGoalArea() const;
    void RecheckWindows(const bool* find);

    const std::shared_ptr<TutorialPoint>& GetStart() const { return m_start; }
    const std::shared_ptr<TutorialPoint>& GetGoal() const { return m_goal; }
    const std::shared_ptr<Engine::Animation2D>& GetAnimation() const { return m_animation; }
    float GetMovePhase() const { return m_movePhase; }
    float GetMoveSpeed() const { return m_moveSpeed; }
    float GetWobblePhase() const { return m_wobblePhase; }
    // The length factor and the thickness factor at the wobble phase as it stands.
    float GetLengthFactor() const;
    float GetThicknessFactor() const;
    // Whether the last Update moved the arrow or changed its picture: the frame must be drawn
    // again.
    bool HasMoved() const { return m_moved; }
    // Half the arrow's thickness in pixels before the wobble.
    float GetHalfThickness() const;

private:
    void ConnectGoal();
    int onGoalChanged();

    std::shared_ptr<TutorialPoint> m_start;
    std::shared_ptr<TutorialPoint> m_goal;
    bool m_show = true;
    std::shared_ptr<Engine::Animation2D> m_animation;
    float m_sizeRelative = 0.0f;
    float m_sizeAbsolute = 0.0f;
    bool m_wobble = false;
    float m_wobblePhase = 0.0f;
    float m_wobbleSpeed = 1.0f;
    float m_lengthAtOne = 1.0f;
    float m_thicknessAtOne = 1.0f;
    float m_lengthAtZero = 1.0f;
    float m_thicknessAtZero = 1.0f;
    bool m_move = false;
    float m_movePhase = 0.0f;
    float m_moveSpeed = 1.0f;
    float m_moveMaxRelative = 0.0f;
    float m_moveMaxAbsolute = 0.0f;
    bool m_moved = false;
    TutorialManager* m_manager;
};

} // namespace Tutorial
