/*
 * Keeps a lattice of control points over a quad, evaluates deformed positions on the CPU and
 * publishes the lattice as texels in a block of a texture atlas. A constructor settles the point
 * counts before it builds the table, because the table size and the cell sizes follow from them.
 * UpdateMatrixTexture works while the changed flag is set, fills the margin entries and clears the
 * flag after writing. Interpolate reads the real points and repeats the edges, whereas the texture
 * carries linearly continued margins. Grids hold the atlas weakly and lock it before use, while
 * the mover and drawing settings are one process-wide set of atomics.
 */
#include "engine/engine/rendering/FFD.h"

#include <algorithm>
#include <sstream>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/QUAD.h"
#include "engine/engine/foundation/ValueText.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/rendering/SharedTexture.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/resources/MyEngine.h"

namespace Engine {
namespace {

// The index of a neighbour for a scaled coordinate: truncated toward zero and clamped to
// 0 .. cells. Clamping first keeps values far outside (and NaN) away from the integer conversion.
int NeighbourIndex(float scaled, int cells)
{
    // Written as a negation so that NaN, which compares false with everything, also ends at index
    // 0.
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= static_cast<float>(cells))
        return cells;
    return static_cast<int>(scaled);
}

// Catmull-Rom through p1 and p2, the sum in single precision, the halving in double.
float CatmullRom(float p0, float p1, float p2, float p3, float t)
{
    // At t = 0 the sum is 2 * p1 and at t = 1 it is 2 * p2, so the halved curve passes through
    // both. For points 0, 0, 1, 1 at t = 0.5 it is 0.5 + 0.75 - 0.25 = 1, giving 0.5.
    const float sum = 2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t * t +
                      (3.0f * p1 - p0 - 3.0f * p2 + p3) * t * t * t;
    return static_cast<float>(0.5 * static_cast<double>(sum));
}

cml::vector2f CatmullRom(const cml::vector2f (&p)[4], float t)
{
    return {CatmullRom(p[0][0], p[1][0], p[2][0], p[3][0], t), CatmullRom(p[0][1], p[1][1], p[2][1], p[3][1], t)};
}

template <class Value>
void ReadInto(std::atomic<Value>& target, const std::wstring& text)
{
    // Text that does not begin with a number stores zero, so unlike ReadAttribute the earlier
    // setting is not kept. Characters after a leading number are ignored.
    std::wistringstream stream(text);
    Value value{};
    stream >> value;
    target.store(value);
}

// A missing key keeps the setting.
template <class Value>
void ReadAttribute(const XML::Node& node, std::atomic<Value>& setting, const wchar_t* key)
{
    Value value = setting.load();
    if (node.GetAttribute(value, key))
        setting.store(value);
}

} // namespace

// Atomics cannot be copied as a whole, so each value is loaded and stored by itself. A thread
// reading meanwhile may see some old and some new values.
FFD::GlobalParams& FFD::GlobalParams::operator=(const GlobalParams& other)
{
    timeStep.store(other.timeStep.load());
    maxAcceleration.store(other.maxAcceleration.load());
    maxVelocity.store(other.maxVelocity.load());
    damping.store(other.damping.load());
    useFFD.store(other.useFFD.load());
    return *this;
}

FFD::GlobalParams& FFD::GetGlobalParams()
{
    // Built with the default settings on the first call, whichever thread makes it; later calls
    // return the same object.
    static GlobalParams params;
    return params;
}

void FFD::ApplyParams(const StartOptions& options)
{
    GlobalParams& params = GetGlobalParams();
    for (const auto& [key, value] : options) {
        if (key == L"FFD_TIMESTEPS")
            ReadInto(params.timeStep, value);
        else if (key == L"FFD_MAX_ACC")
            ReadInto(params.maxAcceleration, value);
        else if (key == L"FFD_MAX_VEL")
            ReadInto(params.maxVelocity, value);
        else if (key == L"FFD_DAMPING")
            ReadInto(params.damping, value);
        else if (key == L"USE_FFD")
            params.useFFD.store(XML::IsSwitchOn(value));
    }
}

