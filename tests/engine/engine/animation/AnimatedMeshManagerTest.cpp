/*
 * Checks how a manager turns an XML list into named meshes and animation sets and hands out copies
 * of them. The list text goes through ParseNode into Load, which reads texture lists before
 * meshes, so that a mesh can find its textures by name. The results sit in two separate
 * containers, and the clones taken from them are what the tests start, update and draw. The
 * fixture registers its texture lists with the process-wide file systems for the length of one
 * test, and the tests read load counts and created texture managers from the shared fixture's
 * managers object.
 */
#include "engine/engine/animation/AnimatedMeshManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AnimationTestSupport.h"
#include "engine/engine/animation/AnimationInstance.h"
#include "engine/engine/foundation/ReadAble.h"
#include "engine/engine/rendering/SpriteDrawParams.h"
#include "engine/engine/rendering/SpriteTriangle.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/MemoryFileSystem.h"
#include "support/Utf16Bytes.h"

namespace {

using namespace Engine::AnimatedMesh2D;
using AnimationTest::ParseNode;
using TestSupport::Utf16File;

// Both containers take an entry under the same name, so a shared name table would make the second
// Add fail. Clearing one then shows that the other keeps its entry.
TEST(AnimatedMeshManager, KeepsMeshesAndAnimationSetsApart)
{
    AnimatedMeshManager manager;
    auto mesh = std::make_shared<AnimatedMesh>(L"DRAGON");
    auto animations = std::make_shared<AnimatedAnimations>(L"DRAGON");

    EXPECT_TRUE(manager.GetMeshes().Add(mesh));
    EXPECT_TRUE(manager.GetAnimations().Add(animations));

    EXPECT_EQ(manager.GetMeshes().Get(L"DRAGON"), mesh);
    EXPECT_EQ(manager.GetAnimations().Get(L"DRAGON"), animations);
    manager.GetMeshes().Clear();
    EXPECT_EQ(manager.GetAnimations().Get(L"DRAGON"), animations);
}

// Texture lists in a memory file system searched before every other.
class MeshManagerLoad : public AnimationTest::AnimationFixture {
protected:
    // Both lists define SKIN, at 1 by 1 and at 8 by 8, so the size of the texture that a mesh ends
    // up with tells which list was read last.
    MeshManagerLoad()
    {
        files->files = {
            {L"small.xml", Utf16File(L"<LIST><TEXTURE NAME=\"SKIN\" SIZE=\"1 1\"/></LIST>")},
            {L"large.xml", Utf16File(L"<LIST><TEXTURE NAME=\"SKIN\" SIZE=\"8 8\"/></LIST>")},
        };
        Engine::FileSystems::Instance().Add(files);
    }
    // The file systems outlive the fixture. Without the removal, later tests in the same process
    // would still find small.xml and large.xml here.
    ~MeshManagerLoad() override { Engine::FileSystems::Instance().Remove(files); }

