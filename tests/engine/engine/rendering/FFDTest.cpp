/*
 * Checks a lattice of control points that warps a plane: how its settings and its layout are read
 * from nodes, how Interpolate carries unit coordinates through the points, and what a copy takes
 * over. Grids come from XML text passed through ParseNode or from a square given by the test
 * support header. Interpolation results are compared with values worked out by hand, so regular
 * grids and a bent one are both used. The tuning parameters are one shared object, and the test
 * that changes them holds a guard that puts them back.
 */
#include "engine/engine/rendering/FFD.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/QUAD.h"
#include "engine/engine/foundation/RECTANGLE.h"
#include "engine/engine/foundation/StringUtils.h"
#include "FFDMoverTestSupport.h"
#include "TextureTestSupport.h"
#include "support/LogLines.h"
#include "support/ReportingLevels.h"

namespace {

using Engine::FFD;
using Engine::FFDInterpolMode;
using Vec = cml::vector2f;

// Restores the process-wide settings a test changes.
class FFDSettingsGuard {
public:
    // Copies the whole parameter set at once, so the guard has to be constructed before the first
    // ApplyParams or LoadParams of a test.
    FFDSettingsGuard()
        : m_saved(FFD::GetGlobalParams())
    {
    }
    // GetGlobalParams returns a reference to the live object, so this assignment restores it. As a
    // destructor it also runs when a failed ASSERT leaves the test early.
    ~FFDSettingsGuard() { FFD::GetGlobalParams() = m_saved; }
    // A copied guard would write its saved values back at a second moment and could undo changes
    // made in between.
    FFDSettingsGuard(const FFDSettingsGuard&) = delete;
    FFDSettingsGuard& operator=(const FFDSettingsGuard&) = delete;

private:
    // Held by value: a reference would follow the changes the test makes and leave nothing to
    // restore.
    FFD::GlobalParams m_saved;
};

// Compares with the few-ULP tolerance of EXPECT_FLOAT_EQ. A failure is reported at these lines and
// not at the caller, hence the SCOPED_TRACE in the loops that call it.
void ExpectPoint(const Vec& actual, float x, float y)
{
    EXPECT_FLOAT_EQ(actual[0], x);
    EXPECT_FLOAT_EQ(actual[1], y);
}

// A 3 x 3 lattice on the 100 px square whose points were moved off the regular places.
FFD Bent()
{
    FFD grid(3, 3, FFDTest::Square(0.0f, 0.0f, 100.0f));
    // Indexed as [column][row][axis], like GetControlPoint. Point (1, 1) moves from (50, 50) by
    // (-9, 6) to (41, 56). No two shifts are equal, so swapped indices show up in the results.
    const float shifts[3][3][2] = {
        {{-7, 3}, {2, -11}, {5, 8}}, {{13, -4}, {-9, 6}, {1, 17}}, {{-3, -12}, {21, 4}, {6, -5}}};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            grid.GetControlPoint(i, j).current += Vec(shifts[i][j][0], shifts[i][j][1]);
    }
    return grid;
}

TEST(FFDSettings, StartKeysAndInitNode)
{
    FFDSettingsGuard guard;
    // MAX_VELOCITY without the FFD_ prefix must be ignored: if it were read, maxVelocity could end
    // up as 1 and not 75.5. USE_FFD is the key that carries no such prefix.
    FFD::ApplyParams({{L"FFD_TIMESTEPS", L"0.01"},
                      {L"FFD_MAX_ACC", L"250"},
                      {L"FFD_MAX_VEL", L"75.5"},
                      {L"FFD_DAMPING", L"3"},
                      {L"MAX_VELOCITY", L"1"},
                      {L"USE_FFD", L"false"}});
    // A reference to the live object, so the checks after the later ApplyParams and LoadParams
    // calls see the new values without fetching it again.
    const FFD::GlobalParams& params = FFD::GetGlobalParams();
    EXPECT_DOUBLE_EQ(params.timeStep, 0.01);
    EXPECT_FLOAT_EQ(params.maxAcceleration, 250.0f);
    EXPECT_FLOAT_EQ(params.maxVelocity, 75.5f);
    EXPECT_FLOAT_EQ(params.damping, 3.0f);
    // Only "0" switches drawing through the matrix texture off.
    EXPECT_TRUE(params.useFFD);
    FFD::ApplyParams({{L"USE_FFD", L"0"}});
    EXPECT_FALSE(params.useFFD);

    // The init file spells the acceleration key so; the usual spelling is not read.
    FFD::LoadParams(TextureTest::ParseNode(
        L"<FFD_PARAMS TIMESTEPS=\"0.005\" MAX_ACCELAERATION=\"900\" MAX_ACCELERATION=\"1\" USE_FFD=\"1\"/>"));
    EXPECT_DOUBLE_EQ(params.timeStep, 0.005);
    EXPECT_FLOAT_EQ(params.maxAcceleration, 900.0f);
    // The flag was switched off just above, so true here proves that the node's "1" was read.
    EXPECT_TRUE(params.useFFD);
    // Missing keys keep what was set before.
    EXPECT_FLOAT_EQ(params.maxVelocity, 75.5f);
    EXPECT_FLOAT_EQ(params.damping, 3.0f);
}

