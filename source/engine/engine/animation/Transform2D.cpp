#include "engine/engine/animation/Transform2D.h"

#include "engine/engine/foundation/MyMath.h"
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

cml::matrix33f Transform2D::GetMatrix(const cml::vector2f& pivot) const
{
    return MyMath::BuildTransform2D(&pivot, &scale, &pivot, rotation * MyMath::kDegreesToRadians, &position);
}

Transform2D Transform2D::Lerp(const Transform2D& a, const Transform2D& b, float t)
{
    const auto mix = [t](float from, float to) { return from + (to - from) * t; };
    const auto mix2 = [&mix](const cml::vector2f& from, const cml::vector2f& to) {
        return cml::vector2f(mix(from[0], to[0]), mix(from[1], to[1]));
    };
    Transform2D blended;
    blended.position = mix2(a.position, b.position);
    blended.rotationCenter = mix2(a.rotationCenter, b.rotationCenter);
    blended.rotation = mix(a.rotation, b.rotation);
    blended.scale = mix2(a.scale, b.scale);
    blended.scaleCenter = mix2(a.scaleCenter, b.scaleCenter);
    return blended;
}

} // namespace Engine::AnimatedMesh2D