    // Made by its initializer, before the constructor body fills and registers it.
    std::shared_ptr<CoreTest::MemoryFileSystem> files = CoreTest::MemoryFileSystem::Make(-1000);
};

// The two DRAGON entries differ in vertex count, 2 against 1, so a test can tell which one was
// kept. Texture id 5 is local to the mesh and leads by name to SKIN.
const wchar_t* const kList =
    L"<MESHES>"
    // Listed first, loaded last: "TEXTURE_FILE" lists come before "TEXTURES_FILE" lists.
    L"<TEXTURES_FILE FILE_NAME=\"large.xml\"/>"
    L"<TEXTURE_FILE FILE_NAME=\"small.xml\"/>"
    L"<TEXTURE_FILE FILE_NAME=\"missing.xml\"/>"
    L"<ANIMATED_MESH NAME=\"DRAGON\"><VERTICES><VERTEX ID=\"1\"/><VERTEX ID=\"2\"/></VERTICES>"
    L"<FACES><FACE VERTEX_0=\"1\" VERTEX_1=\"2\" VERTEX_2=\"1\" TEXTUR=\"5\"/></FACES>"
    L"<TEXTURES><TEXTUR ID=\"5\" TEXTURE=\"SKIN\"/></TEXTURES>"
    L"<ANIMATIONS><ANIMATION NAME=\"FLY\"/></ANIMATIONS></ANIMATED_MESH>"
    L"<ANIMATED_MESH NAME=\"DRAGON\"><VERTICES><VERTEX ID=\"3\"/></VERTICES></ANIMATED_MESH>"
    L"<ANIMATED_ANIMATION NAME=\"SHOW\"/><ANIMATED_ANIMATION NAME=\"SHOW\"/>"
    L"</MESHES>";

TEST_F(MeshManagerLoad, LoadsTexturesFirstAndKeepsTheFirstOfAName)
{
    AnimatedMeshManager manager;
    manager.Load(ParseNode(kList));
    // Three files are named but two are counted: missing.xml is passed over without stopping the
    // rest of the load.
    EXPECT_EQ(managers.listsLoaded, 2);
    EXPECT_TRUE(managers.created.empty());
    EXPECT_EQ(manager.GetTextureManager(), &renderer->Textures());

    const std::shared_ptr<AnimatedMesh> mesh = manager.GetMeshes().Get(L"DRAGON");
    ASSERT_TRUE(mesh);
    // Two vertices mean the first DRAGON stayed; the second has one and was neither swapped in nor
    // merged.
    EXPECT_EQ(mesh->GetVertices().size(), 2u);
    EXPECT_EQ(mesh->GetOwner(), &manager);
    ASSERT_EQ(mesh->GetTextures().size(), 1u);
    // The mesh's texture entry refers to the texture weakly, so it has to be locked before its
    // type and size can be checked.
    const auto skin = std::dynamic_pointer_cast<Engine::Texture2D>((*mesh->GetTextures().begin())->texture.lock());
    ASSERT_TRUE(skin);
    // 8 by 8 comes from large.xml: read second, its SKIN took the place of the 1 by 1 one from
    // small.xml.
    EXPECT_EQ(skin->GetUsedSize(), cml::vector2i(8, 8));
    EXPECT_TRUE(manager.GetAnimations().Get(L"SHOW"));
}

TEST_F(MeshManagerLoad, ChildrenWhoseReadConditionFailsAreSkipped)
{
    Engine::XML::Node list = ParseNode(L"<MESHES><ANIMATED_MESH NAME=\"KEPT\"/></MESHES>");
    // A condition on a key that nothing is expected to define, with both fallback values false, so
    // that it fails.
    auto never = std::make_shared<Engine::XML::ReadAble>();
    never->key = L"VERDALUNE_MESH_TEST_NO_SUCH_KEY";
    never->defaultValue = false;
    never->unset = false;
    Engine::XML::Node file(L"TEXTURE_FILE");
    file.AddAttribute(Engine::XML::Attribute(L"FILE_NAME", std::wstring(L"small.xml")));
    // The node is moved into the list, so the condition is set on what AddChild returns and not on
    // the emptied local.
    list.AddChild(std::move(file)).SetCondition(never);
    Engine::XML::Node hidden(L"ANIMATED_MESH");
    hidden.AddAttribute(Engine::XML::Attribute(L"NAME", std::wstring(L"HIDDEN")));
    list.AddChild(std::move(hidden)).SetCondition(never);

    AnimatedMeshManager manager;
    manager.Load(list);
    // small.xml does exist in the fixture's file system, so a count of 0 comes from the condition
    // and not from a missing file.
    EXPECT_EQ(managers.listsLoaded, 0);
    EXPECT_TRUE(manager.GetMeshes().Get(L"KEPT"));
    EXPECT_FALSE(manager.GetMeshes().Get(L"HIDDEN"));
}

TEST_F(MeshManagerLoad, ClonesAreIndependentAndStartEmpty)
{
    AnimatedMeshManager manager;
    manager.Load(ParseNode(kList));
    const std::shared_ptr<AnimatedMesh> one = manager.CloneAnimatedMesh(L"DRAGON");
    const std::shared_ptr<AnimatedMesh> two = manager.CloneAnimatedMesh(L"DRAGON");
    ASSERT_TRUE(one && two);
    EXPECT_NE(one, two);
    EXPECT_NE(one, manager.GetMeshes().Get(L"DRAGON"));
    // FLY is an animation of the mesh itself. Playing it on one clone must not show up in the
    // other, which is still empty below.
    ASSERT_TRUE(one->AddInstance(L"FLY"));
    EXPECT_EQ(one->GetInstances().size(), 1u);
    EXPECT_TRUE(two->GetInstances().empty());
    // The vertices are compared as objects: a clone has its own and doesn't point at those of
    // another clone.
    EXPECT_NE(*one->GetVertices().begin(), *two->GetVertices().begin());

    const std::shared_ptr<AnimatedAnimations> set = manager.CloneAnimatedAnimations(L"SHOW");
    ASSERT_TRUE(set);
    EXPECT_NE(set, manager.GetAnimations().Get(L"SHOW"));
    EXPECT_EQ(set->GetName(), L"SHOW");
    // An unknown name gives null, not an empty mesh or set, so callers have to test the result.
    EXPECT_FALSE(manager.CloneAnimatedMesh(L"NONE"));
    EXPECT_FALSE(manager.CloneAnimatedAnimations(L"NONE"));
}

TEST_F(MeshManagerLoad, AnOwnTextureManagerHoldsTheTexturesAndGoesBack)
{
    {
        // The inner scope ends the manager's life before the release count is read.
        AnimatedMeshManager manager;
        manager.Load(ParseNode(std::wstring(L"<MESHES CREATE_NEW_TEXTURE_MANAGER=\"1\">") +
                               L"<TEXTURE_FILE FILE_NAME=\"small.xml\"/></MESHES>"));
        ASSERT_EQ(managers.created.size(), 1u);
        EXPECT_EQ(manager.GetTextureManager(), managers.created[0].get());
        EXPECT_TRUE(managers.GetTexture(*managers.created[0], L"SKIN").lock());
        // SKIN must not leak into the renderer's own textures; otherwise two lists using one name
        // would overwrite each other.
        EXPECT_FALSE(managers.GetTexture(renderer->Textures(), L"SKIN").lock());
    }
    EXPECT_EQ(managers.released, 1);
    EXPECT_TRUE(managers.created.empty());

    // Once the renderer dropped it, the renderer's own serves.
    AnimatedMeshManager manager;
    manager.Load(ParseNode(L"<MESHES CREATE_NEW_TEXTURE_MANAGER=\"1\"/>"));
    // Takes away the manager that Load has just asked for. The mesh manager has to notice this
    // when asked, which a plain stored pointer couldn't do.
    managers.created.clear();
    EXPECT_EQ(manager.GetTextureManager(), &renderer->Textures());
}

TEST_F(MeshManagerLoad, AStartedCopyTurnsItsQuadOverTime)
{
    AnimatedMeshManager manager;
    // A 10 by 10 square of two faces, with all four vertices bound to one bone in its middle. SPIN
    // turns that bone from 0 to 90 degrees within one time unit, and SPINNER's effect adds a
    // playing instance of SPIN named S.
    manager.Load(ParseNode(
        L"<MESHES><ANIMATED_MESH NAME=\"QUAD\"><VERTICES><VERTEX ID=\"1\" POSITION=\"0 0\"/>"
        L"<VERTEX ID=\"2\" POSITION=\"10 0\"/><VERTEX ID=\"3\" POSITION=\"10 10\"/>"
        L"<VERTEX ID=\"4\" POSITION=\"0 10\"/></VERTICES>"
        L"<FACES><FACE VERTEX_0=\"1\" VERTEX_1=\"2\" VERTEX_2=\"3\"/><FACE VERTEX_0=\"1\" VERTEX_1=\"3\" "
        L"VERTEX_2=\"4\"/></FACES>"
        L"<BONES><BONE ID=\"9\" POSITION=\"5 5\"><VERTEXWEIGHT VERTEX=\"1\"/><VERTEXWEIGHT VERTEX=\"2\"/>"
        L"<VERTEXWEIGHT VERTEX=\"3\"/><VERTEXWEIGHT VERTEX=\"4\"/></BONE></BONES>"
        L"<ANIMATIONS><ANIMATION NAME=\"SPIN\"><ANIMATED_BONE BONE=\"9\"><KEY TIME=\"0\"/>"
        L"<KEY TIME=\"1\" ROTATION=\"90\"/></ANIMATED_BONE></ANIMATION></ANIMATIONS></ANIMATED_MESH>"
        L"<ANIMATED_ANIMATION NAME=\"SPINNER\"><EFFECT_PLAY EFFECT=\"PLAY_ADD_INST\" INSTANCE_PREFAB=\"SPIN\" "
        L"INSTANCE_RENAME=\"S\">\"|S|\"</EFFECT_PLAY></ANIMATED_ANIMATION></MESHES>"));
    const std::shared_ptr<AnimatedMesh> mesh = manager.CloneAnimatedMesh(L"QUAD");
    const std::shared_ptr<AnimatedAnimations> set = manager.CloneAnimatedAnimations(L"SPINNER");
    ASSERT_TRUE(mesh && set);
    // Starting the set runs its effect on the given mesh, which is how the clone gets its
    // instance; the stored QUAD stays without one.
    set->Start(mesh);
    ASSERT_EQ(mesh->GetInstances().size(), 1u);
    EXPECT_TRUE(mesh->GetInstances().front()->playing);
    EXPECT_TRUE(manager.GetMeshes().Get(L"QUAD")->GetInstances().empty());

    const Engine::RECTANGLE<float> rect(0.0f, 0.0f, 100.0f, 100.0f);
    const Engine::SpriteDrawParams params(cml::vector4f(1.0f, 1.0f, 1.0f, 1.0f), 0, 0, cml::vector2f(1.0f, 1.0f),
                                          cml::vector4f(0.0f, 0.0f, 0.0f, 0.0f), cml::vector4f(0.0f, 0.0f, 0.0f, 0.0f),
                                          0, cml::vector2f(1.0f, 1.0f), cml::vector2i(0, 0),
                                          cml::vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    // The corner (0, 0) turns about the bone at (5, 5); the model bounds map 0..10 onto 0..100.
    const auto corner = [](float degrees) {
        const float a = degrees * 0.017453292f;
        return cml::vector2f(10.0f * (5.0f - 5.0f * std::cos(a) + 5.0f * std::sin(a)),
                             10.0f * (5.0f - 5.0f * std::sin(a) - 5.0f * std::cos(a)));
    };
    // The updates add up: 0.25 of the way to 90 degrees is 22.5, and a second step of 0.25 makes
    // 45.
    for (const float degrees : {22.5f, 45.0f}) {
        SCOPED_TRACE(degrees);
        mesh->Update(0.25f);
        const std::vector<Engine::SpriteTriangle> triangles = mesh->Draw(rect, params, true, false, true);
        ASSERT_EQ(triangles.size(), 2u);
        // Corner a of the first triangle is VERTEX_0 of the first face, the vertex at (0, 0).
        EXPECT_NEAR(triangles[0].a.position[0], corner(degrees)[0], 1e-3f);
        EXPECT_NEAR(triangles[0].a.position[1], corner(degrees)[1], 1e-3f);
    }
}

} // namespace
