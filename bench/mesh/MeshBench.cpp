// Animated meshes: Compute plus GetTriangles of a 1,000-vertex mesh with 8 bones, two weights
// per vertex and 2 playing instances (budget 0.5 us per vertex, 0.5 ms per mesh).

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/animation/AnimatedMesh.h"
#include "engine/engine/animation/AnimationInstance.h"
#include "engine/engine/animation/PlayType.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/rendering/SpriteTriangle.h"
#include "engine/engine/resources/NodeFile.h"

namespace {

// Writes a skinned mesh as XML text, loads it, sets both its animations looping and times rounds
// of Update, Compute and GetTriangles at a step of 1/60 s. The measured time therefore includes
// advancing the animations, while building and parsing the text stay outside it. The average per
// vertex alone decides the exit code, apart from a text that does not parse.
constexpr int kVertices = 1000;
constexpr int kBones = 8;
constexpr int kRounds = 2000;
constexpr double kBudgetMicrosecondsPerVertex = 0.5;

using Clock = std::chrono::steady_clock;

// Everything refers to everything else by ID: vertices count from 1, bones from 5000, and the
// faces, weights and animated bones must use the same numbers.
std::wstring MeshText()
{
    std::wstring text = L"<MESH NAME=\"BENCH\"><VERTICES>";
    // A grid 40 wide and 25 high: i = 85 lies at 5 2.
    for (int i = 0; i < kVertices; ++i)
        text += L"<VERTEX ID=\"" + std::to_wstring(i + 1) + L"\" POSITION=\"" + std::to_wstring(i % 40) + L" " +
                std::to_wstring(i / 40) + L"\"/>";
    text += L"</VERTICES><FACES>";
    // Each face takes three consecutive vertices and shares two with the next, from 1 2 3 to 998
    // 999 1000, which makes 998 faces.
    for (int i = 0; i + 2 < kVertices; i += 1)
        text += L"<FACE VERTEX_0=\"" + std::to_wstring(i + 1) + L"\" VERTEX_1=\"" + std::to_wstring(i + 2) +
                L"\" VERTEX_2=\"" + std::to_wstring(i + 3) + L"\"/>";
    text += L"</FACES><BONES>";
    for (int b = 0; b < kBones; ++b) {
        text += L"<BONE ID=\"" + std::to_wstring(5000 + b) + L"\" POSITION=\"" + std::to_wstring(b * 5) + L" 10\"";
        // The bones form a single chain in which each hangs on the one written before it, so the
        // last has seven ancestors.
        if (b > 0)
            text += L" PARENT_BONE=\"" + std::to_wstring(5000 + b - 1) + L"\"";
        text += L">";
        // Each vertex is held by the bones b and b + 1 of its slice.
        for (int v = 0; v < kVertices; ++v) {
            // 125 vertices to a slice: v = 300 gives 2400 / 1000 = 2, so bone 2 holds it with 0.75
            // and bone 3 with 0.25. The last slice wraps round to bone 0, so every vertex has two
            // weights that add up to 1.
            const int slice = v * kBones / kVertices;
            if (slice == b || (slice + 1) % kBones == b)
                text += L"<VERTEXWEIGHT VERTEX=\"" + std::to_wstring(v + 1) + L"\" WEIGHT=\"" +
                        (slice == b ? L"0.75" : L"0.25") + L"\"/>";
        }
        text += L"</BONE>";
    }
    text += L"</BONES><ANIMATIONS>";
    for (const wchar_t* name : {L"SWAY", L"BOB"}) {
        text += std::wstring(L"<ANIMATION NAME=\"") + name + L"\">";
        // The first and last keys are alike, so a loop restarts without a jump.
        for (int b = 0; b < kBones; ++b)
            text += L"<ANIMATED_BONE BONE=\"" + std::to_wstring(5000 + b) +
                    L"\"><KEY TIME=\"0\"/><KEY TIME=\"1\" ROTATION=\"15\" POSITION=\"1 2\" SCALE=\"1.1 0.9\"/>"
                    L"<KEY TIME=\"2\"/></ANIMATED_BONE>";
        text += L"</ANIMATION>";
    }
    text += L"</ANIMATIONS></MESH>";
    return text;
}

} // namespace

int main()
{
    Engine::XML::Node node;
    if (!Engine::XML::NodeFile::Deserialize(node, MeshText())) {
        std::printf("mesh text did not parse\n");
        return 1;
    }
    Engine::AnimatedMesh2D::AnimatedMesh mesh;
    mesh.Load(node);
    for (const wchar_t* name : {L"SWAY", L"BOB"}) {
        auto instance = mesh.AddInstance(name);
        instance->playing = true;
        // The rounds cover about 33 s of animation and the keys end at 2 s; looping keeps both
        // instances at work throughout.
        instance->playType = Engine::PlayType::LOOP;
    }
    Engine::AnimatedMesh2D::Transform2D placement;
    placement.scale = cml::vector2f(2.0f, 2.0f);
    const cml::vector4f color(1.0f, 1.0f, 1.0f, 1.0f);
    std::size_t triangles = 0;
    const auto start = Clock::now();
    for (int round = 0; round < kRounds; ++round) {
        mesh.Update(1.0f / 60.0f);
        mesh.Compute(placement, true, false);
        // Summed so that the result is used, and divided by the rounds for the printed count.
        triangles += mesh.GetTriangles(color).size();
    }
    const double total = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    // One second for all 2000 rounds is the limit: 500 us per mesh, or 0.5 us for each of its 1000
    // vertices.
    const double perMesh = total / kRounds;
    const double perVertex = perMesh / kVertices;
    std::printf("mesh Compute + GetTriangles: %.1f us per mesh, %.3f us per vertex (budget %.1f), %zu triangles\n",
                perMesh, perVertex, kBudgetMicrosecondsPerVertex, triangles / kRounds);
    return perVertex <= kBudgetMicrosecondsPerVertex ? 0 : 1;
}
