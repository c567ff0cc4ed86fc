/*
 * Turns one tile's pose and the view into placed face records. The constructor works out the
 * screen terms that do not depend on the layer value once, and Placement then needs just a layer
 * value to give a rectangle. SliceCount measures the body by comparing two such placements, and
 * Add stores a placement with its texture and colours in the list handed in. The caller fills the
 * prototype before its first Add, since each record starts as a copy of it.
 */
#include "mahjongg/tiles/TileFaces.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/MyMath.h"
#include "engine/engine/foundation/QUAD.h"
#include "engine/engine/foundation/TransformFlags.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "mahjongg/tiles/SteinSet.h"

namespace Mahjongg {

namespace {

constinit Engine::LogSource s_log(L"Stein", L"MAHJONGG");

cml::vector2f Times(const cml::vector2f& a, const cml::vector2f& b)
{
    return {a[0] * b[0], a[1] * b[1]};
}

// The slice cap is a content problem that would repeat every frame: told once per run.
void WarnSliceCap(float wanted)
{
    static std::atomic<bool> s_told{false};
    // The exchange sets the flag and returns its old value in one step, so two threads cannot both
    // get through. The flag is also used up when the log level is off.
    if (s_told.exchange(true))
        return;
    if (s_log.IsEnabled(Engine::LogSeverity::WARN, Engine::LogLevel::L0))
        Engine::Log(s_log, Engine::LogSeverity::WARN, Engine::LogLevel::L0).Get()
            << L"Mahjongg::TileFaces::SliceCount " << wanted << L" slices per tile asked for, "
            << TileFaces::kMaxSliceCount << L" made (\"MIN_SLICES\" or \"MAX_SLICES\" too large)";
}

} // namespace

// The options, the pose and the face list are held by reference and must outlive this object.
// Position, size and rotation are taken from the pose here, so a later change to its x or y
// reaches SecondaryOrder but not Placement.
TileFaces::TileFaces(const MahjonggPropertys& options, const SteinSet& set, const TileView& view,
                     const PosRotEbene& pose, std::vector<SteinFace>& faces)
    : m_options(options)
    , m_pose(pose)
    , m_faces(faces)
    , m_base(Times(Times(set.GetShiftInEbene(), cml::vector2f(pose.x, pose.y)), view.scale))
    , m_perLayer(Times(view.depthOffset, view.scale))
    , m_size(Times(set.GetSize(), view.scale) * pose.scale)
    , m_pivot(view.pivot)
    , m_pivotShift(view.pivot - view.offset)
    , m_depthOffset(view.depthOffset)
    , m_rotation(pose.rotation * Engine::MyMath::kDegreesToRadians)
    , m_perspective(options.GetSettings().usePerspective)
    , m_scaleMultEbene(options.GetSettings().scaleMultEbene)
{
}

float TileFaces::PerspectiveFactor(float v) const
{
    return m_perspective ? 1.0f + m_scaleMultEbene * v : 1.0f;
}

Engine::SpritePlacement TileFaces::Placement(float v) const
{
    // pivot + (step x p + L x v - (pivot - offset) / scale) x scale x f, with the scale
    // multiplied in rather than divided out, so a view scale of 0 gives a point, not NaN.
    const float f = PerspectiveFactor(v);
    // With f at 1 the pivot cancels out and base + perLayer x v + offset remains. On one axis with
    // pivot 100, base 40, offset 0, no layer shift and f = 1.1, the centre moves from 40 to 100 -
    // 60 x 1.1 = 34, away from the pivot.
    const cml::vector2f position = m_pivot + (m_base + m_perLayer * v - m_pivotShift) * f;
    return Engine::SpritePlacement(position, m_size * f, m_rotation, cml::vector2f(0.5f, 0.5f),
                                   Engine::TransformFlags::RELATIV_TO_SIZE);
}

float TileFaces::SecondaryOrder() const
{
    const MahjonggPropertys::Settings& settings = m_options.GetSettings();
    // The sums are in board units, the depth offset in screen units: the point lies far off
    // against the direction the layers shift in.
    const float dx = m_pose.x - (settings.tilePositionSum[0] - 100.0f * m_depthOffset[0]);
    const float dy = m_pose.y - (settings.tilePositionSum[1] - 100.0f * m_depthOffset[1]);
    return std::sqrt(dx * dx + dy * dy);
}

bool TileFaces::SlicesOn() const
{
    return m_options.GetMaxSlices().current != 0;
}

std::uint32_t TileFaces::SliceCount() const
{
    // The body spans one layer, from just above the tile's own layer value to 1 above it. The
    // longest corner shift counts, because perspective and rotation can move the corners by
    // different amounts.
    const Engine::QUAD<float> shadow = Placement(m_pose.ebene + 0.0001f).GetQuad();
    const Engine::QUAD<float> face = Placement(m_pose.ebene + 1.0f).GetQuad();
    float largest = 0.0f;
    const auto measure = [&largest](const cml::vector2f& a, const cml::vector2f& b) {
        const cml::vector2f d = a - b;
        largest = std::max(largest, d[0] * d[0] + d[1] * d[1]);
    };
    measure(shadow.c0, face.c0);
    measure(shadow.c1, face.c1);
    measure(shadow.c2, face.c2);
    measure(shadow.c3, face.c3);
    const float depth = std::sqrt(largest);

    const std::uint32_t everyN = std::max<std::uint32_t>(1, m_options.GetSliceEveryNPixel().current);
    const auto maxSlices = static_cast<float>(m_options.GetMaxSlices().current);
    const auto minSlices = static_cast<float>(m_options.GetMinSlices().current);
    float count = depth / static_cast<float>(everyN);
    // Written as a negated test so that NaN also ends at the maximum. The minimum is applied
    // afterwards and wins when the two settings contradict: a depth of 10 with every 4 pixels
    // gives 2.5, and a maximum of 2 with a minimum of 3 gives 3.
    if (!(count <= maxSlices))
        count = maxSlices;
    count = std::max(count, minSlices);
    // Compared while still a float, since converting a value too large for the integer type is
    // undefined. Below the cap the fraction is dropped, so 2.5 becomes 2.
    if (count > static_cast<float>(kMaxSliceCount)) {
        WarnSliceCap(count);
        return kMaxSliceCount;
    }
    return static_cast<std::uint32_t>(count);
}

void TileFaces::Add(const std::weak_ptr<Engine::Texture2D>& texture, SteinFace::Kind kind, float v,
                    const cml::vector4f& normalColor, const cml::vector4f& alternativeColor)
{
    SteinFace& face = m_faces.emplace_back(m_prototype);
    face.placement = Placement(v);
    face.normalColor = normalColor;
    face.alternativeColor = alternativeColor;
    face.texture = texture;
    face.depth = v;
    face.kind = kind;
}

cml::vector4f SpreadAlpha(const cml::vector4f& color, std::uint32_t count)
{
    cml::vector4f spread = color;
    // Alpha 0.5 over 4 slices gives 0.125 each; an opaque colour stays opaque on every slice.
    if (spread[3] < 1.0f && count != 0)
        spread[3] /= static_cast<float>(count);
    return spread;
}

} // namespace Mahjongg
