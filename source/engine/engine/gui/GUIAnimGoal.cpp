#include "engine/engine/gui/GUIAnimGoal.h"

#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUIShapeGoal.h"
#include "engine/engine/gui/GUITexturesGoal.h"
#include "engine/engine/gui/GUIWindow.h"

namespace Engine {

namespace {

constexpr std::array<const wchar_t*, 4> kLayerKeys{L"ANI_NORMAL", L"ANI_MARK", L"ANI_SHAPE", L"ANI_BACKGROUND"};
static_assert(kLayerKeys.size() == std::size_t(GUIAnimKind::BACKGROUND) + 1);

} // namespace

GUIAnimGoal::GUIAnimGoal(GUIWindow* owner)
    : m_owner(owner)
{
}

GUIAnimGoal::GUIAnimGoal(const XML::Node& node, GUIWindow* owner)
    : m_owner(owner)
{
    Load(node);
}

GUIAnimGoal::GUIAnimGoal(const GUIAnimGoal& other) = default;
GUIAnimGoal::~GUIAnimGoal() = default;

bool GUIAnimGoal::Load(const XML::Node& node)
{
    GUIAnim::Load(node);
    for (std::size_t kind = 0; kind < kLayerKeys.size(); ++kind)
        node.GetAttribute(m_layerReferences[kind], kLayerKeys[kind]);
    node.GetAttribute(m_shapeReference, L"SHAPE");
    node.GetAttribute(m_shapeMarkReference, L"SHAPE_MARK");
    return true;
}

const GUIShape* GUIAnimGoal::FindShape(const std::wstring& reference) const
{
    if (m_owner == nullptr)
        return &m_shape;
    if (const GUIShapeGoal* goal = m_owner->FindShapeGoal(reference))
        return goal;
    return &m_owner->GetActualState().Shape();
}

const GUITextures* GUIAnimGoal::FindLayer(GUIAnimKind::Enumeration kind) const
{
    if (m_owner == nullptr)
        return &Layer(kind);
    if (const GUITexturesGoal* goal = m_owner->FindTextureGoal(GetLayerReference(kind)))
        return goal;
    return &m_owner->GetActualState().Layer(kind);
}

const GUIShape* GUIAnimGoal::GetShape(std::uint8_t) const { return FindShape(m_shapeReference); }
const GUIShape* GUIAnimGoal::GetShapeMark(std::uint8_t) const { return FindShape(m_shapeMarkReference); }
const GUITextures* GUIAnimGoal::GetNormalTextures(std::uint8_t) const { return FindLayer(GUIAnimKind::NORMAL); }
const GUITextures* GUIAnimGoal::GetMarkTextures(std::uint8_t) const { return FindLayer(GUIAnimKind::MARK); }
const GUITextures* GUIAnimGoal::GetShapeTextures(std::uint8_t) const { return FindLayer(GUIAnimKind::SHAPE); }
const GUITextures* GUIAnimGoal::GetBackgroundTextures(std::uint8_t) const
{
    return FindLayer(GUIAnimKind::BACKGROUND);
}

} // namespace Engine
