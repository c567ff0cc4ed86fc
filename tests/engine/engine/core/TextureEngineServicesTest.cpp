// What textures take from the engine's other managers: the language manager's language-changed
// signal and the animation manager's default animations.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/engine/animation/Animation2D.h"
#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/foundation/FakeEnvironment.h"
#include "engine/engine/foundation/IEnvironmentLookup.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/rendering/TextureLoadParams.h"
#include "engine/engine/resources/Environment.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "support/CpuTexture2D.h"
#include "support/CpuTextureManager.h"
#include "support/EngineReset.h"
#include "support/MakeNode.h"
#include "support/TextureFiles.h"

namespace {

using Engine::MyEngine;
using TestSupport::CpuTexture2D;
using TestSupport::Rgba;

using TestSupport::ParseNode;

// The engine's environment answers read conditions again once the fake one, made after this,
// is gone. The engine's language manager is left alone (its active language is configuration
// that other tests read): the test announces languages on its signal as the manager does.
class EngineLookupBack {
public:
    // The engine is built first: building it installs its own environment as the lookup.
    EngineLookupBack() { MyEngine::Instance(); }
    ~EngineLookupBack() { Engine::SetEnvironmentLookup(MyEngine::Instance().GetEnvironment()); }
};

// As the language manager activates a language: the variable first, then the announcement.
void SwitchLanguage(Fake::Environment& environment, const std::wstring& name)
{
    environment.SetVariable(L"LANGUAGE", name);
    MyEngine::Instance().GetLanguageChangedSignal().emit(name);
}

float RedOf(CpuTexture2D& texture)
{
    Engine::Texture2D::Color color(0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(texture.ReadPixel(color, 0, 0));
    return color[0];
}

TEST(LanguageDependentTexture, FollowsEachLanguageSwitchOnceWithTheFileOfTheNewLanguage)
{
    TestSupport::TextureFiles files;
    files.WritePng(L"flag_one.png", 2, 2, [](int, int) { return Rgba{255, 0, 0, 255}; });
    files.WritePng(L"flag_two.png", 2, 2, [](int, int) { return Rgba{0, 0, 255, 255}; });
    const EngineLookupBack lookupBack;
    Fake::Environment environment;
    environment.SetVariable(L"LANGUAGE", L"TEXONE");

    // The reader keeps both files only when told to: it drops children whose condition fails.
    const Engine::XML::Node description = ParseNode(
        L"<TEXTUR2D NAME=\"Flag\" DEPENDS_ON_LANGUAGE=\"1\" XML_REMOVE_READABLE=\"0\">"
        L"<FILE FILE_NAME=\"flag_one.png\"><XML_READABLE KEY=\"LANGUAGE\" VALUE=\"TEXONE\" DEFAULT=\"0\"/></FILE>"
        L"<FILE FILE_NAME=\"flag_two.png\"><XML_READABLE KEY=\"LANGUAGE\" VALUE=\"TEXTWO\" DEFAULT=\"0\"/></FILE>"
        L"</TEXTUR2D>");
    CpuTexture2D texture;
    ASSERT_TRUE(texture.CreateFromNode(description, Engine::TextureLoadParams()).ok);
    // Loaded twice, connected once.
    texture.Load(description);
    EXPECT_TRUE(texture.IsLanguageDependent());
    EXPECT_EQ(texture.GetFileName(), L"flag_one.png");
    EXPECT_FLOAT_EQ(RedOf(texture), 1.0f);
    const int made = texture.createCalls;

    SwitchLanguage(environment, L"TEXTWO");
    EXPECT_EQ(texture.createCalls, made + 1);
    EXPECT_EQ(texture.GetFileName(), L"flag_two.png");
    EXPECT_FLOAT_EQ(RedOf(texture), 0.0f);

    SwitchLanguage(environment, L"TEXONE");
    EXPECT_EQ(texture.createCalls, made + 2);
    EXPECT_FLOAT_EQ(RedOf(texture), 1.0f);

    // A new description forgets the language.
    Engine::Texture2DInfo info;
    info.width = 2;
    info.height = 2;
    ASSERT_TRUE(texture.CreateFromUserEingabe(info).ok);
    EXPECT_FALSE(texture.IsLanguageDependent());
    const int recreated = texture.createCalls;
    SwitchLanguage(environment, L"TEXTWO");
    EXPECT_EQ(texture.createCalls, recreated);
}

// The texture of a one-frame animation's only part.
std::shared_ptr<Engine::Texture2D> FrameTexture(const Engine::Animation2D& animation)
{
    return animation.GetFrames().at(0).parts.at(0).texture.lock();
}

TEST(TextureListAnimations, DefaultAnimationsGoToTheGivenManagerElseToTheEngines)
{
    TestSupport::TextureFiles files;
    files.WritePng(L"sheet.png", 8, 8);
    files.WritePng(L"Anim\\found.png", 4, 4);
    TestSupport::CpuTextureManager textures;
    Engine::AnimationManager own;
    textures.Load(ParseNode(L"<LIST><AUTO_SEARCH_TEXTURES FOLDER=\"Anim\\*.png\" CREATE_ANIMATION=\"1\"/>"
                            L"<TEXTUR2D NAME=\"AnimSheet\" FILE_NAME=\"sheet.png\" CREATE_DEFAULT_ANIMATION=\"1\">"
                            L"<TEX_PART NAME=\"AnimPart\" R=\"4\" B=\"4\" CREATE_DEFAULT_ANIMATION=\"1\""
                            L" DEFAULT_ANIMATION_NAME=\"Walk\"/>"
                            L"<TEX_PART NAME=\"Still\" L=\"4\" R=\"8\" B=\"4\"/>"
                            L"</TEXTUR2D></LIST>"),
                  &own, Engine::TextureLoadParams());

    const auto sheet = own.Get(L"AnimSheet");
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->GetFrames().size(), 1u);
    EXPECT_EQ(FrameTexture(*sheet), textures.GetTexture2D(L"AnimSheet").lock());
    EXPECT_EQ(&sheet->GetManager(), &own);
    ASSERT_TRUE(own.Get(L"Walk"));
    EXPECT_EQ(FrameTexture(*own.Get(L"Walk")), textures.GetTexture2D(L"AnimPart").lock());
    EXPECT_EQ(own.GetAll().size(), 2u);
    // Found files name their animations after the file, in the engine's default manager.
    Engine::AnimationManager& engines = *MyEngine::Instance().GetAnimationManager();
    ASSERT_TRUE(engines.Get(L"Anim\\found.png"));
    EXPECT_EQ(FrameTexture(*engines.Get(L"Anim\\found.png")),
              textures.GetTexture2D(L"Anim\\found.png").lock());
    EXPECT_FALSE(own.AddDefaultAnimationFromTexture(L"Walk", textures.GetTexture2D(L"Still")));
    engines.RemoveByName(L"Anim\\found.png");
}

} // namespace
