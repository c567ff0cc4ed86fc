/*
 * Slides a grid by interpolating one quad: each control point gets its place from its relative
 * position inside that quad. SetQuad takes a target and either snaps or starts a slide; Update
 * then advances the interpolator and writes the points' current positions. Rest positions change
 * only on the snapping path, which InitFromGrid also uses at construction and cloning. Both paths
 * mark the grid as changed once the points are written.
 */
#include "engine/engine/rendering/FFD_LinearMover.h"

#include <utility>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/rendering/FFD.h"

namespace Engine {
namespace {

const cml::vector2f kCentre(0.5f, 0.5f);

} // namespace

FFD_LinearMover::FFD_LinearMover(std::shared_ptr<FFD> grid, float speed, bool speedByDistance, float timeStep)
    : FFD_Mover(std::move(grid))
    , m_speedByDistance(speedByDistance)
    , m_speed(speed)
    , m_timeStep(timeStep)
{
    m_interpolator.running = true;
    m_interpolator.speed = 1.0f;
    // This reaches the virtual SetQuad, which inside a constructor resolves to this class's own
    // version.
    InitFromGrid();
}

FFD_LinearMover::~FFD_LinearMover() = default;

bool FFD_LinearMover::Load(const XML::Node& node)
{
    FFD_Mover::Load(node);
    node.GetAttribute(m_speed, L"SPEED");
    node.GetAttribute(m_speedByDistance, L"SPEED_BY_DISTANCE");
    double step = m_timeStep;
    if (ReadTimeStep(node, step))
        m_timeStep = static_cast<float>(step);
    return true;
}

std::shared_ptr<FFD_Mover> FFD_LinearMover::CloneForGrid(std::shared_ptr<FFD> grid) const
{
    // Built without a grid, so the constructor has nothing to rest on. InitFromGrid comes last and
    // snaps onto the new grid's corners, so a slide in progress is not carried over.
    auto clone = std::make_shared<FFD_LinearMover>(nullptr, m_speed, m_speedByDistance, m_timeStep);
    clone->m_interpolator = m_interpolator;
    clone->SetFFD(std::move(grid));
    clone->InitFromGrid();
    return clone;
}

void FFD_LinearMover::InitFromGrid()
{
    if (!m_grid)
        return;
    const FFD& grid = *m_grid;
    const int lastX = grid.GetControlPointsX() - 1;
    const int lastY = grid.GetControlPointsY() - 1;
    SetQuad(QUAD<float>(grid.GetControlPoint(0, 0).rest, grid.GetControlPoint(lastX, 0).rest,
                        grid.GetControlPoint(lastX, lastY).rest, grid.GetControlPoint(0, lastY).rest),
            true);
}

void FFD_LinearMover::Update(const double& elapsed)
{
    const float singleElapsed = static_cast<float>(elapsed);
    float delta = singleElapsed;
    // Only whole steps are passed on and the remainder is kept: with a step of 0.02 and 0.05
    // elapsed, delta is 0.04 and 0.01 waits for the next call.
    if (m_timeStep > 0.0f) {
        m_accumulator += singleElapsed;
        delta = 0.0f;
        while (m_accumulator >= m_timeStep) {
            m_accumulator -= m_timeStep;
            delta += m_timeStep;
        }
    }
    if (m_interpolator.Update(delta) == 0 || !m_grid)
        return;
    FFD& grid = *m_grid;
    const QUAD<float>& quad = m_interpolator.GetValue();
    for (int i = 0; i < grid.GetControlPointsX(); ++i) {
        for (int j = 0; j < grid.GetControlPointsY(); ++j) {
            FFD_ControlPoint& point = grid.GetControlPoint(i, j);
            point.current = quad.GetRelPoint(point.relative);
        }
    }
    grid.SetChanged(true);
}

void FFD_LinearMover::SetQuad(const QUAD<float>& quad, bool snap)
{
    float speed = m_speed;
    if (!snap) {
        if (quad == m_interpolator.end)
            return;
        // Turns pixels per second into movements per second: speed 100 over 200 pixels gives 0.5,
        // a slide of 2 seconds. A quad that changes around a fixed centre has distance 0 and uses
        // the speed undivided.
        if (m_speedByDistance) {
            const float distance = (quad.GetRelPoint(kCentre) - m_interpolator.GetValue().GetRelPoint(kCentre)).length();
            if (distance != 0.0f)
                speed /= distance;
        }
        if (speed != 0.0f) {
            m_interpolator.speed = speed;
            m_interpolator.RestartFromCurrent();
            m_interpolator.SetTarget(quad);
            m_interpolator.SetPosition(0.0f);
            return;
        }
    }
    // Also reached with a speed of 0, which could never finish a slide.
    m_interpolator.Set(quad, quad, quad, 1.0f, true);
    if (!m_grid)
        return;
    FFD& grid = *m_grid;
    for (int i = 0; i < grid.GetControlPointsX(); ++i) {
        for (int j = 0; j < grid.GetControlPointsY(); ++j) {
            FFD_ControlPoint& point = grid.GetControlPoint(i, j);
            point.rest = quad.GetRelPoint(point.relative);
            point.current = point.rest;
        }
    }
    grid.SetChanged(true);
}

} // namespace Engine