void FFD::LoadParams(const XML::Node& node)
{
    GlobalParams& params = GetGlobalParams();
    ReadAttribute(node, params.timeStep, L"TIMESTEPS");
    // The key is spelt so in every stored init file.
    ReadAttribute(node, params.maxAcceleration, L"MAX_ACCELAERATION");
    ReadAttribute(node, params.maxVelocity, L"MAX_VELOCITY");
    ReadAttribute(node, params.damping, L"DAMPING");
    ReadAttribute(node, params.useFFD, L"USE_FFD");
}

FFD::FFD()
    : FFD(3, 3, QUAD<float>())
{
}

FFD::FFD(int pointsX, int pointsY, const QUAD<float>& quad)
{
    SetCounts(pointsX, pointsY);
    Place(quad);
}

FFD::FFD(const XML::Node& node)
{
    QUAD<float> quad;
    if (const XML::Node* initQuad = node.GetChild(L"INIT_QUAD"))
        quad.Load(*initQuad, true);
    // The counts start from the member defaults of 3 x 3, which stand when the node has no
    // CONTROL_PTS.
    int pointsX = m_pointsX;
    int pointsY = m_pointsY;
    if (const XML::Attribute* points = node.FindAttribute(L"CONTROL_PTS")) {
        std::wistringstream stream(points->GetText());
        if (stream >> pointsX) {
            // The first number is copied before the second is tried: "5" gives 5 x 5 because
            // reading at the end of the text leaves pointsY alone, and "5 4" gives 5 x 4.
            pointsY = pointsX;
            stream >> pointsY;
        }
    }
    if (const XML::Attribute* mode = node.FindAttribute(L"INTERPOL_MODE"))
        m_mode = FFDInterpolMode::FromString(mode->GetText());
    SetCounts(pointsX, pointsY);
    Place(quad);
}

FFD::FFD(const FFD& other)
    : m_table(other.m_table)
    , m_pointsX(other.m_pointsX)
    , m_pointsY(other.m_pointsY)
    , m_cellWidth(other.m_cellWidth)
    , m_cellHeight(other.m_cellHeight)
    , m_mode(other.m_mode)
    , m_changed(true)
{
    // The block itself is not copied, since each grid releases its own in the destructor and two
    // owners would release the same one. When the source's atlas is gone, the copy starts without
    // a block.
    if (std::shared_ptr<SharedTexture> atlas = other.m_matrixTexture.lock())
        SetMatrixTexture(std::move(atlas));
}

FFD::~FFD()
{
    // A block whose atlas has already gone has nowhere to return to and is simply dropped.
    if (std::shared_ptr<SharedTexture> atlas = m_matrixTexture.lock(); atlas && m_block)
        atlas->Release(m_block);
}

// Must run before Place, which sizes the table from the stored counts. A request for 1 x 3 becomes
// 2 x 3 with a warning.
void FFD::SetCounts(int pointsX, int pointsY)
{
    // Fewer than two points leave no cell to divide by; the table size is bounded so one node
    // cannot claim the memory.
    constexpr int kMaxPoints = 1024;
    const int clampedX = std::clamp(pointsX, 2, kMaxPoints);
    const int clampedY = std::clamp(pointsY, 2, kMaxPoints);
    if ((clampedX != pointsX || clampedY != pointsY) && Log::IsReported(LogSeverity::WARN, LogLevel::L0))
        Log(LogSeverity::WARN, LogLevel::L0).Get(nullptr)
            << "Engine::FFD::FFD" << " Control points " << pointsX << " x " << pointsY << " out of range, using "
            << clampedX << " x " << clampedY;
    m_pointsX = clampedX;
    m_pointsY = clampedY;
}

