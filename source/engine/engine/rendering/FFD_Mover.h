#pragma once

#include <memory>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/Object.h"
#include "engine/engine/foundation/QUAD.h"

namespace Engine {

class FFD;

// Animates the control points of one FFD grid toward a target quad. The owning window hands it
// its screen quad, advances it every update and lets it change the masses near the cursor.
class FFD_Mover : public Object {
public:
    explicit FFD_Mover(std::shared_ptr<FFD> grid);
    FFD_Mover(const FFD_Mover&) = default;
    FFD_Mover& operator=(const FFD_Mover&) = default;
    ~FFD_Mover() override;

    // By the node's "TYPE": "LINEAR" gives a linear mover, anything else (none included) a
    // spring mover; either loads the node.
    static std::shared_ptr<FFD_Mover> CreateFromNode(std::shared_ptr<FFD> grid, const XML::Node& node);

    // The Object part only.
    bool Load(const XML::Node& node) override;
    // A mover of the same kind and settings driving the given grid.
    virtual std::shared_ptr<FFD_Mover> CloneForGrid(std::shared_ptr<FFD> grid) const = 0;
    // Seconds.
    virtual void Update(const double& elapsed) = 0;
    // The target quad; with snap the points jump there.
    virtual void SetQuad(const QUAD<float>& quad, bool snap) = 0;
    virtual QUAD<float> GetQuad() const = 0;
    virtual bool IsMoving() const = 0;
    virtual void GrabAt(const cml::vector2f& point, const float& factor);
    virtual void Release();
    virtual void SetFFD(std::shared_ptr<FFD> grid);

    const std::shared_ptr<FFD>& GetFFD() const { return m_grid; }

protected:
    // "TIMESTEP": one value is the step, two values a and b give a / b. False, leaving the step
    // alone, without the key or when it gives no finite step.
    static bool ReadTimeStep(const XML::Node& node, double& step);

    std::shared_ptr<FFD> m_grid;
};

} // namespace Engine
