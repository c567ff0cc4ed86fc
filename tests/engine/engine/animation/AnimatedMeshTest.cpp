/*
 * Follows a mesh from XML into linked objects, back to XML, and through its copy constructor. Load
 * reads parts that name each other by id and turns those ids into pointers, leaving out the ones
 * that match nothing. Save writes the ids back in a fixed order, which lets the tests compare
 * whole texts. A copy is checked by finding its parts under the same ids and showing that they are
 * other objects linked among themselves. Part ids come from a process-wide counter that loading
 * can raise, so a test that sets it has to put it back.
 */
#include "engine/engine/animation/AnimatedMesh.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine/animation/AnimPartBaseClass.h"
#include "engine/engine/animation/AnimatedBone.h"
#include "engine/engine/animation/Animation.h"
#include "engine/engine/animation/AnimationInstance.h"
#include "engine/engine/animation/PlayType.h"
#include "engine/engine/resources/NodeFile.h"
#include "AnimationTestSupport.h"

namespace {

using namespace Engine::AnimatedMesh2D;
using AnimationTest::ParseNode;

// Puts the process-wide part-id counter back after a test that sets it.
class NextIDGuard {
public:
    // Takes the counter as it stands, so a guard has to be made before the test calls SetNextID.
    NextIDGuard()
        : m_saved(AnimPartBaseClass::GetNextID())
    {
    }
    // The counter isn't put back below where the test left it, since ids up to there were handed
    // out and would come up twice. With 500 saved and 45 reached it returns to 500; with 3 saved
    // it stays at 45.
    ~NextIDGuard() { AnimPartBaseClass::SetNextID(std::max(m_saved, AnimPartBaseClass::GetNextID())); }
    NextIDGuard(const NextIDGuard&) = delete;
    NextIDGuard& operator=(const NextIDGuard&) = delete;

private:
    std::uint32_t m_saved;
};

// Gives a node's text from indentation level 0, so expected strings can be written with tabs that
// count from the node itself.
std::wstring Text(const Engine::XML::Node& node)
{
    std::wstring text;
    Engine::XML::NodeFile::Serialize(node, text, 0);
    return text;
}

// Shuffled on purpose: vertices, bones and keys are out of order, and bone 31 comes before its
// parent 30. Vertices 99 and 77 and bone 55 don't exist. Bone 30 has three tracks in WAVE, and
// IDLE appears twice.
const wchar_t* const kMesh =
    L"<MESH NAME=\"M\" AUTO_UPDATE_ON_PLAY=\"1\">"
    L"<VERTICES><VERTEX ID=\"12\" POSITION=\"4 -2\"/><VERTEX ID=\"10\" POSITION=\"-1 3\"/>"
    L"<VERTEX ID=\"11\" POSITION=\"2 8\"/></VERTICES>"
    L"<FACES><FACE VERTEX_0=\"10\" VERTEX_1=\"99\" VERTEX_2=\"12\" TEXTUR=\"20\"/>"
    L"<FACE VERTEX_0=\"11\" VERTEX_1=\"12\" VERTEX_2=\"10\" UV_0=\"0.5 0.5\"/></FACES>"
    L"<TEXTURES><TEXTUR ID=\"20\" TEXTURE=\"SKIN\"/><TEXTUR ID=\"21\" TEXTURE=\"NONE\"/></TEXTURES>"
    L"<BONES><BONE ID=\"31\" PARENT_BONE=\"30\" POSITION=\"1 1\">"
    L"<VERTEXWEIGHT VERTEX=\"11\" WEIGHT=\"0.25\"/><VERTEXWEIGHT VERTEX=\"10\"/><VERTEXWEIGHT VERTEX=\"77\"/>"
    L"</BONE><BONE ID=\"30\" PARENT_BONE=\"55\"/></BONES>"
    L"<ANIMATIONS>"
    L"<ANIMATION NAME=\"WAVE\" USE_IDENTITY=\"1\">"
    L"<ANIMATED_BONE BONE=\"31\"><KEY TIME=\"2\" ROTATION=\"90\"/><KEY TIME=\"1\" SCALE=\"2 2\"/>"
    L"<KEY TIME=\"1\" CENTER=\"3 4\"/></ANIMATED_BONE>"
    L"<ANIMATED_BONE BONE=\"30\"><KEY TIME=\"5\"/></ANIMATED_BONE>"
    L"<ANIMATED_BONE BONE=\"30\"><KEY TIME=\"3\"/></ANIMATED_BONE>"
    L"<ANIMATED_BONE BONE=\"30\"/></ANIMATION>"
    L"<ANIMATION NAME=\"IDLE\"><ANIMATED_BONE BONE=\"30\"><KEY TIME=\"9\"/></ANIMATED_BONE></ANIMATION>"
    L"<ANIMATION NAME=\"IDLE\"/>"
    L"</ANIMATIONS></MESH>";

class AnimatedMeshTest : public AnimationTest::AnimationFixture {};

TEST_F(AnimatedMeshTest, LoadResolvesReferencesByID)
{
    // Registered before Load so that the name SKIN has something to find; NONE is left without a
    // match.
    auto skin = managers.Add(EngineTextures(), L"SKIN", 4, 4);
    AnimatedMesh mesh;
    mesh.Load(ParseNode(kMesh));

    EXPECT_EQ(mesh.GetName(), L"M");
    EXPECT_TRUE(mesh.IsAutoUpdateOnPlay());
    ASSERT_EQ(mesh.GetVertices().size(), 3u);
    ASSERT_EQ(mesh.GetFaces().size(), 2u);
    const Face& first = *mesh.GetFaces()[0];
    EXPECT_EQ(first.vertex[0], mesh.FindVertex(10));
    // Vertex 99 is unknown, so this corner stays null while the face and its other corners are
    // kept. Code that walks faces has to expect null corners.
    EXPECT_EQ(first.vertex[1], nullptr);
    EXPECT_EQ(first.vertex[2], mesh.FindVertex(12));
    // The pending id is reset even where nothing was found, so the lookup isn't tried again.
    EXPECT_EQ(first.pendingVertex[1], -1);
    ASSERT_NE(first.texture, nullptr);
    EXPECT_EQ(first.texture->texture.lock(), skin);
    // The entry with id 21 exists although its name matches no texture, so it can still be saved.
    EXPECT_TRUE(mesh.FindTexture(21)->texture.expired());
    EXPECT_EQ(mesh.GetFaces()[1]->texture, nullptr);
    EXPECT_FLOAT_EQ(mesh.GetFaces()[1]->uv[0][0], 0.5f);
    // UV_1 isn't given, so this is the corner's default; an explicit UV_0 leaves the others alone.
    EXPECT_FLOAT_EQ(mesh.GetFaces()[1]->uv[1][0], 1.0f);

    const auto child = mesh.FindBone(31);
    const auto root = mesh.FindBone(30);
    // Bone 30 is read after 31, so parents can be linked only once the whole bone list is in.
    EXPECT_EQ(child->parent.lock(), root);
    EXPECT_EQ(root->parent.lock(), nullptr);
    // Three weights are given, but the one for vertex 77 has no vertex to hang on and is dropped.
    ASSERT_EQ(child->weights.size(), 2u);
    EXPECT_FLOAT_EQ(child->weights.at(mesh.FindVertex(11)), 0.25f);
    // A weight without a WEIGHT attribute counts as 1.
    EXPECT_FLOAT_EQ(child->weights.at(mesh.FindVertex(10)), 1.0f);
    EXPECT_TRUE(child->pendingWeights.empty());

    // The bounds enclose the vertex positions: x takes the values 4, -1 and 2, y takes -2, 3 and
    // 8.
    const auto& bounds = mesh.GetModelBounds();
    EXPECT_FLOAT_EQ(bounds.L, -1.0f);
    EXPECT_FLOAT_EQ(bounds.T, -2.0f);
    EXPECT_FLOAT_EQ(bounds.R, 4.0f);
    EXPECT_FLOAT_EQ(bounds.B, 8.0f);
}

TEST_F(AnimatedMeshTest, TracksSortKeysAndTheLaterTrackOfABoneWins)
{
    AnimatedMesh mesh;
    mesh.Load(ParseNode(kMesh));
    ASSERT_EQ(mesh.GetAnimations().size(), 2u);
    // For animations the later entry of a name wins: the second IDLE has no tracks and replaced
    // the one with a key at 9. The mesh manager does the reverse and keeps the first mesh of a
    // name.
    EXPECT_TRUE(mesh.GetAnimation(L"IDLE")->tracks.empty());

    const auto wave = mesh.GetAnimation(L"WAVE");
    ASSERT_NE(wave, nullptr);
    EXPECT_TRUE(wave->useIdentity);
    // Four tracks are listed, three of them for bone 30, and tracks are stored by bone.
    ASSERT_EQ(wave->tracks.size(), 2u);
    EXPECT_TRUE(wave->pendingTracks.empty());
    // The keyless last track of bone 30 replaced the others; the length comes from bone 31.
    EXPECT_TRUE(wave->tracks.at(mesh.FindBone(30))->keys.empty());
    // Were the length gathered while reading, the replaced tracks of bone 30 would leave 5 here.
    EXPECT_FLOAT_EQ(wave->length, 2.0f);

    const auto& keys = wave->tracks.at(mesh.FindBone(31))->keys;
    // The keys are read as 2, 1, 1. The two at time 1 have to keep their order, scale first and
    // centre second, so the sort must be stable.
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_FLOAT_EQ(keys[0]->time, 1.0f);
    EXPECT_FLOAT_EQ(keys[0]->pose.scale[0], 2.0f);
    EXPECT_FLOAT_EQ(keys[1]->time, 1.0f);
    // CENTER is a shorthand that sets the rotation centre and the scale centre together.
    EXPECT_FLOAT_EQ(keys[1]->pose.rotationCenter[1], 4.0f);
    EXPECT_FLOAT_EQ(keys[1]->pose.scaleCenter[0], 3.0f);
    EXPECT_FLOAT_EQ(keys[2]->time, 2.0f);
}

TEST_F(AnimatedMeshTest, SaveListsPartsByIDAndDropsUnknownReferences)
{
    managers.Add(EngineTextures(), L"SKIN", 4, 4);
    AnimatedMesh mesh;
    mesh.Load(ParseNode(kMesh));
    Engine::XML::Node saved(L"MESH");
    mesh.Save(saved);

    // Collects the ids in the order in which the entries were written, so a comparison checks the
    // order too.
    const auto ids = [&saved](const wchar_t* container, const wchar_t* entry) {
        std::vector<std::uint32_t> found;
        for (const auto* child : saved.GetChild(container)->GetChildren(entry)) {
            std::uint32_t id = 0;
            child->GetAttribute(id, L"ID");
            found.push_back(id);
        }
        return found;
    };
    // Read as 12, 10, 11. Sorting by id keeps the output independent of how the parts are held in
    // memory.
    EXPECT_EQ(ids(L"VERTICES", L"VERTEX"), (std::vector<std::uint32_t>{10, 11, 12}));
    EXPECT_EQ(ids(L"TEXTURES", L"TEXTUR"), (std::vector<std::uint32_t>{20, 21}));
    EXPECT_EQ(ids(L"BONES", L"BONE"), (std::vector<std::uint32_t>{30, 31}));

    const auto* face = saved.GetChild(L"FACES")->GetChild(L"FACE");
    EXPECT_NE(face->FindAttribute(L"VERTEX_0"), nullptr);
    // The unresolved corner is left out, so the unknown 99 doesn't come back on the next load.
    EXPECT_EQ(face->FindAttribute(L"VERTEX_1"), nullptr);
    // Texture coordinates are written even where the input had none.
    EXPECT_NE(face->FindAttribute(L"UV_2"), nullptr);
    // The index starts at 0, so this is the second bone, 31. The default weight of 1 is spelled
    // out, and the weight for vertex 77 is gone.
    const auto* child = saved.GetChild(L"BONES")->GetNthChild(L"BONE", 1);
    EXPECT_EQ(Text(*child), L"<BONE ID=\"31\" PARENT_BONE=\"30\" POSITION=\"1 1\">\n"
                            L"\t<VERTEXWEIGHT VERTEX=\"10\" WEIGHT=\"1\"/>\n"
                            L"\t<VERTEXWEIGHT VERTEX=\"11\" WEIGHT=\"0.25\"/>\n"
                            L"</BONE>");
    EXPECT_EQ(saved.GetChild(L"BONES")->GetChild(L"BONE")->FindAttribute(L"PARENT_BONE"), nullptr);

    // Animations by name, tracks by bone id, keys in time order; a key writes what it changes.
    const auto animations = saved.GetChild(L"ANIMATIONS")->GetChildren(L"ANIMATION");
    ASSERT_EQ(animations.size(), 2u);
    // IDLE sorts before WAVE, which puts WAVE at index 1. The CENTER shorthand comes out as its
    // two separate attributes.
    EXPECT_EQ(Text(*animations[1]), L"<ANIMATION NAME=\"WAVE\" USE_IDENTITY=\"1\">\n"
                                    L"\t<ANIMATED_BONE BONE=\"30\"/>\n"
                                    L"\t<ANIMATED_BONE BONE=\"31\">\n"
                                    L"\t\t<KEY TIME=\"1\" SCALE=\"2 2\"/>\n"
                                    L"\t\t<KEY TIME=\"1\" ROTATION_CENTER=\"3 4\" SCALE_CENTER=\"3 4\"/>\n"
                                    L"\t\t<KEY TIME=\"2\" ROTATION=\"90\"/>\n"
                                    L"\t</ANIMATED_BONE>\n"
                                    L"</ANIMATION>");
    // The flag is read from XML but not written, so it doesn't survive a save; the copy
    // constructor does carry it over.
    EXPECT_EQ(saved.FindAttribute(L"AUTO_UPDATE_ON_PLAY"), nullptr);

    // Read again, the saved mesh saves the same.
    AnimatedMesh again;
    again.Load(saved);
    Engine::XML::Node savedAgain(L"MESH");
    again.Save(savedAgain);
    // Compared with the first save and not with kMesh, whose order, unknown ids and shorthand that
    // save has already replaced.
    EXPECT_EQ(Text(savedAgain), Text(saved));
}

TEST_F(AnimatedMeshTest, EmptyContainersAreWrittenAndDefaultKeysAreNot)
{
    AnimatedMesh mesh;
    Engine::XML::Node saved(L"MESH");
    mesh.Save(saved);
    for (const wchar_t* container : {L"VERTICES", L"FACES", L"TEXTURES", L"BONES", L"ANIMATIONS"})
        EXPECT_NE(saved.GetChild(container), nullptr);
    // A mesh without a name goes by its id, written as text.
    EXPECT_EQ(saved.FindAttribute(L"NAME")->GetText(), std::to_wstring(mesh.GetID()));

    AnimatedBoneKey key;
    Engine::XML::Node node(L"KEY");
    key.Save(node);
    // TIME is written even at 0, the rest of a pose only where it differs from the default.
    EXPECT_EQ(Text(node), L"<KEY TIME=\"0\"/>");
}

TEST(AnimPartBaseClass, LoadedIDsRaiseTheCounter)
{
    NextIDGuard guard;
    AnimPartBaseClass::SetNextID(10);
    AnimatedMesh mesh;
    // Id 41 raises the counter to 42. The second vertex takes 42 when it is built, which makes 43,
    // and reading its id 5 doesn't lower that.
    mesh.Load(ParseNode(L"<MESH><VERTICES><VERTEX ID=\"41\"/><VERTEX ID=\"5\"/></VERTICES></MESH>"));
    EXPECT_EQ(AnimPartBaseClass::GetNextID(), 43u);
    EXPECT_EQ(Vertex().GetID(), 43u);

    // An id whose successor wraps to 0 leaves the counter alone.
    Vertex last;
    last.Load(ParseNode(L"<VERTEX ID=\"4294967295\"/>"));
    EXPECT_EQ(last.GetID(), 4294967295u);
    EXPECT_EQ(AnimPartBaseClass::GetNextID(), 45u);
}

TEST_F(AnimatedMeshTest, CopiesShareNothingButTextures)
{
    auto skin = managers.Add(EngineTextures(), L"SKIN", 4, 4);
    AnimatedMesh source;
    source.Load(ParseNode(kMesh));
    struct Listener : SigSlot::has_slots {
        int onUpdate(AnimatedMesh&, const float&) { return 0; }
    } listener;
    // Gives the source a live connection, so that the check for none on the copy means something.
    source.UpdateSignal.connect(&listener, &Listener::onUpdate);

    const std::uint32_t nextID = AnimPartBaseClass::GetNextID();
    AnimatedMesh copy(source);
    // Copying leaves the counter where it was, although the copy's own id differs from the
    // source's.
    EXPECT_EQ(AnimPartBaseClass::GetNextID(), nextID);
    EXPECT_NE(copy.GetID(), source.GetID());
    EXPECT_EQ(copy.GetName(), L"M");
    EXPECT_TRUE(copy.GetInstances().empty());
    EXPECT_FALSE(copy.UpdateSignal.has_connections());
    EXPECT_TRUE(copy.IsAutoUpdateOnPlay());

    // The same structure, in new objects.
    const auto copiedChild = copy.FindBone(31);
    ASSERT_NE(copiedChild, nullptr);
    EXPECT_NE(copiedChild, source.FindBone(31));
    // The links must lead to the copy's own parts. A parent still pointing into the source would
    // tie the copy to the source's pose and lifetime.
    EXPECT_EQ(copiedChild->parent.lock(), copy.FindBone(30));
    EXPECT_FLOAT_EQ(copiedChild->weights.at(copy.FindVertex(11)), 0.25f);
    const Face& face = *copy.GetFaces()[0];
    EXPECT_EQ(face.vertex[0], copy.FindVertex(10));
    EXPECT_EQ(face.vertex[1], nullptr);
    EXPECT_EQ(face.texture, copy.FindTexture(20));
    EXPECT_NE(face.texture, source.FindTexture(20));
    EXPECT_EQ(face.texture->texture.lock(), skin);
    const auto wave = copy.GetAnimation(L"WAVE");
    EXPECT_NE(wave, source.GetAnimation(L"WAVE"));
    EXPECT_NE(wave->GetID(), source.GetAnimation(L"WAVE")->GetID());
    EXPECT_EQ(wave->GetName(), L"WAVE");
    EXPECT_FLOAT_EQ(wave->length, 2.0f);
    // Tracks are keyed by bone object, so the copy needs new keys as well as new tracks; with the
    // old keys this lookup would find nothing.
    ASSERT_EQ(wave->tracks.count(copiedChild), 1u);

    // Changing the copy leaves the source alone.
    copiedChild->position = cml::vector2f(9.0f, 9.0f);
    wave->tracks.at(copiedChild)->keys[0]->time = 7.0f;
    copy.FindVertex(10)->position = cml::vector2f(5.0f, 5.0f);
    EXPECT_FLOAT_EQ(source.FindBone(31)->position[0], 1.0f);
    EXPECT_FLOAT_EQ(source.GetAnimation(L"WAVE")->tracks.at(source.FindBone(31))->keys[0]->time, 1.0f);
    EXPECT_FLOAT_EQ(source.FindVertex(10)->position[0], -1.0f);

    Engine::XML::Node fromSource(L"MESH");
    Engine::XML::Node fromCopy(L"MESH");
    source.Save(fromSource);
    // A fresh copy is saved here, since the one above has been changed by now.
    AnimatedMesh(source).Save(fromCopy);
    EXPECT_EQ(Text(fromCopy), Text(fromSource));
}

TEST(AnimationInstance, SavesEveryKeyAndPlayTypeMemberByMember)
{
    AnimationInstance instance;
    instance.Load(ParseNode(L"<INSTANCE NAME=\"I\" PLAY=\"1\" PLAY_TYPE=\"LOOP WITH_CARRY_OVER\" ANIMSPEED=\"2\" "
                            L"TIME=\"0.5\" TIME_CARRY=\"3\" ANIMATION=\"WAVE\"/>"));
    EXPECT_TRUE(instance.playing);
    // The two names in the text are combined into one number, 5.
    EXPECT_EQ(instance.playType, 5u);
    EXPECT_EQ(instance.carry, 3);
    EXPECT_EQ(instance.animationName, L"WAVE");

    Engine::XML::Node saved(L"INSTANCE");
    instance.Save(saved);
    // Each member that matches 5 is written with a space after it. That adds ONCE, which the input
    // didn't name, so the written text needn't equal the text that was read.
    EXPECT_EQ(Text(saved), L"<INSTANCE NAME=\"I\" PLAY=\"1\" PLAY_TYPE=\"ONCE LOOP WITH_CARRY_OVER \" ANIMSPEED=\"2\" "
                           L"TIME=\"0.5\" TIME_CARRY=\"3\" ANIMATION=\"WAVE\"/>");

    // The referenced animation's name wins over the stored one.
    instance.animation = std::make_shared<Animation>();
    instance.animation->SetName(L"RUN");
    Engine::XML::Node again(L"INSTANCE");
    instance.Save(again);
    EXPECT_EQ(again.FindAttribute(L"ANIMATION")->GetText(), L"RUN");

    AnimationInstance unnamed;
    EXPECT_EQ(unnamed.GetName(), std::to_wstring(unnamed.GetID()));
    EXPECT_EQ(unnamed.speed, 1.0f);
}

} // namespace
