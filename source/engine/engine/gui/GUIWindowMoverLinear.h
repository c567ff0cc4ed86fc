#pragma once

#include "engine/engine/gui/GUIWindowAnimator.h"

namespace Engine {

// Shifts the animated corners by an offset that wanders: each leg runs to an offset of a drawn
// length in the current direction, and the direction turns at every leg end (by 135 to 225
// degrees unless "WINKEL_DELTA" says otherwise). A program ("X_ABS", "Y_ABS", "X_REL",
// "Y_REL") can give the offsets instead. Relative offsets are fractions of the parent quad's
// mean width and height.
class GUIWindowMoverLinear : public GUIWindowAnimator {
public:
    // X_ABS, Y_ABS (pixels), X_REL, Y_REL (of the parent's width and height).
    using Offset = cml::vector4f;

    GUIWindowMoverLinear();
    // Starts a new motion from a new direction.
    GUIWindowMoverLinear(const GUIWindowMoverLinear& other);

    std::unique_ptr<GUIWindowAnimator> Clone() const override;
    void Load(const XML::Node& node) override;

    // The program's outputs, else an offset of drawn lengths (absolute, then relative) in the
    // current direction: 0 degrees points down the screen, 90 to negative x.
    Offset NextOffset();

    const LinearInterpolation<Offset, float>& GetInterpolation() const { return m_leg.interpolation; }
    float GetAngle() const { return m_angle; }
    // The offset the quad is moved by at weight 1.
    virtual Offset GetOffset() const { return m_leg.interpolation.current; }

protected:
    void AnimateQuad(QUAD<float>& quad, const QUAD<float>& parent, float weight) override;
    int Advance(const float& step) override;
    // Turns the direction by a drawn step.
    void Turn();

    GUIAnimatorLeg<Offset> m_leg;
    float m_angle = 0.0f;
    GUIAnimatorRange m_distance{0.0f, 0.0f};
    GUIAnimatorRange m_distanceRel{0.0f, 0.0f};
    GUIAnimatorRange m_angleStep{135.0f, 225.0f};
    GUIAnimatorRange m_startAngle{1.0f, 1.0f};

private:
    void StartMotion();
};

} // namespace Engine
