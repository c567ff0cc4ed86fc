/*
 * Translates between node contents and the fields that the combination records share. The readers
 * append to lists and leave a field alone when its child or attribute is absent, so a record
 * resets itself before calling them. DefaultCurve supplies the curve for that reset.
 */
#include "engine/engine/input/KomboNodes.h"

#include "engine/engine/input/InputMode.h"

namespace Engine::KomboNodes {

void ReadAxes(const XML::Node& node, std::vector<AxisPair>& axes)
{
    const std::vector<XML::Property>& values = node.GetProperties();
    // Adding to i avoids size() - 1, which would wrap for an empty node. Five values give the
    // pairs (0, 1) and (2, 3); the fifth is dropped.
    for (std::size_t i = 0; i + 1 < values.size(); i += 2) {
        AxisPair pair;
        pair.axis = AxisName::FromString(values[i].GetText());
        pair.mode = AxisMode::FlagsFromString(values[i + 1].GetText());
        axes.push_back(pair);
    }
}

void WriteAxes(XML::Node& node, const std::vector<AxisPair>& axes)
{
    for (const AxisPair& pair : axes) {
        node.GetProperties().emplace_back(AxisName::ToString(pair.axis));
        std::wstring directions = AxisMode::FlagsToString(pair.mode);
        while (!directions.empty() && directions.back() == L' ')
            directions.pop_back();
        // Written even when the text is empty, because ReadAxes pairs values by position.
        node.GetProperties().emplace_back(std::move(directions));
    }
}

void ReadCurve(const XML::Node& node, Sensitivity<float>& curve)
{
    if (const XML::Node* child = node.GetChild(L"SENSITIVITY"))
        curve.Load(*child);
}

void WriteCurve(XML::Node& node, const Sensitivity<float>& curve)
{
    XML::Node child(L"SENSITIVITY");
    curve.Save(child);
    node.AddChild(std::move(child));
}

void ReadModeAndOnlyThese(const XML::Node& node, std::int32_t& mode, bool& onlyThese)
{
    if (const XML::Attribute* attribute = node.FindAttribute(L"INPUT_MODE"))
        mode = InputMode::FromString(attribute->GetText());
    node.GetAttribute(onlyThese, L"ONLY_THESE");
}

void WriteModeAndOnlyThese(XML::Node& node, std::int32_t mode, bool onlyThese)
{
    node.AddAttribute(XML::Attribute(L"INPUT_MODE", InputMode::ToString(mode)));
    node.AddAttribute(XML::Attribute(L"ONLY_THESE", onlyThese));
}

} // namespace Engine::KomboNodes

namespace Engine::KomboNodes {

const Sensitivity<float>& DefaultCurve()
{
    // Built on the first call, once even with several threads, and through Load like any
    // configured curve. Using each text as both PARAM and VALUE gives the points (0, 0) and
    // (65535, 65535).
    static const Sensitivity<float> curve = [] {
        XML::Node node(L"SENSITIVITY");
        for (const wchar_t* point : {L"0", L"65535"}) {
            XML::Node child(L"CONTROLPOINT");
            child.AddAttribute(XML::Attribute(L"PARAM", std::wstring(point)));
            child.AddAttribute(XML::Attribute(L"VALUE", std::wstring(point)));
            node.AddChild(std::move(child));
        }
        Sensitivity<float> made;
        made.Load(node);
        return made;
    }();
    return curve;
}

} // namespace Engine::KomboNodes