void FFD::Place(const QUAD<float>& quad)
{
    // Each direction gets its points plus four entries, two margins on either side: 3 x 3 points
    // need a 7 x 7 table. Margin entries stay zero until Extrapolate fills them.
    m_table.assign(Index(m_pointsX + kMargin), std::vector<FFD_ControlPoint>(Index(m_pointsY + kMargin)));
    const float cellsX = static_cast<float>(GetCellsX());
    const float cellsY = static_cast<float>(GetCellsY());
    m_cellWidth = 1.0f / cellsX;
    m_cellHeight = 1.0f / cellsY;
    for (int i = 0; i < m_pointsX; ++i) {
        for (int j = 0; j < m_pointsY; ++j) {
            FFD_ControlPoint& point = GetControlPoint(i, j);
            // Dividing by the cells rather than the points puts the last point exactly at 1: three
            // points lie at 0, 0.5 and 1.
            point.relative = cml::vector2f(static_cast<float>(i) / cellsX, static_cast<float>(j) / cellsY);
            point.rest = quad.GetRelPoint(point.relative);
            point.current = point.rest;
        }
    }
    m_changed = true;
}

const FFD_ControlPoint& FFD::Neighbour(const cml::vector2f& point, int di, int dj) const
{
    const int cellsX = GetCellsX();
    const int cellsY = GetCellsY();
    // The offset is added before truncating and clamping, so border cells repeat edge points. With
    // three points and x = 0.25, offsets -1 to 2 give -0.5, 0.5, 1.5 and 2.5, hence columns 0, 0,
    // 1 and 2.
    return GetControlPoint(NeighbourIndex(static_cast<float>(cellsX) * point[0] + static_cast<float>(di), cellsX),
                           NeighbourIndex(static_cast<float>(cellsY) * point[1] + static_cast<float>(dj), cellsY));
}

cml::vector2f FFD::Interpolate(const cml::vector2f& point, const FFDInterpolMode::Enumeration& mode) const
{
    // An explicit mode overrides the grid's own. A grid whose own mode is DEFAULT ends up
    // bilinear.
    const bool catmull =
        mode == FFDInterpolMode::CATMULL || (mode == FFDInterpolMode::DEFAULT && m_mode == FFDInterpolMode::CATMULL);
    const FFD_ControlPoint& origin = Neighbour(point, 0, 0);
    // Position within the cell, from 0 to 1 for points of the unit square. With three points, x =
    // 0.75 falls in the cell starting at 0.5, so t = 0.25 / 0.5 = 0.5. At x = 1 the origin is the
    // last point and t is 0.
    const float t = (point[0] - origin.relative[0]) / m_cellWidth;
    const float s = (point[1] - origin.relative[1]) / m_cellHeight;
    if (!catmull) {
        const cml::vector2f& p00 = origin.current;
        const cml::vector2f& p10 = Neighbour(point, 1, 0).current;
        const cml::vector2f& p01 = Neighbour(point, 0, 1).current;
        const cml::vector2f& p11 = Neighbour(point, 1, 1).current;
        cml::vector2f result;
        for (int axis = 0; axis < 2; ++axis) {
            const float top = p00[axis] * (1.0f - t) + p10[axis] * t;
            const float bottom = p01[axis] * (1.0f - t) + p11[axis] * t;
            result[axis] = top * (1.0f - s) + bottom * s;
        }
        return result;
    }
    // The bicubic case reduces four rows of four points along x to one value each, then runs the
    // same curve through those four values along y.
    cml::vector2f rows[4];
    for (int dj = -1; dj <= 2; ++dj) {
        const cml::vector2f row[4] = {Neighbour(point, -1, dj).current, Neighbour(point, 0, dj).current,
                                      Neighbour(point, 1, dj).current, Neighbour(point, 2, dj).current};
        rows[dj + 1] = CatmullRom(row, t);
    }
    return CatmullRom(rows, s);
}