TEST(FFDGrid, ReadsCountsQuadAndModeFromItsNode)
{
    // One number sets both axes, two set columns and rows, and a missing CONTROL_PTS gives 3 x 3.
    // The mode is accepted by name or by number, and CATMULL applies when it is absent.
    struct Case {
        const wchar_t* node;
        int pointsX;
        int pointsY;
        FFDInterpolMode::Enumeration mode;
    } cases[] = {
        {L"<FFD CONTROL_PTS=\"5\"/>", 5, 5, FFDInterpolMode::CATMULL},
        {L"<FFD CONTROL_PTS=\"4 6\" INTERPOL_MODE=\"LINEAR\"/>", 4, 6, FFDInterpolMode::LINEAR},
        {L"<FFD INTERPOL_MODE=\"1\"/>", 3, 3, FFDInterpolMode::LINEAR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.node));
        const FFD grid(TextureTest::ParseNode(c.node));
        EXPECT_EQ(grid.GetControlPointsX(), c.pointsX);
        EXPECT_EQ(grid.GetControlPointsY(), c.pointsY);
        EXPECT_EQ(grid.GetCellsX(), c.pointsX - 1);
        // Cell sizes are in unit coordinates: five points leave four cells of 0.25 each.
        EXPECT_FLOAT_EQ(grid.GetCellWidth(), 1.0f / static_cast<float>(c.pointsX - 1));
        EXPECT_FLOAT_EQ(grid.GetCellHeight(), 1.0f / static_cast<float>(c.pointsY - 1));
        EXPECT_EQ(grid.GetInterpolMode(), c.mode);
        EXPECT_TRUE(grid.IsChanged());
        // Without "INIT_QUAD" every point sits at the origin.
        const Engine::FFD_ControlPoint& last = grid.GetControlPoint(c.pointsX - 1, c.pointsY - 1);
        ExpectPoint(last.current, 0.0f, 0.0f);
        // The relative place depends on the index alone, so the last point is at (1, 1) even
        // without a quad.
        ExpectPoint(last.relative, 1.0f, 1.0f);
    }

    // "4 6": four columns of six points, placed bilinearly over the quad's corners.
    const FFD placed(TextureTest::ParseNode(
        L"<FFD CONTROL_PTS=\"4 6\"><INIT_QUAD V0=\"10 20\" V1=\"40 20\" V2=\"40 70\" V3=\"10 70\"/></FFD>"));
    const Engine::FFD_ControlPoint& point = placed.GetControlPoint(2, 3);
    // Column 2 of three cells and row 3 of five give (2/3, 0.6). On the quad that is 10 + 30 * 2/3
    // = 30 and 20 + 50 * 0.6 = 50.
    ExpectPoint(point.relative, 2.0f / 3.0f, 0.6f);
    ExpectPoint(point.rest, 30.0f, 50.0f);
    ExpectPoint(point.current, 30.0f, 50.0f);
}

TEST(FFDGrid, CountsOutOfRangeAreClampedAndLogged)
{
    TestSupport::AllLogLevels levels;
    // Each axis is limited on its own to 2 .. 1024 points: "0 4" raises the first count and leaves
    // the second alone.
    struct Case {
        const wchar_t* points;
        int pointsX;
        int pointsY;
    } cases[] = {{L"1", 2, 2}, {L"0 4", 2, 4}, {L"5 -3", 5, 2}, {L"3 100000000", 3, 1024}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.points));
        // Has to exist before the grid, whose constructor writes the message. A new capture for
        // each case keeps the count below at one.
        Engine::LogCapture capture;
        const FFD grid(TextureTest::ParseNode(L"<FFD CONTROL_PTS=\"" + std::wstring(c.points) +
                                              L"\"><INIT_QUAD V0=\"0 0\" V1=\"8 0\" V2=\"8 8\" V3=\"0 8\"/></FFD>"));
        EXPECT_EQ(grid.GetControlPointsX(), c.pointsX);
        EXPECT_EQ(grid.GetControlPointsY(), c.pointsY);
        // At least a whole cell per axis: the lattice still spans the quad.
        const Vec centre = grid.Interpolate(Vec(0.5f, 0.5f), FFDInterpolMode::LINEAR);
        EXPECT_NEAR(centre[0], 4.0f, 1e-4f);
        EXPECT_NEAR(centre[1], 4.0f, 1e-4f);
        std::vector<std::wstring> messages;
        // Other code may log while the grid is built, so only messages with the class prefix are
        // counted.
        for (const std::wstring& message : TestSupport::LogMessages(capture)) {
            if (message.starts_with(L"Engine::FFD::"))
                messages.push_back(message);
        }
        // One message covers both axes, even for "1" where both are raised. ASSERT stops here on
        // an empty list, because the next check reads element 0.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(L"using " + std::to_wstring(c.pointsX) + L" x " + std::to_wstring(c.pointsY)),
                  std::wstring::npos)
            << Engine::ToNarrowString(messages[0]);
    }
}

