#include "engine/engine/gui/GUIAnim.h"

namespace Engine {

GUIAnim::GUIAnim() = default;
GUIAnim::GUIAnim(const GUIAnim& other) = default;
GUIAnim::~GUIAnim() = default;

const GUIShape* GUIAnim::GetShape(std::uint8_t) const { return &m_shape; }
const GUITextures* GUIAnim::GetNormalTextures(std::uint8_t) const { return &Layer(GUIAnimKind::NORMAL); }
const GUITextures* GUIAnim::GetMarkTextures(std::uint8_t) const { return &Layer(GUIAnimKind::MARK); }
const GUITextures* GUIAnim::GetShapeTextures(std::uint8_t) const { return &Layer(GUIAnimKind::SHAPE); }
const GUITextures* GUIAnim::GetBackgroundTextures(std::uint8_t) const { return &Layer(GUIAnimKind::BACKGROUND); }

} // namespace Engine