void FFD::Extrapolate()
{
    // Table index of the last real row. Real entries begin at index 2, and the minimum of two
    // points guarantees that both differences below are taken between real points.
    const std::size_t lastY = Index(m_pointsY - 1);
    for (int i = 0; i < m_pointsX; ++i) {
        std::vector<FFD_ControlPoint>& column = m_table[Index(i)];
        // Steps outward by the distance between the two outermost points: positions 10 and 14 at
        // indices 2 and 3 put 6 at index 1 and 2 at index 0.
        const cml::vector2f before = column[3].current - column[2].current;
        column[1].current = column[2].current - before;
        column[0].current = column[1].current - before;
        const cml::vector2f after = column[lastY - 1].current - column[lastY].current;
        column[lastY + 1].current = column[lastY].current - after;
        column[lastY + 2].current = column[lastY + 1].current - after;
    }
    const std::size_t lastX = Index(m_pointsX - 1);
    // Runs over the margin rows too, which the first pass has just filled for the real columns.
    // This gives the corner entries their values, so the two passes must keep this order.
    for (std::size_t k = 0; k < m_table[0].size(); ++k) {
        const cml::vector2f before = m_table[3][k].current - m_table[2][k].current;
        m_table[1][k].current = m_table[2][k].current - before;
        m_table[0][k].current = m_table[1][k].current - before;
        const cml::vector2f after = m_table[lastX - 1][k].current - m_table[lastX][k].current;
        m_table[lastX + 1][k].current = m_table[lastX][k].current - after;
        m_table[lastX + 2][k].current = m_table[lastX + 1][k].current - after;
    }
}

void FFD::SetMatrixTexture(std::shared_ptr<SharedTexture> atlas)
{
    // The comparison needs the live atlas, so an attached atlas that has expired counts as none.
    const std::shared_ptr<SharedTexture> previous = m_matrixTexture.lock();
    if (previous == atlas)
        return;
    // The earlier block goes back to its atlas: left there, it would hold its room until the
    // atlas goes, which for the shared one is the end of the process.
    if (previous && m_block)
        previous->Release(m_block);
    m_block.reset();
    m_matrixTexture = atlas;
    // The width covers one point before the lattice and two after it. The height has the same
    // three extra rows plus a first row for the cell data.
    if (atlas)
        m_block = atlas->Allocate(static_cast<std::uint32_t>(std::max(m_pointsX + 3, 2)),
                                  static_cast<std::uint32_t>(m_pointsY + 4));
}

void FFD::UpdateMatrixTexture()
{
    // The early returns here and below leave the changed flag as it was, so a later call can still
    // publish the lattice.
    if (!m_changed || !m_block)
        return;
    const std::shared_ptr<Texture2D> texture = m_block->texture.lock();
    if (!texture)
        return;
    const RECTANGLE<std::uint32_t>& block = m_block->rect;
    const Texture2D::Rect rect(static_cast<std::int32_t>(block.L), static_cast<std::int32_t>(block.T),
                               static_cast<std::int32_t>(block.R), static_cast<std::int32_t>(block.B));
    if (!texture->Lock(rect, LockFlags::DISCARD, 0))
        return;

    const float cellsX = static_cast<float>(GetCellsX());
    const float cellsY = static_cast<float>(GetCellsY());
    // Row 0 carries the cell counts in texel 0 and their reciprocals in texel 1. For 3 x 3 points
    // these are 2 and 0.5, and the lattice starts one row lower.
    texture->SetPixel(Texture2D::Color(cellsX, cellsY, cellsX, cellsY), 0, 0);
    texture->SetPixel(Texture2D::Color(m_cellWidth, m_cellHeight, m_cellWidth, m_cellHeight), 1, 0);
    // Has to come before the copy, which reads margin entries; moving a control point does not
    // refresh them. Of the two leading margin entries the nearer one is written, of the trailing
    // ones both, so 3 points give indices -1 to 4.
    Extrapolate();
    // Texel (c, k + 1) holds table entry [c + 1][k + 1]: control point (c - 1, k - 1).
    for (int k = 0; k <= m_pointsY + 2; ++k) {
        const std::size_t row = static_cast<std::size_t>(k + 1);
        for (int c = 0; c <= m_pointsX + 2; ++c) {
            const cml::vector2f& position = m_table[static_cast<std::size_t>(c + 1)][row].current;
            texture->SetPixel(Texture2D::Color(position[0], position[1], 0.0f, 1.0f), static_cast<std::uint32_t>(c),
                              static_cast<std::uint32_t>(k + 1));
        }
    }
    m_changed = false;
    texture->Unlock(0);
}

