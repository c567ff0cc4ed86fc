#include "engine/engine/animation/AnimatedMeshManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AnimationTestSupport.h"
#include "engine/engine/animation/AnimationInstance.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/MemoryFileSystem.h"

namespace {

using namespace Engine::AnimatedMesh2D;
using AnimationTest::ParseNode;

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

CoreTest::Bytes Utf16File(std::wstring_view text)
{
    CoreTest::Bytes bytes{0xFF, 0xFE};
    for (const wchar_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((c >> 8) & 0xFF));
    }
    return bytes;
}

// Texture lists in a memory file system searched before every other.
class MeshManagerLoad : public AnimationTest::AnimationFixture {
protected:
    MeshManagerLoad()
    {
        files->files = {
            {L"small.xml", Utf16File(L"<LIST><TEXTURE NAME=\"SKIN\" SIZE=\"1 1\"/></LIST>")},
            {L"large.xml", Utf16File(L"<LIST><TEXTURE NAME=\"SKIN\" SIZE=\"8 8\"/></LIST>")},
        };
        Engine::FileSystems::Instance().Add(files);
    }
    ~MeshManagerLoad() override { Engine::FileSystems::Instance().Remove(files); }

    std::shared_ptr<CoreTest::MemoryFileSystem> files = CoreTest::MemoryFileSystem::Make(-1000);
};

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
    EXPECT_EQ(managers.listsLoaded, 2);
    EXPECT_TRUE(managers.created.empty());
    EXPECT_EQ(manager.GetTextureManager(), &renderer->Textures());

    const std::shared_ptr<AnimatedMesh> mesh = manager.GetMeshes().Get(L"DRAGON");
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->GetVertices().size(), 2u);
    EXPECT_EQ(mesh->GetOwner(), &manager);
    ASSERT_EQ(mesh->GetTextures().size(), 1u);
    const auto skin = std::dynamic_pointer_cast<Engine::Texture2D>((*mesh->GetTextures().begin())->texture.lock());
    ASSERT_TRUE(skin);
    EXPECT_EQ(skin->GetUsedSize(), cml::vector2i(8, 8));
    EXPECT_TRUE(manager.GetAnimations().Get(L"SHOW"));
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
    ASSERT_TRUE(one->AddInstance(L"FLY"));
    EXPECT_EQ(one->GetInstances().size(), 1u);
    EXPECT_TRUE(two->GetInstances().empty());
    EXPECT_NE(*one->GetVertices().begin(), *two->GetVertices().begin());

    const std::shared_ptr<AnimatedAnimations> set = manager.CloneAnimatedAnimations(L"SHOW");
    ASSERT_TRUE(set);
    EXPECT_NE(set, manager.GetAnimations().Get(L"SHOW"));
    EXPECT_EQ(set->GetName(), L"SHOW");
    EXPECT_FALSE(manager.CloneAnimatedMesh(L"NONE"));
    EXPECT_FALSE(manager.CloneAnimatedAnimations(L"NONE"));
}

TEST_F(MeshManagerLoad, AnOwnTextureManagerHoldsTheTexturesAndGoesBack)
{
    {
        AnimatedMeshManager manager;
        manager.Load(ParseNode(std::wstring(L"<MESHES CREATE_NEW_TEXTURE_MANAGER=\"1\">") +
                               L"<TEXTURE_FILE FILE_NAME=\"small.xml\"/></MESHES>"));
        ASSERT_EQ(managers.created.size(), 1u);
        EXPECT_EQ(manager.GetTextureManager(), managers.created[0].get());
        EXPECT_TRUE(managers.GetTexture(*managers.created[0], L"SKIN").lock());
        EXPECT_FALSE(managers.GetTexture(renderer->Textures(), L"SKIN").lock());
    }
    EXPECT_EQ(managers.released, 1);
    EXPECT_TRUE(managers.created.empty());

    // Once the renderer dropped it, the renderer's own serves.
    AnimatedMeshManager manager;
    manager.Load(ParseNode(L"<MESHES CREATE_NEW_TEXTURE_MANAGER=\"1\"/>"));
    managers.created.clear();
    EXPECT_EQ(manager.GetTextureManager(), &renderer->Textures());
}

} // namespace
