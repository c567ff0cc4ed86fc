/*
 * Checks mesh animation from the bottom up: how an instance's time advances, how a track turns a
 * time into a matrix, how bones move weighted vertices, and how the result becomes triangles
 * fitted to a rectangle. An instance's Update yields a time and a carry, the count of whole
 * passes, and a track's Evaluate takes both. Compute then chains the bone matrices and stores
 * drawn positions in the vertices, from which GetTriangles builds its output. The last tests emit
 * the engine's update signal to see when a mesh follows it. Expected values are worked out by hand
 * from small round numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/animation/AnimPartBaseClass.h"
#include "engine/engine/animation/AnimatedBone.h"
#include "engine/engine/animation/AnimatedMesh.h"
#include "engine/engine/animation/Animation.h"
#include "engine/engine/animation/AnimationInstance.h"
#include "engine/engine/animation/PlayType.h"
#include "engine/engine/foundation/MyMath.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/foundation/Timer.h"
#include "engine/engine/rendering/SpriteDrawParams.h"
#include "engine/engine/rendering/SpriteDrawType.h"
#include "engine/engine/rendering/SpriteTriangle.h"
#include "AnimationTestSupport.h"

namespace {

using namespace Engine::AnimatedMesh2D;
using AnimationTest::ParseNode;
using Engine::PlayType;

// Applying a matrix to a point makes the expected values readable as positions instead of matrix
// elements.
cml::vector2f Map(const cml::matrix33f& m, float x, float y)
{
    return Engine::MyMath::TransformPoint(m, cml::vector2f(x, y));
}

// The tolerance absorbs float rounding from rotations and matrix products.
void ExpectNear(const cml::vector2f& actual, float x, float y)
{
    EXPECT_NEAR(actual[0], x, 1e-4f) << "x";
    EXPECT_NEAR(actual[1], y, 1e-4f) << "y";
}

void ExpectMatrixNear(const cml::matrix33f& actual, const cml::matrix33f& expected)
{
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(actual(r, c), expected(r, c), 1e-4f) << r << "," << c;
    }
}

// Records the instance signals in the order they come.
class SignalLog : public SigSlot::has_slots {
public:
    explicit SignalLog(AnimationInstance& instance)
    {
        instance.LoopSignal.connect(this, &SignalLog::onLoop);
        instance.StopSignal.connect(this, &SignalLog::onStop);
        instance.PlayStateSignal.connect(this, &SignalLog::onPlayState);
    }
    // Disconnecting here keeps the instance from calling a dead log. The tests declare the log
    // after the instance, so it goes first.
    ~SignalLog() override { disconnect_all(); }
    int onLoop(AnimationInstance&)
    {
        events.push_back(L"loop");
        return 0;
    }
    int onStop(AnimationInstance&)
    {
        events.push_back(L"stop");
        return 0;
    }
    // Both directions of the play state arrive through this one signal; the text stored tells them
    // apart.
    int onPlayState(AnimationInstance&, const bool& playing)
    {
        events.push_back(playing ? L"play" : L"paused");
        return 0;
    }
    std::vector<std::wstring> events;
};

// Has a length but no tracks, so Update's handling of time is tested without any keys.
std::shared_ptr<Animation> AnimationOfLength(float length)
{
    auto animation = std::make_shared<Animation>();
    animation->length = length;
    return animation;
}

TEST(MeshInstance, UpdateLoopsEndsAndFolds)
{
    struct Case {
        const char* what;
        std::uint32_t playType;
        float length, speed, time, dt;
        float expectedTime;
        std::int32_t expectedCarry;
        bool expectedPlaying;
        std::vector<std::wstring> events;
    };
    // The first row goes from 1.5 to 2.5 in a length of 2, leaving 0.5 and one pass carried.
    // Backwards, 0.5 - 1 falls below 0 and is held there. Forward-backward has 4 seconds to run,
    // so 3.5 is still inside. When playback ends, the order is loop, stop, then the play state.
    const Case cases[] = {
        {"loop wraps with carry", PlayType::LOOP, 2.0f, 1.0f, 1.5f, 1.0f, 0.5f, 1, true, {L"loop"}},
        {"end stops", PlayType::ONCE, 2.0f, 1.0f, 1.5f, 1.0f, 2.0f, 0, false, {L"loop", L"stop", L"paused"}},
        {"backwards end stops at 0", PlayType::ONCE, 2.0f, -1.0f, 0.5f, 1.0f, 0.0f, 0, false,
         {L"loop", L"stop", L"paused"}},
        {"forward-backward runs twice the length", PlayType::FORWARD_BACKWARD, 2.0f, 1.0f, 2.5f, 1.0f, 3.5f, 0, true, {}},
        {"inside the length nothing is raised", PlayType::LOOP, 2.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0, true, {}},
        // No length to divide by: the time stays 0 and the carry as it was, the pass counts.
        {"loop of length 0", PlayType::LOOP, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0, true, {L"loop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnimationInstance instance;
        instance.animation = AnimationOfLength(c.length);
        instance.playType = c.playType;
        instance.speed = c.speed;
        instance.time = c.time;
        // The ONCE rows start with a carry of 3 and expect 0, which shows that reaching the end
        // clears it.
        instance.carry = c.playType == PlayType::ONCE ? 3 : 0;
        // Setting the field raises no signal, so the log holds just what Update itself emits.
        instance.playing = true;
        SignalLog log(instance);
        instance.Update(c.dt);
        EXPECT_NEAR(instance.time, c.expectedTime, 1e-5f);
        EXPECT_EQ(instance.carry, c.expectedCarry);
        EXPECT_EQ(instance.playing, c.expectedPlaying);
        EXPECT_EQ(instance.stopped, !c.expectedPlaying);
        // Every row that raises anything starts with a loop event, so a non-empty list also means
        // that one pass was counted.
        EXPECT_EQ(instance.loopPassed, !c.events.empty());
        EXPECT_EQ(instance.loopCounter, c.events.empty() ? 0 : 1);
        EXPECT_EQ(log.events, c.events);
        // Only a playing instance moves; the flags of a step last until the next.
        instance.Update(0.0f);
        EXPECT_FALSE(instance.loopPassed);
        EXPECT_FALSE(instance.stopped);
    }
}

TEST(MeshInstance, ForwardBackwardEvaluatesTheSecondHalfBackwards)
{
    AnimationInstance instance;
    instance.animation = AnimationOfLength(2.0f);
    instance.playType = PlayType::FORWARD_BACKWARD;
    instance.playing = true;
    instance.carry = 5;
    // Three seconds into a length of 2 is one second into the way back, so the tracks are
    // evaluated at 4 - 3 = 1. The carry of 5 set above does not reach the evaluation.
    instance.Update(3.0f);
    EXPECT_TRUE(instance.playing);
    EvaluationTime at = instance.GetEvaluationTime();
    EXPECT_FLOAT_EQ(at.time, 1.0f);
    EXPECT_EQ(at.carry, 0);
    // 3 + 1.5 passes the double length, so the time is held at 4 and the instance stops.
    instance.Update(1.5f);
    EXPECT_FALSE(instance.playing);
    EXPECT_FLOAT_EQ(instance.time, 4.0f);

    // On the way forward, time and carry go to the evaluation unchanged.
    instance.time = 0.5f;
    instance.carry = 2;
    at = instance.GetEvaluationTime();
    EXPECT_FLOAT_EQ(at.time, 0.5f);
    EXPECT_EQ(at.carry, 2);
}

// Wraps the keys in the element that Load expects and names no bone, since Evaluate is given its
// pivot by the caller.
AnimatedBone Track(const wchar_t* keys)
{
    AnimatedBone track;
    track.Load(ParseNode(std::wstring(L"<ANIMATED_BONE>") + keys + L"</ANIMATED_BONE>"));
    return track;
}

TEST(MeshTrack, EvaluateBlendsHoldsAndCarries)
{
    const AnimatedBone track =
        Track(L"<KEY TIME=\"0\" POSITION=\"0 0\"/><KEY TIME=\"1\" POSITION=\"8 4\" ROTATION=\"40\" SCALE=\"3 3\"/>");
    const cml::vector2f pivot(1.0f, 2.0f);
    // A quarter of the way to the second key: position (8, 4) / 4, rotation 40 / 4, and scale 1 +
    // (3 - 1) / 4, as a key without SCALE counts as 1. The pose values are blended first and the
    // matrix is built from the result; blending two matrices would give something else.
    Transform2D blend;
    blend.position = cml::vector2f(2.0f, 1.0f);
    blend.rotation = 10.0f;
    blend.scale = cml::vector2f(1.5f, 1.5f);
    ExpectMatrixNear(track.Evaluate(0.25f, 0, pivot, false, false), blend.GetMatrix(pivot));

    const cml::matrix33f identity = cml::matrix33f::identity();
    const cml::matrix33f first = track.keys.front()->pose.GetMatrix(pivot);
    const cml::matrix33f last = track.keys.back()->pose.GetMatrix(pivot);
    ExpectMatrixNear(track.Evaluate(0.0f, 0, pivot, false, true), identity);
    // With the last argument set, a time past the keys gives the identity instead of holding the
    // last pose. The first key is itself at rest, so before the keys both ways give the same
    // matrix.
    ExpectMatrixNear(track.Evaluate(1.5f, 0, pivot, false, true), identity);
    ExpectMatrixNear(track.Evaluate(-1.0f, 0, pivot, false, false), first);
    ExpectMatrixNear(track.Evaluate(1.5f, 0, pivot, false, false), last);
    // A track without keys gives the identity, even with a carry and the carry switch on.
    ExpectMatrixNear(AnimatedBone().Evaluate(0.5f, 3, pivot, true, false), identity);
}

TEST(MeshTrack, CarryRepeatsTheLastKeysMotion)
{
    const AnimatedBone track = Track(L"<KEY TIME=\"0\"/><KEY TIME=\"1\" POSITION=\"10 0\"/>");
    const cml::vector2f pivot(0.0f, 0.0f);
    // Halfway gives 5, and two carried passes add the last key's 10 twice: 1 + 5 + 20 = 26. The
    // next line undoes one pass: 1 + 5 - 10 = -4.
    ExpectNear(Map(track.Evaluate(0.5f, 2, pivot, true, false), 1.0f, 1.0f), 26.0f, 1.0f);
    ExpectNear(Map(track.Evaluate(0.5f, -1, pivot, true, false), 1.0f, 1.0f), -4.0f, 1.0f);
    // Without the switch the carry is ignored.
    ExpectNear(Map(track.Evaluate(0.5f, 2, pivot, false, false), 1.0f, 1.0f), 6.0f, 1.0f);

    // A last key that cannot be undone carries nothing backwards.
    const AnimatedBone flat = Track(L"<KEY TIME=\"0\"/><KEY TIME=\"1\" SCALE=\"0 0\"/>");
    // A scale of 0 has no inverse, so the backward pass is left out and the plain pose at time 0
    // remains.
    ExpectMatrixNear(flat.Evaluate(0.0f, -1, pivot, true, false), flat.keys.front()->pose.GetMatrix(pivot));
}

TEST(MeshTrack, RotationTurnsAboutTheBone)
{
    const AnimatedBone track = Track(L"<KEY TIME=\"0\" ROTATION=\"90\"/>");
    // The point lies one unit to the right of the pivot (5, 5); a quarter turn takes (1, 0) to (0,
    // 1), hence (5, 6). Turning about the origin would move it far away.
    ExpectNear(Map(track.Evaluate(0.0f, 0, cml::vector2f(5.0f, 5.0f), false, false), 6.0f, 5.0f), 5.0f, 6.0f);
}

// Bone 30 (the parent) moves by (3, 0); bone 31, its child, by (0, 2); bone 32, a root, by
// (4, 0). Vertex 1 hangs on the child, vertex 2 on bones 32 and 33 with weights 1 and 3,
// vertex 3 on no bone. The second face misses a corner.
const wchar_t* const kSkinned =
    L"<MESH NAME=\"SKIN\">"
    L"<VERTICES><VERTEX ID=\"1\" POSITION=\"1 1\"/><VERTEX ID=\"2\" POSITION=\"2 2\"/>"
    L"<VERTEX ID=\"3\" POSITION=\"7 9\"/></VERTICES>"
    L"<FACES><FACE VERTEX_0=\"1\" VERTEX_1=\"2\" VERTEX_2=\"3\" UV_0=\"0.5 0.25\"/>"
    L"<FACE VERTEX_0=\"1\" VERTEX_1=\"2\"/></FACES>"
    L"<BONES><BONE ID=\"31\" PARENT_BONE=\"30\"><VERTEXWEIGHT VERTEX=\"1\" WEIGHT=\"1\"/></BONE>"
    L"<BONE ID=\"30\"/>"
    L"<BONE ID=\"32\"><VERTEXWEIGHT VERTEX=\"2\" WEIGHT=\"1\"/></BONE>"
    L"<BONE ID=\"33\"><VERTEXWEIGHT VERTEX=\"2\" WEIGHT=\"3\"/></BONE>"
    L"<BONE ID=\"40\" PARENT_BONE=\"41\"/><BONE ID=\"41\" PARENT_BONE=\"40\"/></BONES>"
    L"<ANIMATIONS><ANIMATION NAME=\"MOVE\">"
    L"<ANIMATED_BONE BONE=\"30\"><KEY TIME=\"0\" POSITION=\"3 0\"/></ANIMATED_BONE>"
    L"<ANIMATED_BONE BONE=\"31\"><KEY TIME=\"0\" POSITION=\"0 2\"/></ANIMATED_BONE>"
    L"<ANIMATED_BONE BONE=\"32\"><KEY TIME=\"0\" POSITION=\"4 0\"/></ANIMATED_BONE>"
    L"<ANIMATED_BONE BONE=\"40\"><KEY TIME=\"0\" POSITION=\"1 0\"/></ANIMATED_BONE>"
    L"</ANIMATION></ANIMATIONS></MESH>";

class MeshSkinning : public AnimationTest::AnimationFixture {};

TEST_F(MeshSkinning, BonesChainAndVerticesFollowTheirWeights)
{
    // Held by pointer so that the mesh can be destroyed in mid-test while weak pointers watch its
    // bones.
    auto owned = std::make_unique<AnimatedMesh>();
    AnimatedMesh& mesh = *owned;
    mesh.Load(ParseNode(kSkinned));
    ASSERT_TRUE(mesh.AddInstance(L"MOVE"));
    // An unknown animation name gives a null instance.
    EXPECT_FALSE(mesh.AddInstance(L"NONE"));

    Transform2D placement;
    mesh.Compute(placement, true, true);
    // The child's (0, 2) and its parent's (3, 0) add up on (1, 1). The child is listed before its
    // parent in the text, so the chain must not depend on the order of the bones.
    ExpectNear(mesh.FindVertex(1)->drawnPosition, 4.0f, 3.0f);
    // Weights are relative to their sum: bone 32 has 1 of 4 and moves by 4, bone 33 has 3 of 4 and
    // stays, so the vertex shifts by 1.
    ExpectNear(mesh.FindVertex(2)->drawnPosition, 3.0f, 2.0f);
    ExpectNear(mesh.FindVertex(3)->drawnPosition, 7.0f, 9.0f);
    // The parent loop ended at one of its bones.
    const cml::matrix33f& w40 = mesh.FindBone(40)->world;
    const cml::matrix33f& w41 = mesh.FindBone(41)->world;
    // Bones 40 and 41 name each other as parent. Following parents without an end condition would
    // not return; where the loop is cut is left open, the result need only be finite.
    EXPECT_TRUE(std::isfinite(w40(2, 0)) && std::isfinite(w41(2, 0)));

    // Without animation the placement alone moves the vertices.
    placement.position = cml::vector2f(10.0f, 0.0f);
    placement.scale = cml::vector2f(2.0f, 2.0f);
    mesh.Compute(placement, false, true);
    // (1, 1) is scaled by 2 first and moved by 10 afterwards.
    ExpectNear(mesh.FindVertex(1)->drawnPosition, 12.0f, 2.0f);

    // The bones end with the mesh, those of the parent loop too.
    const std::weak_ptr<Bone> looped = mesh.FindBone(40);
    const std::weak_ptr<Bone> child = mesh.FindBone(31);
    owned.reset();
    // Had the two bones owned each other through their parent links, they would outlive the mesh.
    EXPECT_TRUE(looped.expired());
    EXPECT_TRUE(child.expired());
}

TEST_F(MeshSkinning, OnlyCompleteFacesAreDeformedAndDrawn)
{
    AnimatedMesh mesh;
    mesh.Load(ParseNode(L"<MESH><VERTICES><VERTEX ID=\"1\" POSITION=\"1 1\"/><VERTEX ID=\"2\" POSITION=\"2 2\"/>"
                        L"<VERTEX ID=\"3\" POSITION=\"3 3\"/></VERTICES>"
                        L"<FACES><FACE VERTEX_0=\"1\" VERTEX_1=\"2\"/></FACES></MESH>"));
    Transform2D placement;
    placement.position = cml::vector2f(5.0f, 5.0f);
    // With the last argument false, vertices that no complete face uses are skipped, so vertex 1
    // keeps its initial drawn position despite the placement.
    mesh.Compute(placement, false, false);
    ExpectNear(mesh.FindVertex(1)->drawnPosition, 0.0f, 0.0f);
    EXPECT_TRUE(mesh.GetTriangles(cml::vector4f(1.0f, 1.0f, 1.0f, 1.0f)).empty());

    AnimatedMesh skinned;
    skinned.Load(ParseNode(kSkinned));
    skinned.Compute(placement, false, false);
    const cml::vector4f color(0.5f, 0.25f, 1.0f, 1.0f);
    const std::vector<Engine::SpriteTriangle> triangles = skinned.GetTriangles(color);
    // Of the two faces in the text, the one lacking a corner is dropped.
    ASSERT_EQ(triangles.size(), 1u);
    const Engine::SpriteTriangle& triangle = triangles[0];
    ExpectNear(triangle.a.position, 6.0f, 6.0f);
    ExpectNear(triangle.c.position, 12.0f, 14.0f);
    // Untextured faces take the full coordinate range.
    ExpectNear(triangle.a.texCoord, 0.5f, 0.25f);
    // A corner without a UV attribute takes its default, here (1, 0) for the second corner; the
    // first corner's value comes from UV_0.
    ExpectNear(triangle.b.texCoord, 1.0f, 0.0f);
    EXPECT_EQ(triangle.b.color, color);
    EXPECT_TRUE(triangle.texture.expired());
}

TEST_F(MeshSkinning, TextureCoordinatesAreRelativeToTheTextureHoldingThePixels)
{
    // The part covers x 16 to 32 and y 0 to 32 of a 64 x 64 parent. The default coordinates 0 to 1
    // therefore become 0.25 to 0.5 across and 0 to 0.5 down.
    auto parent = std::make_shared<AnimationTest::TestTexture>(64, 64);
    auto part = std::make_shared<AnimationTest::TestTexture>(1, 1);
    ASSERT_TRUE(part->CreatePartFromTexture(
                        ParseNode(L"<TEX_PART NAME=\"SKIN\"><TEX_RECT L=\"16\" T=\"0\" R=\"32\" B=\"32\"/></TEX_PART>"),
                        parent)
                    .ok);
    // Registered under the engine's texture manager, by the name that the mesh's texture list asks
    // for.
    managers.textures[&EngineTextures()][L"SKIN"] = part;
    AnimatedMesh mesh;
    mesh.Load(ParseNode(L"<MESH><VERTICES><VERTEX ID=\"1\"/><VERTEX ID=\"2\"/><VERTEX ID=\"3\"/></VERTICES>"
                        L"<FACES><FACE VERTEX_0=\"1\" VERTEX_1=\"2\" VERTEX_2=\"3\" TEXTUR=\"5\"/></FACES>"
                        L"<TEXTURES><TEXTUR ID=\"5\" TEXTURE=\"SKIN\"/></TEXTURES></MESH>"));
    const std::vector<Engine::SpriteTriangle> triangles = mesh.GetTriangles(cml::vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    ASSERT_EQ(triangles.size(), 1u);
    // The triangle carries the part, though its coordinates are measured on the parent that holds
    // the pixels.
    EXPECT_EQ(triangles[0].texture.lock(), part);
    ExpectNear(triangles[0].a.texCoord, 0.25f, 0.0f);
    ExpectNear(triangles[0].b.texCoord, 0.5f, 0.0f);
    ExpectNear(triangles[0].c.texCoord, 0.25f, 0.5f);

    // A texture that is gone draws untextured over the full range.
    managers.textures.clear();
    // The map and this pointer both hold the part, so both must let go before the mesh's reference
    // can expire.
    part.reset();
    const std::vector<Engine::SpriteTriangle> plain = mesh.GetTriangles(cml::vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_TRUE(plain[0].texture.expired());
    ExpectNear(plain[0].c.texCoord, 0.0f, 1.0f);
}

// Varies the two draw types alone; the other parameters are the same for each case, so differences
// in placement come from the types.
Engine::SpriteDrawParams DrawTypes(std::int32_t x, std::int32_t y)
{
    return Engine::SpriteDrawParams(cml::vector4f(1.0f, 1.0f, 1.0f, 1.0f), x, y, cml::vector2f(1.0f, 1.0f),
                                    cml::vector4f(0.0f, 0.0f, 0.0f, 0.0f), cml::vector4f(0.0f, 0.0f, 0.0f, 0.0f), 0,
                                    cml::vector2f(1.0f, 1.0f), cml::vector2i(0, 0),
                                    cml::vector4f(0.0f, 0.0f, 0.0f, 0.0f));
}

TEST_F(MeshSkinning, FitToRectPlacesTheBoundsByTheDrawTypes)
{
    using Engine::SpriteDrawType;
    AnimatedMesh mesh;
    mesh.Load(ParseNode(L"<MESH><VERTICES><VERTEX ID=\"1\" POSITION=\"0 0\"/><VERTEX ID=\"2\" POSITION=\"10 10\"/>"
                        L"</VERTICES></MESH>"));
    struct Case {
        const char* what;
        std::int32_t x, y;
        float x1, y1, x2, y2;
    };
    const std::int32_t fit = SpriteDrawType::USE_STRETCHFAKTOR;
    const std::int32_t cover = SpriteDrawType::USE_STRETCHFAKTOR_INV;
    // The bounds are 10 x 10 and the rectangle 200 x 100, so the axes stretch by 20 and 10.
    // Fitting inside takes the smaller factor, giving 100 wide and 50 spare on both sides;
    // covering takes the larger, giving 200 high and 50 over at top and bottom. An axis flagged on
    // its own takes over the factor of the stretched one.
    const Case cases[] = {
        {"stretched", 0, 0, 0.0f, 0.0f, 200.0f, 100.0f},
        {"fit inside, centred", fit, fit, 50.0f, 0.0f, 150.0f, 100.0f},
        {"fit inside, at the back", fit | SpriteDrawType::ALIGN_BACK, fit, 100.0f, 0.0f, 200.0f, 100.0f},
        {"fit inside, at the front", fit | SpriteDrawType::ALIGN_FRONT, fit, 0.0f, 0.0f, 100.0f, 100.0f},
        {"cover, centred", cover, cover, 0.0f, -50.0f, 200.0f, 150.0f},
        {"x follows y", fit, 0, 50.0f, 0.0f, 150.0f, 100.0f},
        {"y follows x", 0, fit, 0.0f, -50.0f, 200.0f, 150.0f},
    };
    const Engine::RECTANGLE<float> rect(0.0f, 0.0f, 200.0f, 100.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mesh.FitToRect(rect, DrawTypes(c.x, c.y), false, true, true);
        ExpectNear(mesh.FindVertex(1)->drawnPosition, c.x1, c.y1);
        ExpectNear(mesh.FindVertex(2)->drawnPosition, c.x2, c.y2);
    }

    // Flat bounds keep their size on the flat axis.
    AnimatedMesh flat;
    flat.Load(ParseNode(L"<MESH><VERTICES><VERTEX ID=\"1\" POSITION=\"0 5\"/><VERTEX ID=\"2\" POSITION=\"10 5\"/>"
                        L"</VERTICES></MESH>"));
    flat.FitToRect(rect, DrawTypes(0, 0), false, true, true);
    // The width of 10 is stretched to 200. The height is 0 and cannot be divided by, so y is just
    // moved, from 5 to the rectangle's top at 0.
    ExpectNear(flat.FindVertex(2)->drawnPosition, 200.0f, 0.0f);

    // The drawn bounds of the last Compute (0..200 by -50..150) can size the placement instead
    // of the model's: scale (1, 0.5), moved down by 25.
    const std::vector<Engine::SpriteTriangle> none = mesh.Draw(rect, DrawTypes(0, 0), false, true, false);
    EXPECT_TRUE(none.empty());
    // The last case left vertex 2 at (200, 150), but the placement applies to its model position:
    // 10 * 1 = 10 and 10 * 0.5 + 25 = 30.
    ExpectNear(mesh.FindVertex(2)->drawnPosition, 10.0f, 30.0f);
}

} // namespace

namespace {

// Counts the mesh's update steps and their lengths.
class StepLog : public SigSlot::has_slots {
public:
    explicit StepLog(AnimatedMesh& mesh) { mesh.UpdateSignal.connect(this, &StepLog::onStep); }
    ~StepLog() override { disconnect_all(); }
    // Logs the length the mesh was really stepped by, after any pause or limit of the timer.
    int onStep(AnimatedMesh&, const float& dt)
    {
        steps.push_back(dt);
        return 0;
    }
    std::vector<float> steps;
};

const wchar_t* const kAutoMesh = L"<MESH AUTO_UPDATE_ON_PLAY=\"1\"><BONES><BONE ID=\"1\"/></BONES><ANIMATIONS>"
                                 L"<ANIMATION NAME=\"RUN\"><ANIMATED_BONE BONE=\"1\"><KEY TIME=\"0\"/><KEY TIME=\"1\"/>"
                                 L"</ANIMATED_BONE></ANIMATION></ANIMATIONS></MESH>";

class MeshAutoUpdate : public AnimationTest::AnimationFixture {
protected:
    // One engine update step of the given length.
    void Step(double seconds)
    {
        // The timer has to advance before the signal goes out, because listeners take the step's
        // length from it.
        timer.UpdateByStep(seconds, false);
        Engine::MyEngine::Instance().SignalUpdate.emit(timer);
    }
    static void SetPlaying(AnimationInstance& instance, bool playing)
    {
        // The field is changed before the signal, so a listener that looks at the instance sees
        // the new state. The signal is what makes the mesh connect to or leave the engine's
        // updates.
        instance.playing = playing;
        instance.PlayStateSignal.emit(instance, playing);
    }
    Engine::Timer timer{L"MeshUpdate", false};
};

TEST_F(MeshAutoUpdate, FollowsTheEngineWhileAnInstancePlays)
{
    AnimatedMesh mesh;
    mesh.Load(ParseNode(kAutoMesh));
    StepLog log(mesh);
    const std::shared_ptr<AnimationInstance> first = mesh.AddInstance(L"RUN");
    ASSERT_TRUE(first);
    Step(0.1);
    EXPECT_TRUE(log.steps.empty()) << "nothing plays";

    SetPlaying(*first, true);
    const std::shared_ptr<AnimationInstance> second = mesh.AddInstance(L"RUN");
    // A new instance goes to the front of the list.
    ASSERT_EQ(mesh.GetInstances().front(), second);
    SetPlaying(*second, true);
    Step(0.1);
    ASSERT_EQ(log.steps.size(), 1u) << "one connection however many play";
    EXPECT_FLOAT_EQ(log.steps[0], 0.1f);
    EXPECT_FLOAT_EQ(first->time, 0.1f);

    timer.SetPaused(1);
    // A paused timer still announces the step, so the mesh is updated with a length of 0.
    Step(0.1);
    timer.SetPaused(0);
    timer.SetMaxStep(0.05);
    Step(0.5);
    // A limit of 0 switches the limit off; the step of 2 seconds below needs its full length to
    // end the animation.
    timer.SetMaxStep(0.0);
    ASSERT_EQ(log.steps.size(), 3u);
    EXPECT_FLOAT_EQ(log.steps[1], 0.0f);
    EXPECT_FLOAT_EQ(log.steps[2], 0.05f);

    // The other instance is still playing, so the mesh stays connected and gets the next step.
    mesh.RemoveInstance(second);
    EXPECT_EQ(mesh.GetInstances().size(), 1u);
    // The last one runs out: the step in progress ends, then the mesh leaves the engine.
    Step(2.0);
    // The instance stood at 0.1 + 0 + 0.05 = 0.15 of its one second, so the 2 seconds carry it
    // past the end.
    EXPECT_FALSE(first->playing);
    Step(0.1);
    // The step that ended the playback is the fourth; the one after it no longer arrives.
    EXPECT_EQ(log.steps.size(), 4u);
    // Playing again reconnects.
    SetPlaying(*first, true);
    Step(0.1);
    EXPECT_EQ(log.steps.size(), 5u);
    // Removing the last instance leaves nothing to play, so the count stays at 5.
    mesh.RemoveInstance(first);
    Step(0.1);
    EXPECT_EQ(log.steps.size(), 5u);
    EXPECT_TRUE(mesh.GetInstances().empty());
}

TEST_F(MeshAutoUpdate, SwitchedOffTheMeshNeverConnects)
{
    AnimatedMesh mesh;
    std::wstring text = kAutoMesh;
    // 23 is the length of the attribute text being replaced. Should the text in the mesh change,
    // find fails and replace throws instead of testing the wrong setting.
    text.replace(text.find(L"AUTO_UPDATE_ON_PLAY=\"1\""), 23, L"AUTO_UPDATE_ON_PLAY=\"0\"");
    mesh.Load(ParseNode(text));
    StepLog log(mesh);
    const std::shared_ptr<AnimationInstance> instance = mesh.AddInstance(L"RUN");
    SetPlaying(*instance, true);
    Step(0.1);
    EXPECT_TRUE(log.steps.empty());
    // Its owner updates it.
    mesh.Update(0.25f);
    // The owner's direct call raises the update signal too, and the playing instance moves by the
    // full 0.25.
    ASSERT_EQ(log.steps.size(), 1u);
    EXPECT_FLOAT_EQ(instance->time, 0.25f);
}

} // namespace
