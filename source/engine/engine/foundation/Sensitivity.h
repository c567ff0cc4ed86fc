#pragma once

#include <cstdint>
#include <vector>

#include "engine/engine/foundation/Object.h"

namespace Engine {

// A response curve: maps an input magnitude to a value through control points, segment by
// segment, linear or Catmull-Rom, and mirrors itself for negative inputs (an odd function).
//
// The input is measured from 0 along the accumulated distances between neighbouring PARAMs,
// whatever the first PARAM is, and clamped to their sum. Two extrapolated points beyond each end
// repeat the end values, so Catmull-Rom segments start and end flat.
//
// Node form: one "CONTROLPOINT" child per point with the attributes "PARAM", "VALUE" and
// "INTERPOL_TYPE" ("CATMULL", anything else meaning linear).
template <class T>
class Sensitivity : public Object {
public:
    struct ControlPoint;
    // Takes the fractional segment position and the curve.
    using Interpolation = ControlPoint (*)(T segmentPos, const Sensitivity& curve);

    // The interpolation of the point at the start of a segment governs that segment.
    struct ControlPoint {
        T param = 0;
        T value = 0;
        Interpolation interpolation = &Sensitivity::InterpolateLinear;

        // Missing attributes keep their values.
        void Load(const XML::Node& node);
        void Save(XML::Node& node) const;
        bool IsCatmull() const { return interpolation == &Sensitivity::InterpolateCatmull; }
    };

    Sensitivity() = default;
    Sensitivity(const Sensitivity& other) = default;
    Sensitivity& operator=(const Sensitivity& other) = default;

    // Clone is Object's and copies the object part only; copy-construct to copy a whole curve.

    // Saves the object part, then the control points (never the extrapolated ones).
    void Save(XML::Node& node) const override;
    // Loads the object part, then replaces the control points with the node's readable
    // "CONTROLPOINT" children and prepares the curve. Returns what the object part returns.
    bool Load(const XML::Node& node) override;

    // The curve's value at x in value; param is the interpolated parameter and interpolation
    // that of the segment's start. A curve without points gives 0.
    ControlPoint Evaluate(T x) const;

    // Indices below 0 and from the point count on reach into the extrapolated points and stick
    // to the outermost ones. Null for a curve without points; a single point answers for every
    // index.
    const ControlPoint* GetControlPoint(std::int32_t index) const;
    // Where the parameter, clamped to [0, total length], falls: segment index plus fraction.
    T GetSegmentPos(T param) const;

    // Builds the extrapolated points (from two points on) and the total length.
    void Prepare();
    void UpdateLength();

    static ControlPoint InterpolateLinear(T segmentPos, const Sensitivity& curve);
    static ControlPoint InterpolateCatmull(T segmentPos, const Sensitivity& curve);

    const std::vector<ControlPoint>& GetControlPoints() const { return m_controlPoints; }
    T GetTotalLength() const { return m_totalLength; }

private:
    std::vector<ControlPoint> m_controlPoints;
    std::vector<ControlPoint> m_beforePoints;
    std::vector<ControlPoint> m_afterPoints;
    T m_totalLength = 0;
};

extern template class Sensitivity<float>;

} // namespace Engine