std::shared_ptr<SharedTexture>& FFD::GetSharedMatrixTexture()
{
    // Returned by reference so that the create functions can fill the empty pointer in place.
    static std::shared_ptr<SharedTexture> shared;
    return shared;
}

bool FFD::CanUseMatrixTexture()
{
    const std::shared_ptr<SharedTexture>& shared = GetSharedMatrixTexture();
    // An atlas can exist while its texture does not, so both are checked.
    return GetGlobalParams().useFFD.load() && shared && !shared->GetTexture().expired();
}

bool FFD::ChooseMatrixFormat(TextureFormat::Enumeration& format)
{
    IRenderer* renderer = nullptr;
    // A failing engine or renderer lookup is treated like a renderer that supports neither format:
    // the pointer stays null and the loop falls through to the error log.
    try {
        renderer = MyEngine::Instance().GetRenderer();
    } catch (const error&) {
        // No renderer reads any format.
    }
    // Tried in order of preference. The caller's format is written on success and otherwise left
    // untouched.
    for (TextureFormat::Enumeration candidate : {TextureFormat::RG16_F, TextureFormat::ARGB32_D}) {
        if (renderer != nullptr && renderer->SupportsVertexTextureFormat(candidate)) {
            format = candidate;
            return true;
        }
    }
    if (Log::IsReported(LogSeverity::ERR, LogLevel::L0))
        Log(LogSeverity::ERR, LogLevel::L0).Get(nullptr)
            << "Engine::FFD::CreateSharedMatrixTexture" << " Cannot find FFD Matrixtextureformat!";
    return false;
}

bool FFD::CreateSharedMatrixTexture(int width, int height)
{
    // The engine is asked first: made before the shared atlas, it also outlives it at exit.
    TextureFormat::Enumeration format = TextureFormat::RG16_F;
    const bool chosen = ChooseMatrixFormat(format);
    std::shared_ptr<SharedTexture>& shared = GetSharedMatrixTexture();
    // Without a usable format an atlas made earlier stays as it is and still counts as success.
    if (!chosen)
        return shared != nullptr;
    if (!shared) {
        shared = std::make_shared<SharedTexture>(16, 16, format, 0, true, cml::vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    } else if (shared->format != format) {
        // The format is set before the rebuild so that the atlas is rebuilt with the new one.
        shared->format = format;
        shared->Rebuild(0);
    }
    for (int size : {32, 64, 128, 256})
        shared->AddSize(size, size);
    shared->AddSize(width, height);
    return true;
}

bool FFD::CreateSharedMatrixTexture(const XML::Node& node)
{
    // The engine is asked first: made before the shared atlas, it also outlives it at exit.
    TextureFormat::Enumeration format = TextureFormat::RG16_F;
    const bool chosen = ChooseMatrixFormat(format);
    std::shared_ptr<SharedTexture>& shared = GetSharedMatrixTexture();
    if (!chosen)
        return shared != nullptr;
    if (!shared)
        shared = std::make_shared<SharedTexture>(node);
    else
        shared->Load(node);
    // The format the renderer can read takes precedence over whatever the atlas has after reading
    // the node.
    if (shared->format != format) {
        shared->format = format;
        shared->Rebuild(0);
    }
    return true;
}

} // namespace Engine
