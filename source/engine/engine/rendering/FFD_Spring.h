#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "engine/engine/rendering/FFD_Mover.h"
#include "engine/engine/rendering/FFD_PointMass.h"
#include "engine/engine/rendering/FFD_SpringLink.h"

namespace Engine {

// A mass-spring net with one point mass per control point of the grid, springs between masses
// or to each mass's rest position, integrated in fixed steps with acceleration and velocity
// caps and velocity damping. The net rests once its energy (sum of squared velocities and
// forces) is 1 or less, and then snaps exactly onto its rest shape.
class FFD_Spring : public FFD_Mover {
public:
    static constexpr float kLargest = std::numeric_limits<float>::max();

    struct Nearest {
        FFD_PointMass* mass;
        float distance;
    };
    struct NearestList {
        std::vector<Nearest> entries;
        float smallest = kLargest;
        float largest = 0.0f;
    };

    // No masses and no springs until Load.
    explicit FFD_Spring(std::shared_ptr<FFD> grid);
    // Fixed masses per class, masses built, no springs: a window's default mover.
    FFD_Spring(std::shared_ptr<FFD> grid, float innerMass, float edgeMass, float cornerMass);
    // Springs and the grab list point into this net: neither may be copied.
    FFD_Spring(const FFD_Spring&) = delete;
    FFD_Spring& operator=(const FFD_Spring&) = delete;
    ~FFD_Spring() override;

    bool Load(const XML::Node& node) override;
    std::shared_ptr<FFD_Mover> CloneForGrid(std::shared_ptr<FFD> grid) const override;
    void Update(const double& elapsed) override;
    void SetQuad(const QUAD<float>& quad, bool snap) override;
    QUAD<float> GetQuad() const override { return m_quad; }
    bool IsMoving() const override { return m_energy > 1.0f; }
    void GrabAt(const cml::vector2f& point, const float& factor) override;
    void Release() override;
    // Rebuilds the masses when there are any, so nothing points into the old grid.
    void SetFFD(std::shared_ptr<FFD> grid) override;

    // New masses for the grid's control points, drawn between each class's bounds. Springs
    // and grabs of the old masses are dropped first and the enabled springs added again with
    // their stiffness and damping.
    void BuildMasses();
    // Removes the springs of types no longer enabled and adds those of newly enabled ones.
    void SetSpringTypes(std::int32_t types);
    // For every spring of the given types and for the per-type values.
    void SetSpringParams(float stiffness, float damping, std::int32_t types);
    // Every mass strictly closer than the radius, in column-then-row order.
    NearestList FindNearest(const cml::vector2f& point, float radius);

    const std::vector<FFD_SpringLink>& GetSprings() const { return m_springs; }
    FFD_PointMass& GetMass(int column, int row) { return m_masses[Index(column)][Index(row)]; }
    int GetColumns() const { return m_columns; }
    int GetRows() const { return m_rows; }
    std::int32_t GetSpringTypes() const { return m_enabledTypes; }
    float GetEnergy() const { return m_energy; }
    double GetAccumulator() const { return m_accumulator; }
    double GetTimeStep() const { return m_timeStep; }
    float GetUserDamping() const { return m_damping; }
    float GetMassMultiplier() const { return m_massMultiplier; }
    std::uint32_t GetNearestPointLimit() const { return m_nearestLimit; }
    float GetSearchRadius() const { return m_searchRadius; }
    bool GetUseFalloff() const { return m_useFalloff; }
    std::array<float, 2> GetFalloffDistances() const { return m_falloff; }
    float GetMinMass() const { return m_minMass; }
    // Corner, edge, inner.
    const std::array<float, 3>& GetMinMasses() const { return m_minMasses; }
    const std::array<float, 3>& GetMaxMasses() const { return m_maxMasses; }
    // POINT, NEXT_X, NEXT_Y, DIAGONAL.
    const std::array<float, 4>& GetTypeStiffness() const { return m_typeStiffness; }
    const std::array<float, 4>& GetTypeDamping() const { return m_typeDamping; }

    // The step the next update integrates with: the mover's own when positive but never more
    // than the global one.
    double GetEffectiveStep() const;

private:
    static std::size_t Index(int index) { return static_cast<std::size_t>(index); }
    void CopySettings(const FFD_Spring& other);
    void RebuildMasses();
    void ApplySprings();

    std::vector<FFD_SpringLink> m_springs;
    std::vector<std::vector<FFD_PointMass>> m_masses;
    int m_columns = 0;
    int m_rows = 0;
    QUAD<float> m_quad;
    std::int32_t m_enabledTypes = 0;
    std::array<float, 4> m_typeStiffness{1.0f, 1.0f, 1.0f, 1.0f};
    std::array<float, 4> m_typeDamping{0.1f, 0.1f, 0.1f, 0.1f};
    std::array<float, 3> m_minMasses{1.0f, 1.0f, 1.0f};
    std::array<float, 3> m_maxMasses{1.0f, 1.0f, 1.0f};
    float m_energy = kLargest;
    double m_accumulator = 0.0;
    std::vector<std::pair<FFD_PointMass*, float>> m_grabbed;
    float m_massMultiplier = 1.0f;
    std::uint32_t m_nearestLimit = 0xFFFFFFFFu;
    float m_searchRadius = kLargest;
    bool m_useFalloff = true;
    std::array<float, 2> m_falloff{-1.0f, -1.0f};
    float m_minMass = 0.01f;
    float m_accelerationCap = kLargest;
    float m_velocityCap = kLargest;
    float m_damping = -1.0f;
    double m_timeStep = -1.0;
};

} // namespace Engine
