#pragma once

#include <cstdint>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/foundation/QUAD.h"

namespace Engine {

// The geometry of a window: where its quad lies in its parent's quad (a relative quad plus
// absolute pixel offsets), an aspect-ratio rule, relative size limits and a rotation.
//
// The getters take the step count of goal inheritance (0 from every caller outside it); a plain
// shape ignores it, a goal (GUIShapeGoal) resolves its field's source with it. Code that reads a
// shape it does not own goes through the getters, so a goal's inheritance applies wherever a
// goal is read. ComputeQuad, Move and Resize use the shape's own fields: they run on the
// window's actual shape, a plain one.
class GUIShape : public NamedObject {
public:
    using Vector = cml::vector2f;

    // The largest finite float: no maximum.
    static constexpr float kNoMaximum = 3.4028235e38f;
    // Limits at or above this leave the size step out.
    static constexpr float kLimitThreshold = 1e7f;
    static constexpr float kRadiansPerDegree = 0.017453292f;

    GUIShape();
    // Every field, the three flags included; the copy has an id of its own.
    GUIShape(const GUIShape& other);
    GUIShape& operator=(const GUIShape& other);
    ~GUIShape() override;

    std::unique_ptr<Object> Clone() const override;

    virtual const QUAD<float>& GetRelativ(std::uint32_t step) const;
    virtual const QUAD<float>& GetAbsolut(std::uint32_t step) const;
    virtual const float& GetRotation(std::uint32_t step) const;
    virtual const Vector& GetRotCenter(std::uint32_t step) const;
    virtual const bool& GetMoveRelativ(std::uint32_t step) const;
    virtual const bool& GetSizeRelativ(std::uint32_t step) const;
    virtual const Vector& GetVerhParam(std::uint32_t step) const;
    virtual const bool& GetVerhParamUseMin(std::uint32_t step) const;
    virtual const Vector& GetVerhParamCenter(std::uint32_t step) const;
    virtual const Vector& GetMinSizeRelativ(std::uint32_t step) const;
    virtual const Vector& GetMaxSizeRelativ(std::uint32_t step) const;
    virtual const bool& GetRotateMod360(std::uint32_t step) const;

    // The setters of what the screen quad depends on directly set the changed flag; the others
    // (move and size relative, ratio uses minimum, limits, rotate modulo 360) do not.
    virtual void SetRelativ(const QUAD<float>& quad);
    virtual void SetAbsolut(const QUAD<float>& quad);
    virtual void SetRotation(const float& degrees);
    virtual void SetRotCenter(const Vector& center);
    virtual void SetMoveRelativ(const bool& relative);
    virtual void SetSizeRelativ(const bool& relative);
    virtual void SetVerhParam(const Vector& ratio);
    virtual void SetVerhParamUseMin(const bool& useMinimum);
    virtual void SetVerhParamCenter(const Vector& center);
    virtual void SetMinSizeRelativ(const Vector& minimum);
    virtual void SetMaxSizeRelativ(const Vector& maximum);
    virtual void SetRotateMod360(const bool& modulo);

    // The window's screen quad in its parent's screen quad: the ratio step (in an upright box of
    // the parent's edge lengths, about the ratio centre), the relative quad mapped through the
    // parent plus the absolute offsets, the relative size limits (stretching about the left and
    // top edges), then the rotation about the rotation centre. A step that would divide by a
    // zero extent is left out, so the quad never holds a NaN from here.
    QUAD<float>& ComputeQuad(QUAD<float>& out, const QUAD<float>& parent) const;
    // Drags the window by delta pixels: the relative quad by the delta's share of the parent,
    // or the absolute quad by the delta itself.
    void Move(const QUAD<float>& parent, const Vector& delta);
    // Drags a corner (codes 0 to 3) or an edge (4 to 7, top, right, bottom, left); keep
    // rectangular moves the neighbours along. Other codes move nothing. The changed flag is set
    // in every case.
    void Resize(const QUAD<float>& parent, const Vector& delta, int code, bool keepRectangular);
    // This shape becomes the blend of the two at t, both read through their getters with step 0.
    void Interpolate(const GUIShape& from, const GUIShape& to, float t);

    // The hand-over to the window: it recomputes its quad, reads its changes and resets its
    // deformation grid through these.
    bool IsQuadDirty() const { return m_quadDirty; }
    void SetQuadDirty(bool dirty) { m_quadDirty = dirty; }
    bool IsChanged() const { return m_changed; }
    void SetChanged(bool changed) { m_changed = changed; }
    bool IsFFDReset() const { return m_ffdReset; }
    void SetFFDReset(bool reset) { m_ffdReset = reset; }

protected:
    bool m_quadDirty = false;
    bool m_changed = true;
    bool m_ffdReset = false;
    QUAD<float> m_relativ;
    QUAD<float> m_absolut;
    Vector m_verhParam{0.0f, 0.0f};
    Vector m_verhParamCenter{0.5f, 0.5f};
    bool m_verhParamUseMin = true;
    float m_rotation = 0.0f;
    Vector m_rotCenter{0.5f, 0.5f};
    Vector m_minSizeRelativ{-1.0f, -1.0f};
    Vector m_maxSizeRelativ{kNoMaximum, kNoMaximum};
    bool m_moveRelativ = true;
    bool m_sizeRelativ = true;
    bool m_rotateMod360 = false;
};

} // namespace Engine
