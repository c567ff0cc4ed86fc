/*
 * Simulates the grid as masses joined by springs. Springs and grabs hold raw pointers into the
 * mass columns, and masses point at the grid's control points, so masses are built first, springs
 * linked after, and both dropped before a rebuild. SetQuad moves the rest positions and measures
 * the resulting energy; Update then runs fixed steps of spring forces and integration until that
 * energy falls to the resting limit. GrabAt changes masses near a point for a while and Release
 * puts the saved values back.
 */
#include "engine/engine/rendering/FFD_Spring.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <tuple>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/Randomizer.h"
#include "engine/engine/rendering/FFD.h"
#include "engine/engine/rendering/FFDSpringType.h"

namespace Engine {
namespace {

// A type's position here is also its index in the per-type stiffness and damping arrays, so the
// order must stay the same as theirs.
constexpr std::int32_t kTypes[4] = {FFDSpringType::POINT, FFDSpringType::NEXT_X, FFDSpringType::NEXT_Y,
                                    FFDSpringType::DIAGONAL};
constexpr float kOutOfBounds = 99999.0f;

// The masses draw from a generator of their own that is never seeded, so every run builds the
// same nets.
MyMath::RandomizerKISS& MassRandomizer()
{
    static MyMath::RandomizerKISS randomizer;
    return randomizer;
}

float Energy(const FFD_PointMass& mass)
{
    // Velocity (3, 4) without force counts 25. Callers add this up over the whole net, so the
    // resting limit applies to the sum and not to a single mass.
    return mass.velocity.length_squared() + mass.force.length_squared();
}

float RestDistance(const FFD_SpringLink& spring)
{
    // Without a second mass the spring pulls towards the mass's own rest position, where its
    // length is 0.
    if (spring.b == nullptr)
        return 0.0f;
    return (spring.a->controlPoint->rest - spring.b->controlPoint->rest).length();
}

// Corner 0, edge 1, inner 2.
int MassClass(int column, int row, int columns, int rows)
{
    // In a net of 4 columns and 3 rows, (0, 0) is a corner, (1, 0) an edge and (1, 1) an inner
    // mass. The result indexes the mass bounds.
    const bool borderColumn = column == 0 || column == columns - 1;
    const bool borderRow = row == 0 || row == rows - 1;
    if (borderColumn && borderRow)
        return 0;
    return borderColumn || borderRow ? 1 : 2;
}

// Three values; a missing one repeats the last one read.
void ReadMasses(const XML::Node& node, const wchar_t* key, std::array<float, 3>& target)
{
    // Reads into a copy, so a failed read leaves the bounds as they were.
    std::array<float, 3> values = target;
    if (node.GetFloatValues(key, values, false))
        target = values;
}

template <class T>
void ReadIfPresent(const XML::Node& node, const wchar_t* key, T& target)
{
    node.GetAttribute(target, key);
}

} // namespace

FFD_Spring::FFD_Spring(std::shared_ptr<FFD> grid)
    : FFD_Mover(nullptr)
{
    // The qualified name makes plain that no override can run from a constructor. There are no
    // masses yet, so this only stores the grid.
    FFD_Spring::SetFFD(std::move(grid));
}

FFD_Spring::FFD_Spring(std::shared_ptr<FFD> grid, float innerMass, float edgeMass, float cornerMass)
    : FFD_Mover(nullptr)
{
    // The bounds must be set before BuildMasses, which draws from them. Equal bounds give every
    // mass of a class the same range end.
    m_minMasses = {cornerMass, edgeMass, innerMass};
    m_maxMasses = m_minMasses;
    FFD_Spring::SetFFD(std::move(grid));
    BuildMasses();
}

FFD_Spring::~FFD_Spring() = default;

bool FFD_Spring::Load(const XML::Node& node)
{
    FFD_Mover::Load(node);
    // MASSES sets both bounds, then the two keys below may replace one side, so they must be read
    // after it. MASSES "1 2 3" with MASSES_MAX "2 4 6" draws corner masses between 1 and 2.
    if (node.FindAttribute(L"MASSES") != nullptr) {
        ReadMasses(node, L"MASSES", m_minMasses);
        m_maxMasses = m_minMasses;
    }
    ReadMasses(node, L"MASSES_MAX", m_maxMasses);
    ReadMasses(node, L"MASSES_MIN", m_minMasses);
    ReadIfPresent(node, L"MAX_ACCELERATION", m_accelerationCap);
    ReadIfPresent(node, L"MAX_VELOCITY", m_velocityCap);
    ReadTimeStep(node, m_timeStep);
    ReadIfPresent(node, L"USER_DAMPING", m_damping);
    ReadIfPresent(node, L"MASS_MULTIPLY", m_massMultiplier);
    ReadIfPresent(node, L"MAX_NEAREST_PTS", m_nearestLimit);
    ReadIfPresent(node, L"MAX_SEARCH_RADIUS", m_searchRadius);
    ReadIfPresent(node, L"USE_FALLOFF", m_useFalloff);
    {
        std::array<float, 2> falloff = m_falloff;
        if (node.GetFloatValues(L"FALLOFF_DISTS", falloff, false))
            m_falloff = falloff;
    }
    ReadIfPresent(node, L"MIN_MASS", m_minMass);

    // Needs the bounds read above, and must come before the springs below, which link existing
    // masses.
    BuildMasses();

    for (const XML::Node* child : node.GetChildren(L"SPRING_TYPE")) {
        // A child without TYPE keeps 0 here and so changes neither springs nor values.
        std::int32_t types = 0;
        if (const XML::Attribute* type = child->FindAttribute(L"TYPE"))
            types = FFDSpringType::FlagsFromString(type->GetText());
        float stiffness = 1.0f;
        float damping = 0.1f;
        child->GetAttribute(stiffness, L"K");
        child->GetAttribute(damping, L"DAMPING");
        // Adds to the types enabled so far. The springs must exist before SetSpringParams, which
        // writes only to those already in the list.
        SetSpringTypes(m_enabledTypes | types);
        SetSpringParams(stiffness, damping, types);
    }
    return true;
}

// Takes over settings only. Masses, springs, energy and accumulator belong to one net, and
// CloneForGrid passes on the spring types and their values itself.
void FFD_Spring::CopySettings(const FFD_Spring& other)
{
    m_minMasses = other.m_minMasses;
    m_maxMasses = other.m_maxMasses;
    m_massMultiplier = other.m_massMultiplier;
    m_nearestLimit = other.m_nearestLimit;
    m_searchRadius = other.m_searchRadius;
    m_useFalloff = other.m_useFalloff;
    m_falloff = other.m_falloff;
    m_minMass = other.m_minMass;
    m_accelerationCap = other.m_accelerationCap;
    m_velocityCap = other.m_velocityCap;
    m_damping = other.m_damping;
    m_timeStep = other.m_timeStep;
}

std::shared_ptr<FFD_Mover> FFD_Spring::CloneForGrid(std::shared_ptr<FFD> grid) const
{
    auto clone = std::make_shared<FFD_Spring>(nullptr);
    clone->CopySettings(*this);
    // A clone without masses does not build any in SetFFD, hence the explicit BuildMasses. Masses
    // are drawn anew from the bounds, so they may differ from this net's. Types come before
    // parameters because the parameters go to existing springs.
    clone->SetFFD(std::move(grid));
    clone->BuildMasses();
    clone->SetSpringTypes(m_enabledTypes);
    for (std::size_t t = 0; t < std::size(kTypes); ++t)
        clone->SetSpringParams(m_typeStiffness[t], m_typeDamping[t], kTypes[t]);
    return clone;
}

void FFD_Spring::SetFFD(std::shared_ptr<FFD> grid)
{
    FFD_Mover::SetFFD(std::move(grid));
    if (!m_masses.empty())
        BuildMasses();
}

void FFD_Spring::BuildMasses()
{
    // Springs and grabs point at the masses about to go: drop them, rebuild, and add the
    // enabled springs again with the values they had.
    Release();
    const std::int32_t types = m_enabledTypes;
    std::array<const FFD_SpringLink*, 4> kept{};
    // The first spring found of a type stands for all of them, since SetSpringParams sets whole
    // types at once.
    for (const FFD_SpringLink& spring : m_springs)
        for (std::size_t t = 0; t < kept.size(); ++t)
            if (spring.type == kTypes[t] && kept[t] == nullptr)
                kept[t] = &spring;
    // Copies the values out because SetSpringTypes(0) destroys the springs that kept points at.
    // From then on those pointers are only compared with null.
    std::array<std::pair<float, float>, 4> values{};
    for (std::size_t t = 0; t < kept.size(); ++t)
        if (kept[t] != nullptr)
            values[t] = {kept[t]->stiffness, kept[t]->damping};
    // Also resets the enabled types to 0, so that the later call sees every type as new and links
    // it again.
    SetSpringTypes(0);

    RebuildMasses();

    SetSpringTypes(types);
    // Springs fresh from SetSpringTypes carry the default values of FFD_SpringLink, so the saved
    // ones are written back.
    for (FFD_SpringLink& spring : m_springs)
        for (std::size_t t = 0; t < kept.size(); ++t)
            if (spring.type == kTypes[t] && kept[t] != nullptr)
                std::tie(spring.stiffness, spring.damping) = values[t];
}

void FFD_Spring::RebuildMasses()
{
    // Cleared before the grid is checked, so a mover without a grid ends up with an empty net of 0
    // columns and 0 rows.
    m_masses.clear();
    m_columns = 0;
    m_rows = 0;
    if (!m_grid)
        return;
    FFD& grid = *m_grid;
    m_columns = grid.GetControlPointsX();
    m_rows = grid.GetControlPointsY();
    m_quad = QUAD<float>(grid.GetControlPoint(0, 0).rest, grid.GetControlPoint(m_columns - 1, 0).rest,
                         grid.GetControlPoint(m_columns - 1, m_rows - 1).rest,
                         grid.GetControlPoint(0, m_rows - 1).rest);
    MyMath::RandomizerKISS& randomizer = MassRandomizer();
    // Columns get their full size before any spring is linked. Resizing them later would leave
    // springs and grabs pointing at freed masses.
    m_masses.resize(Index(m_columns));
    for (int i = 0; i < m_columns; ++i) {
        std::vector<FFD_PointMass>& column = m_masses[Index(i)];
        column.resize(Index(m_rows));
        for (int k = 0; k < m_rows; ++k) {
            const int massClass = MassClass(i, k, m_columns, m_rows);
            FFD_PointMass& mass = column[Index(k)];
            mass.SetMass(randomizer.RandomRange(m_minMasses[massClass], m_maxMasses[massClass]));
            mass.controlPoint = &grid.GetControlPoint(i, k);
        }
    }
}

void FFD_Spring::SetSpringTypes(std::int32_t types)
{
    const std::int32_t old = m_enabledTypes;
    m_enabledTypes = types;
    std::erase_if(m_springs, [types](const FFD_SpringLink& spring) { return (spring.type & types) == 0; });

    // Types that stay enabled keep their springs and values. Going from POINT and NEXT_X (3) to
    // NEXT_X and NEXT_Y (6) removes POINT and adds only 4, NEXT_Y.
    const std::int32_t added = types & ~old;
    auto link = [this](FFD_PointMass& a, FFD_PointMass* b, std::int32_t type) {
        FFD_SpringLink spring;
        spring.a = &a;
        spring.b = b;
        spring.type = type;
        spring.restLength = RestDistance(spring);
        m_springs.push_back(spring);
    };
    // Linking only to the next column or row creates each spring once. A 3 by 3 net gets 9 POINT,
    // 6 NEXT_X, 6 NEXT_Y and 8 DIAGONAL springs. An empty net links nothing but still remembers
    // the types.
    for (int i = 0; i < m_columns; ++i) {
        for (int k = 0; k < m_rows; ++k) {
            FFD_PointMass& mass = GetMass(i, k);
            const bool nextX = i < m_columns - 1;
            const bool nextY = k < m_rows - 1;
            if (added & FFDSpringType::POINT)
                link(mass, nullptr, FFDSpringType::POINT);
            if ((added & FFDSpringType::NEXT_X) && nextX)
                link(mass, &GetMass(i + 1, k), FFDSpringType::NEXT_X);
            if ((added & FFDSpringType::NEXT_Y) && nextY)
                link(mass, &GetMass(i, k + 1), FFDSpringType::NEXT_Y);
            if ((added & FFDSpringType::DIAGONAL) && nextX && nextY) {
                link(mass, &GetMass(i + 1, k + 1), FFDSpringType::DIAGONAL);
                link(GetMass(i, k + 1), &GetMass(i + 1, k), FFDSpringType::DIAGONAL);
            }
        }
    }
}

void FFD_Spring::SetSpringParams(float stiffness, float damping, std::int32_t types)
{
    for (FFD_SpringLink& spring : m_springs) {
        if (spring.type & types) {
            spring.stiffness = stiffness;
            spring.damping = damping;
        }
    }
    // Recorded even if no such spring exists, as in a net without a grid, because CloneForGrid
    // reads these values and not the springs.
    for (std::size_t t = 0; t < std::size(kTypes); ++t) {
        if (types & kTypes[t]) {
            m_typeStiffness[t] = stiffness;
            m_typeDamping[t] = damping;
        }
    }
}

void FFD_Spring::ApplySprings()
{
    for (const FFD_SpringLink& spring : m_springs)
        spring.Apply();
}

double FFD_Spring::GetEffectiveStep() const
{
    const double global = FFD::GetGlobalParams().timeStep.load();
    // With a global step of 0.02, an own step of 0.01 is used as it is, while 0.05 is cut to 0.02.
    double step = m_timeStep > 0.0 ? std::min(m_timeStep, global) : global;
    // A step that is no positive number would never drain the accumulator.
    if (!(step > 0.0) || !std::isfinite(step))
        step = m_timeStep > 0.0 ? m_timeStep : 1.0 / 60.0;
    return step;
}

void FFD_Spring::Update(const double& elapsed)
{
    // A new net starts with the largest energy and so counts as moving until its first step
    // measures it.
    const bool wasMoving = IsMoving();
    const double step = GetEffectiveStep();
    bool anyMoving = false;
    m_accumulator += elapsed;
    // Leftover time stays for the next call: 0.05 elapsed with a step of 0.02 runs two steps and
    // keeps 0.01.
    while (m_accumulator >= step) {
        ApplySprings();
        m_energy = 0.0f;
        for (std::vector<FFD_PointMass>& column : m_masses) {
            for (FFD_PointMass& mass : column) {
                // Measured after the springs have added their forces and before IntegrateForce
                // clears them; the other way round the force part would be missing.
                m_energy += Energy(mass);
                mass.IntegrateForce(step, m_accelerationCap, m_velocityCap, m_damping);
                const cml::vector2f& current = mass.controlPoint->current;
                const bool outside = current[0] > kOutOfBounds || current[0] < -kOutOfBounds ||
                                     current[1] > kOutOfBounds || current[1] < -kOutOfBounds;
                if (outside && Log::IsReported(LogSeverity::WARN, LogLevel::L0) && Log::IsConsoleEnabled(L"GUI"))
                    Log(LogSeverity::WARN, LogLevel::L0).Get(nullptr)
                        << "Engine::FFD_Spring::Update" << " FFD Spring seems to be out of Bounds! " << m_energy;
            }
        }
        anyMoving = anyMoving || IsMoving();
        m_accumulator -= step;
    }
    // A net that has just come to rest is put exactly on its rest shape, which also marks the grid
    // as changed. A net at rest throughout leaves the grid untouched.
    if (wasMoving && !IsMoving())
        SetQuad(m_quad, true);
    else if (anyMoving && m_grid)
        m_grid->SetChanged(true);
}

void FFD_Spring::SetQuad(const QUAD<float>& quad, bool snap)
{
    m_quad = quad;
    for (std::vector<FFD_PointMass>& column : m_masses)
        for (FFD_PointMass& mass : column)
            mass.controlPoint->rest = quad.GetRelPoint(mass.controlPoint->relative);
    // Rest lengths follow the new rest positions; otherwise the springs would pull the net back to
    // the old quad's shape.
    for (FFD_SpringLink& spring : m_springs)
        spring.restLength = RestDistance(spring);
    ApplySprings();
    // The spring pass only measures how far the net is from rest.
    m_energy = 0.0f;
    // The energy decides whether the net wakes up. The forces are cleared because the next step
    // gathers them again and would count them twice.
    for (std::vector<FFD_PointMass>& column : m_masses) {
        for (FFD_PointMass& mass : column) {
            m_energy += Energy(mass);
            mass.force.zero();
        }
    }
    if (!snap)
        return;
    // Every point now sits on its rest position, so the energy measured above no longer applies
    // and IsMoving turns false.
    m_energy = 0.0f;
    for (std::vector<FFD_PointMass>& column : m_masses)
        for (FFD_PointMass& mass : column)
            mass.controlPoint->current = mass.controlPoint->rest;
    if (m_grid)
        m_grid->SetChanged(true);
}

FFD_Spring::NearestList FFD_Spring::FindNearest(const cml::vector2f& point, float radius)
{
    NearestList found;
    for (std::vector<FFD_PointMass>& column : m_masses) {
        for (FFD_PointMass& mass : column) {
            const float distance = (mass.controlPoint->current - point).length();
            // Written as a negation so that a NaN distance is skipped too.
            if (!(distance < radius))
                continue;
            found.entries.push_back({&mass, distance});
            found.smallest = std::min(found.smallest, distance);
            found.largest = std::max(found.largest, distance);
        }
    }
    return found;
}

void FFD_Spring::GrabAt(const cml::vector2f& point, const float& factor)
{
    // Restores the masses first, so the values saved below are the real ones and not those of an
    // earlier grab.
    Release();
    NearestList found = FindNearest(point, m_searchRadius);
    // Nearest first, so that the limit on changed masses keeps the closest. The stable sort leaves
    // equal distances in column-then-row order.
    std::stable_sort(found.entries.begin(), found.entries.end(),
                     [](const Nearest& left, const Nearest& right) { return left.distance < right.distance; });
    // A negative falloff distance means the nearest or farthest distance actually found.
    const float nearDistance = m_falloff[0] < 0.0f ? found.smallest : m_falloff[0];
    const float farDistance = m_falloff[1] < 0.0f ? found.largest : m_falloff[1];
    const float target = m_massMultiplier * factor;
    m_grabbed.reserve(found.entries.size());
    for (std::size_t e = 0; e < found.entries.size(); ++e) {
        FFD_PointMass& mass = *found.entries[e].mass;
        float weight = 0.0f;
        if (m_useFalloff) {
            // Weight 0 gives the target mass and weight 1 the mass's own. A single point has equal
            // near and far distances, so 0 / 0 gives NaN and it keeps its mass.
            const float quotient = (found.entries[e].distance - nearDistance) / (farDistance - nearDistance);
            weight = std::isnan(quotient) ? 1.0f : std::clamp(quotient, 0.0f, 1.0f);
        }
        m_grabbed.emplace_back(&mass, mass.mass);
        if (e < m_nearestLimit) {
            // Mass 4 with target 1, at distance 30 between 10 and 50, has weight 0.5 and becomes
            // 2.5.
            float newMass = (mass.mass - target) * weight + target;
            // A mass of 0 pins the point, which avoids the huge accelerations of a tiny mass.
            if (newMass < m_minMass)
                newMass = 0.0f;
            mass.SetMass(newMass);
        }
    }
}

void FFD_Spring::Release()
{
    // Goes through SetMass so that the inverse mass is restored as well. The pointers are valid
    // only while the masses stand, so BuildMasses calls this before it clears them.
    for (const auto& [mass, saved] : m_grabbed)
        mass->SetMass(saved);
    m_grabbed.clear();
}

} // namespace Engine
