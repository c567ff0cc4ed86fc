#pragma once
// Node reading and writing shared by the combination records.

#include <string>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/Sensitivity.h"
#include "engine/engine/input/AxisPair.h"

namespace Engine::KomboNodes {

// One member of E per text value, by E's name table.
template <class E>
void ReadMembers(const XML::Node& node, std::vector<typename E::Enumeration>& members)
{
    for (const XML::Property& property : node.GetProperties())
        members.push_back(E::FromString(property.GetText()));
}

template <class E>
void WriteMembers(XML::Node& node, const std::vector<typename E::Enumeration>& members)
{
    for (const auto member : members)
        node.GetProperties().emplace_back(E::ToString(member));
}

// Pairs of text values: an AxisName member, then AxisMode names OR-ed ("!NAME" clears); an
// unpaired last value is ignored.
void ReadAxes(const XML::Node& node, std::vector<AxisPair>& axes);
// The axis name, then every AxisMode member whose bits the directions hold, ascending.
void WriteAxes(XML::Node& node, const std::vector<AxisPair>& axes);

// The "SENSITIVITY" child, when there is one, replaces the curve.
void ReadCurve(const XML::Node& node, Sensitivity<float>& curve);
void WriteCurve(XML::Node& node, const Sensitivity<float>& curve);

// "INPUT_MODE" and "ONLY_THESE", each only when present.
void ReadModeAndOnlyThese(const XML::Node& node, std::int32_t& mode, bool& onlyThese);
void WriteModeAndOnlyThese(XML::Node& node, std::int32_t mode, bool onlyThese);

} // namespace Engine::KomboNodes

namespace Engine::KomboNodes {

// Two linear points, (0, 0) and (65535, 65535), prepared: the identity up to 65535.
const Sensitivity<float>& DefaultCurve();

} // namespace Engine::KomboNodes
