#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/engine/foundation/NamedObject.h"

namespace Engine {

// A curve through control points, of N dimensions over values of type T.
template <int N, class T>
class Interpol;

// A curve of single floats: control points with a value, a position and the rule that runs to
// the next point (held value, linear, Catmull-Rom). The input is a distance along the curve,
// measured point to point by position (or by value), clamped to the length or, with LOOP,
// wrapped around it. Virtual points extend the curve beyond both ends so every rule finds its
// neighbours.
//
// Node form: "LOOP", "CALC_LENGTH_BY_POSITION" and one "CONTROLPOINT" child per point with
// "DATA" (the value first, then anything), "POSITION" and "INTERPOL_TYPE".
template <>
class Interpol<1, float> : public NamedObject {
public:
    enum class Rule : std::uint8_t { STEP, LINEAR, CATMULL_ROM };

    struct Point {
        float value = 0.0f;
        float position = 0.0f;
        Rule rule = Rule::LINEAR;
    };

    Interpol();

    std::unique_ptr<Object> Clone() const override;
    // Replaces the curve by the node's. A point without "DATA" has the value 0.
    bool Load(const XML::Node& node) override;

    // The curve's value at the input; nothing for a curve without points. A looping curve of
    // length 0 gives its first point's value.
    std::optional<float> Evaluate(float input) const;

    // The point at index k; below 0 and from the point count on the virtual points, sticking
    // to the outermost. Null only for a curve without points; one point answers for every k.
    const Point* GetPoint(std::int32_t k) const;

    const std::vector<Point>& GetPoints() const { return m_points; }
    float GetLength() const { return m_length; }
    bool IsLooping() const { return m_loop; }
    bool GetCalcLengthByPosition() const { return m_calcLengthByPosition; }

private:
    void BuildExtensions();
    float Distance(const Point& from, const Point& to) const;
    // The length of segment i (1-based): from point i-1 to point i, or, for i = n with LOOP,
    // from the last point back to the first.
    float SegmentLength(std::size_t i) const;

    std::vector<Point> m_points;
    std::vector<Point> m_beforePoints;
    std::vector<Point> m_afterPoints;
    float m_length = 0.0f;
    bool m_loop = false;
    bool m_calcLengthByPosition = true;
};

} // namespace Engine
