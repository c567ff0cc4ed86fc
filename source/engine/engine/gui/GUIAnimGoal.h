#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/engine/gui/GUIAnim.h"

namespace Engine {

class GUIWindow;
class GUIShapeGoal;
class GUITexturesGoal;

// A named target look of a window: it names the window's shape goal and texture goals that make
// it up. A reference that names no goal of the window gives the window's actual block, so a goal
// that names nothing keeps the actual look. The defaults are ordinary names, looked up like any
// other.
class GUIAnimGoal : public GUIAnim {
public:
    static constexpr const wchar_t* kActual = L"ACTUAL";

    explicit GUIAnimGoal(GUIWindow* owner);
    GUIAnimGoal(const XML::Node& node, GUIWindow* owner);
    GUIAnimGoal(const GUIAnimGoal& other);
    ~GUIAnimGoal() override;

    // "NAME", then the references "ANI_NORMAL", "ANI_MARK", "ANI_SHAPE", "ANI_BACKGROUND",
    // "SHAPE" and "SHAPE_MARK"; an absent key keeps its reference.
    bool Load(const XML::Node& node) override;

    const GUIShape* GetShape(std::uint8_t depth) const override;
    const GUIShape* GetShapeMark(std::uint8_t depth) const;
    const GUITextures* GetNormalTextures(std::uint8_t depth) const override;
    const GUITextures* GetMarkTextures(std::uint8_t depth) const override;
    const GUITextures* GetShapeTextures(std::uint8_t depth) const override;
    const GUITextures* GetBackgroundTextures(std::uint8_t depth) const override;

    const std::wstring& GetShapeReference() const { return m_shapeReference; }
    const std::wstring& GetShapeMarkReference() const { return m_shapeMarkReference; }
    const std::wstring& GetLayerReference(GUIAnimKind::Enumeration kind) const
    {
        return m_layerReferences[static_cast<std::size_t>(kind)];
    }
    GUIWindow* GetOwnerWindow() const { return m_owner; }
    void SetOwnerWindow(GUIWindow* owner) { m_owner = owner; }

private:
    const GUIShape* FindShape(const std::wstring& reference) const;
    const GUITextures* FindLayer(GUIAnimKind::Enumeration kind) const;

    GUIWindow* m_owner;
    std::wstring m_shapeReference = kActual;
    std::wstring m_shapeMarkReference = L"ACTUAL_MARK";
    std::array<std::wstring, 4> m_layerReferences{kActual, L"ACTUAL_MARK", L"ACTUAL_SHAPE", L"ACTUAL_BACKGROUND"};
};

} // namespace Engine