TEST(FFDInterpolate, CornersMapOntoTheCornerPointsInBothSchemes)
{
    const FFD grid = Bent();
    // Unit corners; times 2 they become lattice indices, since the last index of a 3 x 3 grid is
    // 2.
    const int corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (FFDInterpolMode::Enumeration mode : {FFDInterpolMode::LINEAR, FFDInterpolMode::CATMULL}) {
        for (const auto& corner : corners) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " corner " << corner[0] << "," << corner[1]);
            const Vec& expected = grid.GetControlPoint(corner[0] * 2, corner[1] * 2).current;
            ExpectPoint(grid.Interpolate(Vec(float(corner[0]), float(corner[1])), mode), expected[0], expected[1]);
        }
    }
    // Every control point is hit exactly, the inner one too.
    const Vec& centre = grid.GetControlPoint(1, 1).current;
    // 0.5 times two cells is exactly 1, so the fraction within the cell is zero and the neighbours
    // get no weight, however far they were moved.
    ExpectPoint(grid.Interpolate(Vec(0.5f, 0.5f), FFDInterpolMode::CATMULL), centre[0], centre[1]);
}

TEST(FFDInterpolate, SchemesBetweenThePoints)
{
    // Points at 0, 50 and 100 on each axis; the second grid is 5 x 5 over 0 .. 400.
    FFD small(3, 3, FFDTest::Square(0.0f, 0.0f, 100.0f));
    // With three points each cell touches the border. Five points give inner cells that have real
    // neighbours on both sides: 0.375 * 4 = 1.5 lies halfway between 100 and 200.
    const FFD large(5, 5, FFDTest::Square(0.0f, 0.0f, 400.0f));
    struct Case {
        const char* name;
        // Held by reference, so both grids must outlive the array.
        const FFD& grid;
        Vec point;
        FFDInterpolMode::Enumeration mode;
        float x;
        float y;
    } cases[] = {
        {"bilinear inside", small, {0.25f, 0.8f}, FFDInterpolMode::LINEAR, 25.0f, 80.0f},
        // Left of and above the square both neighbours clamp to the border: x and y stay there.
        {"bilinear before the border", small, {-0.5f, -2.0f}, FFDInterpolMode::LINEAR, 0.0f, 0.0f},
        {"bilinear beyond the border", small, {1.5f, 0.5f}, FFDInterpolMode::LINEAR, 100.0f, 50.0f},
        // The border cell repeats the edge point: 0.5 * (25 + 25 - 6.25).
        {"Catmull-Rom in a border cell", small, {0.25f, 0.5f}, FFDInterpolMode::CATMULL, 21.875f, 50.0f},
        // An inner cell of a regular lattice reproduces the straight line.
        {"Catmull-Rom in an inner cell", large, {0.375f, 0.625f}, FFDInterpolMode::CATMULL, 150.0f, 250.0f},
        {"the grid's own mode", small, {0.25f, 0.5f}, FFDInterpolMode::DEFAULT, 21.875f, 50.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectPoint(c.grid.Interpolate(c.point, c.mode), c.x, c.y);
    }

    const FFD linear(TextureTest::ParseNode(
        L"<FFD INTERPOL_MODE=\"LINEAR\"><INIT_QUAD V0=\"0 0\" V1=\"100 0\" V2=\"100 100\" V3=\"0 100\"/></FFD>"));
    // The same place gave 21.875 on the Catmull-Rom grid, so DEFAULT follows the mode stored in
    // each grid.
    ExpectPoint(linear.Interpolate(Vec(0.25f, 0.5f), FFDInterpolMode::DEFAULT), 25.0f, 50.0f);
}

TEST(FFDGrid, CopyTakesTheLatticeAndIsChanged)
{
    FFD source = Bent();
    // Cleared first, so that the copy's set flag cannot simply have been taken over from the
    // source.
    source.SetChanged(false);
    const FFD copy(source);
    EXPECT_TRUE(copy.IsChanged());
    EXPECT_FALSE(copy.GetMatrixBlock());
    EXPECT_FALSE(copy.GetMatrixTexture());
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const Vec& expected = source.GetControlPoint(i, j).current;
            ExpectPoint(copy.GetControlPoint(i, j).current, expected[0], expected[1]);
        }
    }
    // The copy's table is its own.
    source.GetControlPoint(1, 1).current = Vec(-1.0f, -1.0f);
    EXPECT_NE(copy.GetControlPoint(1, 1).current[0], -1.0f);
}

} // namespace
