#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/EnumNames.h"
#include "engine/engine/rendering/TextureFormat.h"
#include "engine/engine/resources/StartOptions.h"

namespace Engine {
namespace XML {
class Node;
}
template <typename T>
class QUAD;
class SharedTexture;
struct SharedTexturePart;

struct FFDInterpolMode : EnumNames<FFDInterpolMode> {
    ENGINE_ENUM_MEMBERS(DEFAULT = 0, LINEAR = 1, CATMULL = 2);
};

// One lattice entry.
struct FFD_ControlPoint {
    // Where the point sits when the net is at rest; movers anchor springs here.
    cml::vector2f rest{0.0f, 0.0f};
    // The deformed position.
    cml::vector2f current{0.0f, 0.0f};
    // Place in the unit square of the undeformed lattice.
    cml::vector2f relative{0.0f, 0.0f};
};

// Free-form deformation: a lattice of control points placed on a quad, and the process-wide
// settings of the spring movers and of drawing through
// the deformation matrix texture. Set during start-up and by the console on whatever thread runs
// it, read by the loops: each value is an atomic of its own.
class FFD {
public:
    struct GlobalParams {
        // Fixed integration step of the spring movers, seconds.
        std::atomic<double> timeStep{1.0 / 60.0};
        std::atomic<float> maxAcceleration{100000.0f};
        std::atomic<float> maxVelocity{10000.0f};
        std::atomic<float> damping{5.0f};
        // Whether drawing through the matrix texture is allowed ("USE_FFD").
        std::atomic<bool> useFFD{true};

        GlobalParams() = default;
        // Value by value.
        GlobalParams(const GlobalParams& other) { *this = other; }
        GlobalParams& operator=(const GlobalParams& other);
    };

    static GlobalParams& GetGlobalParams();

    // A 3 x 3 lattice on the all-zero quad.
    FFD();
    // "INIT_QUAD" (first child), "CONTROL_PTS" (x and y, a missing y repeats x) and
    // "INTERPOL_MODE".
    explicit FFD(const XML::Node& node);
    FFD(int pointsX, int pointsY, const QUAD<float>& quad);
    // Copies the lattice and the mode, marks the copy changed and gives it a block of its own in
    // the source's matrix texture (when the source has one).
    FFD(const FFD& other);
    FFD& operator=(const FFD&) = delete;
    // Hands the block back to its atlas.
    ~FFD();

    int GetControlPointsX() const { return m_pointsX; }
    int GetControlPointsY() const { return m_pointsY; }
    int GetCellsX() const { return m_pointsX - 1; }
    int GetCellsY() const { return m_pointsY - 1; }
    // In relative units of the unit square.
    float GetCellWidth() const { return m_cellWidth; }
    float GetCellHeight() const { return m_cellHeight; }
    FFDInterpolMode::Enumeration GetInterpolMode() const { return m_mode; }
    // Control point (i, j), 0 <= i < points x, 0 <= j < points y. The table is built once by
    // the constructor, so references into it stay valid for the grid's lifetime.
    FFD_ControlPoint& GetControlPoint(int i, int j) { return m_table[Index(i)][Index(j)]; }
    const FFD_ControlPoint& GetControlPoint(int i, int j) const { return m_table[Index(i)][Index(j)]; }

    // Set whenever a point moved; cleared once the lattice was published.
    bool IsChanged() const { return m_changed; }
    void SetChanged(bool changed) { m_changed = changed; }

    // Maps a point of the unit square through the current positions. DEFAULT takes the grid's
    // own mode; CATMULL is bicubic Catmull-Rom, anything else bilinear. Neighbours beyond the
    // border repeat the edge points, so the corners map onto the corner points.
    cml::vector2f Interpolate(const cml::vector2f& point, const FFDInterpolMode::Enumeration& mode) const;

    // Attaches the grid to the atlas and takes a block of max(points x + 3, 2) x (points y + 4)
    // texels there; a block in another atlas is handed back. The atlas already attached keeps
    // the old block.
    void SetMatrixTexture(std::shared_ptr<SharedTexture> atlas);
    // Writes the lattice into the block when it changed, under one discarding lock. A grid
    // without a block, or whose lock fails, stays changed for the next attempt.
    void UpdateMatrixTexture();
    std::shared_ptr<SharedTexture> GetMatrixTexture() const { return m_matrixTexture.lock(); }
    // Empty while the grid has no block.
    const std::shared_ptr<SharedTexturePart>& GetMatrixBlock() const { return m_block; }

    // The matrix texture all grids share; empty until created, kept to the end of the process.
    static std::shared_ptr<SharedTexture>& GetSharedMatrixTexture();
    // FFD drawing is switched on and the shared matrix texture has a texture.
    static bool CanUseMatrixTexture();
    // Creates or reconfigures the shared matrix texture in the engine renderer's texture
    // manager: the format is RG16_F when vertex programs read it, else ARGB32_D; the atlas
    // starts at 16 x 16 and may grow through 32, 64, 128, 256 and the given size. False when
    // neither format serves and no shared matrix texture exists.
    static bool CreateSharedMatrixTexture(int width, int height);
    // The atlas keys of the node (an existing atlas loads them); no sizes are added.
    static bool CreateSharedMatrixTexture(const XML::Node& node);

    // "FFD_TIMESTEPS", "FFD_MAX_ACC", "FFD_MAX_VEL", "FFD_DAMPING" and "USE_FFD" (on unless the
    // value is exactly "0"); other keys are ignored.
    static void ApplyParams(const StartOptions& options);
    // The init file's "FFD_PARAMS" node; a missing key keeps its setting.
    static void LoadParams(const XML::Node& node);

private:
    // Two entries of margin on every side hold extrapolated border points.
    static constexpr int kMargin = 2;
    static std::size_t Index(int index) { return static_cast<std::size_t>(index + kMargin); }

    void SetCounts(int pointsX, int pointsY);
    void Place(const QUAD<float>& quad);
    // Control point (trunc(cells x * u + di), trunc(cells y * v + dj)), each index clamped to
    // the real points.
    const FFD_ControlPoint& Neighbour(const cml::vector2f& point, int di, int dj) const;
    // Continues the border rows and columns linearly into the margins.
    void Extrapolate();
    // RG16_F when the engine renderer's vertex programs read it, else ARGB32_D; false (logged)
    // when neither serves.
    static bool ChooseMatrixFormat(TextureFormat::Enumeration& format);

    std::vector<std::vector<FFD_ControlPoint>> m_table;
    int m_pointsX = 3;
    int m_pointsY = 3;
    float m_cellWidth = 0.5f;
    float m_cellHeight = 0.5f;
    FFDInterpolMode::Enumeration m_mode = FFDInterpolMode::CATMULL;
    bool m_changed = true;
    // The atlas may go before the grid.
    std::weak_ptr<SharedTexture> m_matrixTexture;
    std::shared_ptr<SharedTexturePart> m_block;
};

} // namespace Engine
