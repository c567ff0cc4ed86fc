#include "engine/engine/animation/Transform2D.h"

#include "engine/engine/foundation/Node.h"

namespace Engine::AnimatedMesh2D {

namespace {

bool Is(const cml::vector2f& value, float x, float y)
{
    return value[0] == x && value[1] == y;
}

} // namespace

void Transform2D::Load(const XML::Node& node)
{
    node.ReadVector2(L"POSITION", position);
    node.ReadVector2(L"CENTER", rotationCenter);
    node.ReadVector2(L"CENTER", scaleCenter);
    node.ReadVector2(L"ROTATION_CENTER", rotationCenter);
    node.ReadVector2(L"SCALE_CENTER", scaleCenter);
    node.ReadVector2(L"SCALE", scale);
    node.GetAttribute(rotation, L"ROTATION");
}

void Transform2D::Save(XML::Node& node) const
{
    if (!Is(position, 0.0f, 0.0f))
        node.AddAttribute(XML::Attribute(L"POSITION", position));
    if (!Is(rotationCenter, 0.0f, 0.0f))
        node.AddAttribute(XML::Attribute(L"ROTATION_CENTER", rotationCenter));
    if (!Is(scaleCenter, 0.0f, 0.0f))
        node.AddAttribute(XML::Attribute(L"SCALE_CENTER", scaleCenter));
    if (!Is(scale, 1.0f, 1.0f))
        node.AddAttribute(XML::Attribute(L"SCALE", scale));
    if (rotation != 0.0f)
        node.AddAttribute(XML::Attribute(L"ROTATION", rotation));
}

} // namespace Engine::AnimatedMesh2D
