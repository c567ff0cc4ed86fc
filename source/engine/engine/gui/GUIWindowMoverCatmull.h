#pragma once

#include "engine/engine/gui/GUIWindowMoverLinear.h"

namespace Engine {

// A mover on a Catmull-Rom curve through its drawn offsets: at s = 0 it shows the second of four
// points and runs smoothly on to the third; at a segment end the row moves on by one offset.
// The direction turns after each of the first three points and at every segment end.
class GUIWindowMoverCatmull : public GUIWindowMoverLinear {
public:
    GUIWindowMoverCatmull();
    GUIWindowMoverCatmull(const GUIWindowMoverCatmull& other);

    std::unique_ptr<GUIWindowAnimator> Clone() const override;
    void Load(const XML::Node& node) override;

    const GUIAnimatorCurve<Offset>& GetCurve() const { return m_curve; }
    Offset GetOffset() const override { return m_curve.Value(); }

protected:
    int Advance(const float& step) override;

private:
    void StartCurve();

    GUIAnimatorCurve<Offset> m_curve;
};

} // namespace Engine
