#include "engine/engine/foundation/Sensitivity.h"

#include <algorithm>
#include <cmath>

#include "engine/engine/foundation/Node.h"

namespace Engine {
namespace {

constexpr wchar_t kControlPointNode[] = L"CONTROLPOINT";
constexpr wchar_t kCatmull[] = L"CATMULL";
constexpr wchar_t kLinear[] = L"LINEAR";

} // namespace

template <class T>
void Sensitivity<T>::ControlPoint::Load(const XML::Node& node)
{
    node.GetAttribute(param, L"PARAM");
    node.GetAttribute(value, L"VALUE");
    std::wstring type;
    if (node.GetAttribute(type, L"INTERPOL_TYPE"))
        interpolation = type == kCatmull ? &Sensitivity::InterpolateCatmull : &Sensitivity::InterpolateLinear;
}

template <class T>
void Sensitivity<T>::ControlPoint::Save(XML::Node& node) const
{
    node.AddAttribute(XML::Attribute(L"PARAM", param));
    node.AddAttribute(XML::Attribute(L"VALUE", value));
    node.AddAttribute(XML::Attribute(L"INTERPOL_TYPE", IsCatmull() ? kCatmull : kLinear));
}

template <class T>
void Sensitivity<T>::Save(XML::Node& node) const
{
    Object::Save(node);
    for (const ControlPoint& point : m_controlPoints) {
        XML::Node child(kControlPointNode);
        point.Save(child);
        node.AddChild(std::move(child));
    }
}

template <class T>
bool Sensitivity<T>::Load(const XML::Node& node)
{
    const bool named = Object::Load(node);
    m_controlPoints.clear();
    m_beforePoints.clear();
    m_afterPoints.clear();
    for (const XML::Node* child : node.GetChildren(kControlPointNode)) {
        ControlPoint point;
        point.Load(*child);
        m_controlPoints.push_back(point);
    }
    Prepare();
    return named;
}

template <class T>
typename Sensitivity<T>::ControlPoint Sensitivity<T>::Evaluate(T x) const
{
    const T segmentPos = GetSegmentPos(std::abs(x));
    const ControlPoint* start = GetControlPoint(static_cast<std::int32_t>(segmentPos));
    if (start == nullptr)
        return ControlPoint{};
    ControlPoint result = start->interpolation(segmentPos, *this);
    if (x < 0)
        result.value = -result.value;
    return result;
}

template <class T>
const typename Sensitivity<T>::ControlPoint* Sensitivity<T>::GetControlPoint(std::int32_t index) const
{
    if (m_controlPoints.empty())
        return nullptr;
    const auto count = static_cast<std::int32_t>(m_controlPoints.size());
    if (count == 1)
        return &m_controlPoints.front();
    if (index < 0) {
        if (m_beforePoints.empty())
            return &m_controlPoints.front();
        const auto before = static_cast<std::int32_t>(m_beforePoints.size());
        return &m_beforePoints[static_cast<std::size_t>(std::max(index + before, 0))];
    }
    if (index >= count) {
        if (m_afterPoints.empty())
            return &m_controlPoints.back();
        const auto after = static_cast<std::int32_t>(m_afterPoints.size());
        return &m_afterPoints[static_cast<std::size_t>(std::min(index - count, after - 1))];
    }
    return &m_controlPoints[static_cast<std::size_t>(index)];
}

template <class T>
T Sensitivity<T>::GetSegmentPos(T param) const
{
    const std::size_t count = m_controlPoints.size();
    if (count < 2)
        return 0;
    param = std::clamp(param, T(0), m_totalLength);
    // The running sum is formed exactly as UpdateLength forms the total, so the clamped end
    // still lands in the last segment.
    T start = 0;
    for (std::size_t j = 1; j < count; ++j) {
        const T length = std::abs(m_controlPoints[j].param - m_controlPoints[j - 1].param);
        if (param <= start + length)
            return static_cast<T>(j - 1) + (length == 0 ? T(0) : (param - start) / length);
        start += length;
    }
    return static_cast<T>(count - 1);
}

template <class T>
void Sensitivity<T>::Prepare()
{
    m_beforePoints.clear();
    m_afterPoints.clear();
    if (m_controlPoints.size() >= 2) {
        const ControlPoint& first = m_controlPoints[0];
        const T headStep = m_controlPoints[1].param - first.param;
        m_beforePoints.push_back(first);
        m_beforePoints.back().param = first.param - 2 * headStep;
        m_beforePoints.push_back(first);
        m_beforePoints.back().param = first.param - headStep;

        const ControlPoint& last = m_controlPoints.back();
        const T tailStep = last.param - m_controlPoints[m_controlPoints.size() - 2].param;
        m_afterPoints.push_back(last);
        m_afterPoints.back().param = last.param + tailStep;
        m_afterPoints.push_back(last);
        m_afterPoints.back().param = last.param + 2 * tailStep;
    }
    // Also for fewer than two points, so the length never describes points loaded earlier.
    UpdateLength();
}

template <class T>
void Sensitivity<T>::UpdateLength()
{
    m_totalLength = 0;
    for (std::size_t i = 1; i < m_controlPoints.size(); ++i)
        m_totalLength += std::abs(m_controlPoints[i].param - m_controlPoints[i - 1].param);
}

template <class T>
typename Sensitivity<T>::ControlPoint Sensitivity<T>::InterpolateLinear(T segmentPos, const Sensitivity& curve)
{
    const auto index = static_cast<std::int32_t>(segmentPos);
    const T fraction = segmentPos - static_cast<T>(index);
    const ControlPoint* from = curve.GetControlPoint(index);
    const ControlPoint* to = curve.GetControlPoint(index + 1);
    if (from == nullptr || to == nullptr)
        return ControlPoint{};
    ControlPoint result = *from;
    result.param = from->param + (to->param - from->param) * fraction;
    result.value = from->value + (to->value - from->value) * fraction;
    return result;
}

template <class T>
typename Sensitivity<T>::ControlPoint Sensitivity<T>::InterpolateCatmull(T segmentPos, const Sensitivity& curve)
{
    const auto index = static_cast<std::int32_t>(segmentPos);
    const T t = segmentPos - static_cast<T>(index);
    const ControlPoint* q0 = curve.GetControlPoint(index - 1);
    const ControlPoint* q1 = curve.GetControlPoint(index);
    const ControlPoint* q2 = curve.GetControlPoint(index + 1);
    const ControlPoint* q3 = curve.GetControlPoint(index + 2);
    if (q0 == nullptr || q1 == nullptr || q2 == nullptr || q3 == nullptr)
        return ControlPoint{};
    const T t2 = t * t;
    const T t3 = t2 * t;
    const auto blend = [&](T p0, T p1, T p2, T p3) {
        return T(0.5) * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 + (3 * p1 - p0 - 3 * p2 + p3) * t3);
    };
    ControlPoint result = *q1;
    result.param = blend(q0->param, q1->param, q2->param, q3->param);
    result.value = blend(q0->value, q1->value, q2->value, q3->value);
    return result;
}

template class Sensitivity<float>;

} // namespace Engine
