#include "engine/engine/sound/Interpol.h"

#include <cmath>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/ValueList.h"
#include "engine/engine/sound/InterpolType.h"

namespace Engine {
namespace {

using Rule = Interpol<1, float>::Rule;

Rule RuleOf(InterpolType::Enumeration type)
{
    switch (type) {
    case InterpolType::NONE:
        return Rule::STEP;
    case InterpolType::CATMULL:
    case InterpolType::CATMULL_PLUS:
        return Rule::CATMULL_ROM;
    default:
        return Rule::LINEAR;
    }
}

} // namespace

Interpol<1, float>::Interpol() = default;

std::unique_ptr<Object> Interpol<1, float>::Clone() const
{
    return std::make_unique<Interpol>(*this);
}

bool Interpol<1, float>::Load(const XML::Node& node)
{
    Object::Load(node);
    m_points.clear();
    m_beforePoints.clear();
    m_afterPoints.clear();
    node.GetAttribute(m_loop, L"LOOP");
    node.GetAttribute(m_calcLengthByPosition, L"CALC_LENGTH_BY_POSITION");

    for (const XML::Node* pointNode : node.GetChildren(L"CONTROLPOINT")) {
        Point point;
        if (const XML::Attribute* data = pointNode->FindAttribute(L"DATA")) {
            const XML::ValueList values(data->GetText(), L' ');
            if (const XML::Property* first = values.At(0))
                point.value = first->GetValue<float>();
        }
        pointNode->GetAttribute(point.position, L"POSITION");
        std::wstring type;
        if (pointNode->GetAttribute(type, L"INTERPOL_TYPE"))
            point.rule = RuleOf(InterpolType::FromString(type));
        m_points.push_back(point);
    }
    BuildExtensions();

    m_length = 0.0f;
    const std::size_t segments = m_points.size() < 2 ? 0 : m_points.size() - 1 + (m_loop ? 1 : 0);
    for (std::size_t i = 1; i <= segments; ++i)
        m_length += SegmentLength(i);
    return true;
}

void Interpol<1, float>::BuildExtensions()
{
    const std::size_t n = m_points.size();
    if (n < 2)
        return;
    if (m_loop) {
        m_beforePoints = {m_points[(2 * n - 3) % n], m_points[n - 2], m_points[n - 1]};
        m_afterPoints = {m_points[0], m_points[1 % n], m_points[2 % n]};
        return;
    }
    const Point& first = m_points[0];
    const Point& last = m_points[n - 1];
    const float startStep = m_points[1].value - first.value;
    const float endStep = last.value - m_points[n - 2].value;
    Point before = first;
    before.value = first.value - 2.0f * startStep;
    m_beforePoints.push_back(before);
    before.value = first.value - startStep;
    m_beforePoints.push_back(before);
    Point after = last;
    after.value = last.value + endStep;
    m_afterPoints.push_back(after);
    after.value = last.value + 2.0f * endStep;
    m_afterPoints.push_back(after);
}

float Interpol<1, float>::Distance(const Point& from, const Point& to) const
{
    return m_calcLengthByPosition ? std::fabs(to.position - from.position) : std::fabs(to.value - from.value);
}

float Interpol<1, float>::SegmentLength(std::size_t i) const
{
    const std::size_t n = m_points.size();
    return i < n ? Distance(m_points[i - 1], m_points[i]) : Distance(m_points[n - 1], m_points[0]);
}

const Interpol<1, float>::Point* Interpol<1, float>::GetPoint(std::int32_t k) const
{
    if (m_points.empty())
        return nullptr;
    if (m_points.size() == 1)
        return &m_points.front();
    const auto n = static_cast<std::int32_t>(m_points.size());
    if (k < 0) {
        const auto m = static_cast<std::int32_t>(m_beforePoints.size());
        return k < -m ? &m_beforePoints.front() : &m_beforePoints[static_cast<std::size_t>(k + m)];
    }
    if (k >= n) {
        const auto m = static_cast<std::int32_t>(m_afterPoints.size());
        return k >= n + m ? &m_afterPoints.back() : &m_afterPoints[static_cast<std::size_t>(k - n)];
    }
    return &m_points[static_cast<std::size_t>(k)];
}

std::optional<float> Interpol<1, float>::Evaluate(float input) const
{
    if (m_points.empty())
        return std::nullopt;
    const std::size_t n = m_points.size();
    const float length = m_length;
    // Wrapping a length of 0 would never end; such a curve is all one place.
    if (m_loop && !(length > 0.0f))
        return m_points.front().value;

    float x = input;
    if (std::isnan(x))
        x = 0.0f;
    if (x < 0.0f) {
        if (m_loop) {
            x = std::fmod(x, length);
            if (x < 0.0f)
                x += length;
        } else {
            x = 0.0f;
        }
    } else if (x > length) {
        if (m_loop) {
            x = std::fmod(x, length);
            if (x == 0.0f)
                x = length;
        } else {
            x = length;
        }
    }

    float t = 0.0f;
    bool found = false;
    const std::size_t segments = n < 2 ? 0 : n - 1 + (m_loop ? 1 : 0);
    float sum = 0.0f;
    for (std::size_t i = 1; i <= segments; ++i) {
        const float segment = SegmentLength(i);
        if (x <= sum + segment) {
            t = static_cast<float>(i - 1) + (segment == 0.0f ? 0.0f : (x - sum) / segment);
            found = true;
            break;
        }
        sum += segment;
    }
    if (!found)
        t = m_loop ? static_cast<float>(n) : (n < 2 ? 0.0f : static_cast<float>(n - 1));

    const float floor = std::floor(t);
    const auto k = static_cast<std::int32_t>(floor);
    const float f = t - floor;
    const Point* point = GetPoint(k);
    switch (point->rule) {
    case Rule::STEP:
        return point->value;
    case Rule::LINEAR:
        return point->value * (1.0f - f) + GetPoint(k + 1)->value * f;
    case Rule::CATMULL_ROM: {
        const float p0 = GetPoint(k - 1)->value;
        const float p1 = point->value;
        const float p2 = GetPoint(k + 1)->value;
        const float p3 = GetPoint(k + 2)->value;
        return 0.5f * (2.0f * p1 + (p2 - p0) * f + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * f * f +
                       (3.0f * p1 - p0 - 3.0f * p2 + p3) * f * f * f);
    }
    }
    return point->value;
}

} // namespace Engine
