#pragma once

#include <array>
#include <cstddef>

#include "engine/engine/gui/GUIGoalInherit.h"
#include "engine/engine/gui/GUIShape.h"

namespace Engine {

class GUIWindow;

// A named shape read from a window file. Each field takes its value from where its inherit
// record says (GUIGoalInherit): the goal's own value, the previous goal's shape, the window's
// actual shape or a named shape goal of the window.
class GUIShapeGoal : public GUIShape {
public:
    // The inherit records, one per field.
    enum Field : std::size_t {
        RELATIV,
        ABSOLUT,
        VERH_PARAM,
        VERH_PARAM_CENTER,
        VERH_PARAM_USE_MIN,
        ROTATION,
        ROTCENTER,
        MOVE_RELATIV,
        SIZE_RELATIV,
        MIN_SIZE_RELATIV,
        MAX_SIZE_RELATIV,
        ROTATE_MOD_360,
        kFieldCount
    };

    // A default shape with every record ORG, then Load.
    GUIShapeGoal(const XML::Node& node, GUIWindow* owner);
    // Shape, owner and records.
    GUIShapeGoal(const GUIShapeGoal& other);
    ~GUIShapeGoal() override;

    std::unique_ptr<Object> Clone() const override;

    // "NAME"; "DEFAULT_INHERT" into every record; the field keys ("RELATIV" and "ABSOLUT" as
    // quad children, "ROTATION", "ROTATION_DEG", "ROTATION_RAD", "ROTCENTER", "ROTATE_MOD_360",
    // "MOVE_RELATIV", "SIZE_RELATIV", "VERH_PARAM", "VERH_PARAM_X", "VERH_PARAM_Y",
    // "VERH_PARAM_CENTER", "VERH_PARAM_USE_MIN", "MIN_SIZE_RELATIV", "MAX_SIZE_RELATIV"), each
    // making its record ORG; then the "_INHERT" children. Logs nothing, sets no flag.
    bool Load(const XML::Node& node) override;

    const QUAD<float>& GetRelativ(std::uint32_t step) const override;
    const QUAD<float>& GetAbsolut(std::uint32_t step) const override;
    const float& GetRotation(std::uint32_t step) const override;
    const Vector& GetRotCenter(std::uint32_t step) const override;
    const bool& GetMoveRelativ(std::uint32_t step) const override;
    const bool& GetSizeRelativ(std::uint32_t step) const override;
    const Vector& GetVerhParam(std::uint32_t step) const override;
    const bool& GetVerhParamUseMin(std::uint32_t step) const override;
    const Vector& GetVerhParamCenter(std::uint32_t step) const override;
    const Vector& GetMinSizeRelativ(std::uint32_t step) const override;
    const Vector& GetMaxSizeRelativ(std::uint32_t step) const override;
    const bool& GetRotateMod360(std::uint32_t step) const override;

    // Each also makes its field's record ORG.
    void SetRelativ(const QUAD<float>& quad) override;
    void SetAbsolut(const QUAD<float>& quad) override;
    void SetRotation(const float& degrees) override;
    void SetRotCenter(const Vector& center) override;
    void SetMoveRelativ(const bool& relative) override;
    void SetSizeRelativ(const bool& relative) override;
    void SetVerhParam(const Vector& ratio) override;
    void SetVerhParamUseMin(const bool& useMinimum) override;
    void SetVerhParamCenter(const Vector& center) override;
    void SetMinSizeRelativ(const Vector& minimum) override;
    void SetMaxSizeRelativ(const Vector& maximum) override;
    void SetRotateMod360(const bool& modulo) override;

    const GUIGoalInherit& GetInherit(Field field) const { return m_inherit[field]; }
    GUIGoalInherit& GetInherit(Field field) { return m_inherit[field]; }
    GUIWindow* GetOwnerWindow() const { return m_owner; }
    void SetOwnerWindow(GUIWindow* owner) { m_owner = owner; }

private:
    void MakeOwn(Field field) { m_inherit[field].source = GUIGoalSource::ORG; }

    GUIWindow* m_owner;
    std::array<GUIGoalInherit, kFieldCount> m_inherit;
};

} // namespace Engine
