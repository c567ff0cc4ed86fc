#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/engine/foundation/EnumNames.h"
#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/gui/GUIShape.h"
#include "engine/engine/gui/GUITextures.h"

namespace Engine {

// The four texture layers of a look, in drawing order.
struct GUIAnimKind : EnumNames<GUIAnimKind> {
    ENGINE_ENUM_MEMBERS(NORMAL, MARK, SHAPE, BACKGROUND);
};

// The complete look of a window at one moment: four texture layers and a shape. The window holds
// its actual state as a plain GUIAnim; its animation goals (GUIAnimGoal) answer the same getters
// with blocks of the window's goals.
//
// The getters take the inheritance depth, which a plain state ignores.
class GUIAnim : public NamedObject {
public:
    // Named by its object id.
    GUIAnim();
    // The layers are copied with content of their own (GUITextures' copy).
    GUIAnim(const GUIAnim& other);
    ~GUIAnim() override;

    virtual const GUIShape* GetShape(std::uint8_t depth) const;
    virtual const GUITextures* GetNormalTextures(std::uint8_t depth) const;
    virtual const GUITextures* GetMarkTextures(std::uint8_t depth) const;
    virtual const GUITextures* GetShapeTextures(std::uint8_t depth) const;
    virtual const GUITextures* GetBackgroundTextures(std::uint8_t depth) const;

    // The state's own blocks, which the window changes in place.
    GUIShape& Shape() { return m_shape; }
    const GUIShape& Shape() const { return m_shape; }
    GUITextures& Layer(GUIAnimKind::Enumeration kind) { return m_layers[static_cast<std::size_t>(kind)]; }
    const GUITextures& Layer(GUIAnimKind::Enumeration kind) const { return m_layers[static_cast<std::size_t>(kind)]; }

protected:
    std::array<GUITextures, 4> m_layers;
    GUIShape m_shape;
};

} // namespace Engine
