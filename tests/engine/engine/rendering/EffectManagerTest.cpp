/*
 * Loads small effect lists from a memory file system and checks which effects and macros the
 * manager ends up with. Each test writes its XML through the fixture, calls Load and then looks
 * effects up by name, the lookups giving weak pointers that must be locked. The file system and
 * the effect root folder are process-wide while a test runs, and the files member puts both back
 * at its end.
 */
#include "engine/engine/rendering/EffectManager.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/LogLines.h"
#include "RecordingEffect.h"
#include "EffectFiles.h"
#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/rendering/Effect.h"
#include "engine/engine/resources/File.h"

namespace {

using Engine::EffectMacro;
using Engine::EffectMacroList;
using TestSupport::RecordingEffectManager;

// Effect lists in a temporary folder that is also the effect root folder.
class EffectLists : public ::testing::Test {
protected:
    void Write(const std::string& name, const std::string& text) { files.Write(name, text); }

    // Keeps the order in which the effects are returned, since the tests compare that order too.
    static std::vector<std::wstring> Names(const std::vector<std::shared_ptr<Engine::Effect>>& effects)
    {
        std::vector<std::wstring> names;
        for (const auto& effect : effects)
            names.push_back(effect->GetName());
        return names;
    }

    // Declared before manager, so the files and the root folder are in place before the manager is
    // built and remain until after it is destroyed.
    TestSupport::EffectFiles files;
    RecordingEffectManager manager;
};

// The second "A" is dropped whole, so X stays "first". HALF has no definition and is left out of
// the defaults.
TEST_F(EffectLists, ARepeatedNameKeepsTheFirstAndASecondLoadAddsOnlyMacros)
{
    Write("list.eff", "<LIST>"
                      "<DEFAULT_MACROS><MACRO NAME=\"D\" DEFINITION=\"1\"/><MACRO NAME=\"HALF\"/></DEFAULT_MACROS>"
                      "<EFFECT NAME=\"A\"><MACRO NAME=\"X\" DEFINITION=\"first\"/></EFFECT>"
                      "<EFFECT NAME=\"B\"/>"
                      "<EFFECT NAME=\"A\"><MACRO NAME=\"X\" DEFINITION=\"third\"/></EFFECT>"
                      "</LIST>");
    manager.Load(std::wstring(L"list.eff"));
    EXPECT_EQ(Names(manager.GetAll()), (std::vector<std::wstring>{L"A", L"B"}));
    const auto a = manager.GetEffect(L"A").lock();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetOwnMacros(), (EffectMacroList{{L"X", L"first"}}));
    EXPECT_EQ(manager.GetDefaultMacros(), (EffectMacroList{{L"D", L"1"}}));

    manager.Load(std::wstring(L"list.eff"));
    EXPECT_EQ(manager.GetAll().size(), 2u);
    // The same object must survive the second load, or pointers held elsewhere would expire.
    // Default macros are appended without a check for duplicates, which is why D is then listed
    // twice.
    EXPECT_EQ(manager.GetEffect(L"A").lock(), a);
    EXPECT_EQ(manager.GetDefaultMacros(), (EffectMacroList{{L"D", L"1"}, {L"D", L"1"}}));
}

// Effects without a name share the same default name, so the second falls under the rule for
// repeated names and its macro TWO is lost.
TEST_F(EffectLists, TwoNamelessEffectsKeepOne)
{
    Write("nameless.eff", "<LIST><EFFECT><MACRO NAME=\"ONE\" DEFINITION=\"1\"/></EFFECT>"
                          "<EFFECT><MACRO NAME=\"TWO\" DEFINITION=\"2\"/></EFFECT></LIST>");
    manager.Load(std::wstring(L"nameless.eff"));
    EXPECT_EQ(Names(manager.GetAll()), std::vector<std::wstring>{L"New D3DEffect"});
    EXPECT_EQ(manager.GetEffect(L"New D3DEffect").lock()->GetOwnMacros(), (EffectMacroList{{L"ONE", L"1"}}));
}

// Sub-effects come back sorted by name, not in file order, and the repeated FFD is dropped. The
// defaults precede an effect's own macros, and those of the parent are not inherited: PARENT stays
// unreplaced in NORMAL's text.
TEST_F(EffectLists, AGroupReachesItsSubEffectsWhichSeeDefaultsAndTheirOwnMacros)
{
    Write("sprite.eff", "<LIST><DEFAULT_MACROS><MACRO NAME=\"D\" DEFINITION=\"1\"/></DEFAULT_MACROS>"
                        "<EFFECT NAME=\"SPRITES\"><MACRO NAME=\"PARENT\" DEFINITION=\"1\"/>"
                        "<EFFECT NAME=\"NORMAL\"><MACRO NAME=\"OWN\" DEFINITION=\"2\"/></EFFECT>"
                        "<EFFECT NAME=\"FFD\"/><EFFECT NAME=\"DEFAULT\"/><EFFECT NAME=\"FFD\"/>"
                        "</EFFECT></LIST>");
    manager.Load(std::wstring(L"sprite.eff"));
    const auto sprites = manager.GetEffect(L"SPRITES").lock();
    ASSERT_TRUE(sprites);
    EXPECT_EQ(Names(sprites->GetSubEffects()), (std::vector<std::wstring>{L"DEFAULT", L"FFD", L"NORMAL"}));
    const auto normal = sprites->GetSubEffect(L"NORMAL").lock();
    ASSERT_TRUE(normal);
    EXPECT_EQ(normal->GetMacros(), (EffectMacroList{{L"D", L"1"}, {L"OWN", L"2"}}));
    EXPECT_EQ(sprites->GetMacros(), (EffectMacroList{{L"D", L"1"}, {L"PARENT", L"1"}}));
    EXPECT_EQ(normal->Preprocess(L"D OWN PARENT"), L"1 2 PARENT");
}

TEST_F(EffectLists, ABareNameIsFoundUnderTheRootFolderAndAMissingListIsLogged)
{
    files.WriteInRoot("deep.eff", "<LIST><EFFECT NAME=\"POSTEFFECTS\"/></LIST>");
    manager.Load(std::wstring(L"deep.eff"));
    EXPECT_FALSE(manager.GetEffect(L"POSTEFFECTS").expired());

    // The message about a missing list belongs to this category, so it is enabled for the load and
    // then set back. The capture starts after the first Load, so that one adds nothing to the
    // single message expected.
    const bool oldFileIo = Engine::Log::IsConsoleEnabled(L"FILEIO");
    Engine::Log::SetConsoleCategory(L"FILEIO", true);
    Engine::LogCapture capture;
    manager.Load(std::wstring(L"missing.eff"));
    Engine::Log::SetConsoleCategory(L"FILEIO", oldFileIo);
    EXPECT_EQ(TestSupport::LogMessages(capture),
              std::vector<std::wstring>{L"Engine::EffectManager::Load missing.eff not found!"});
}

TEST_F(EffectLists, EffectFilesOpenByNameOrUnderTheRootFolder)
{
    files.WriteInRoot("shader.fx", "technique T {}");
    Engine::File file;
    ASSERT_TRUE(Engine::EffectManager::LoadEffectFile(file, L"shader.fx"));
    EXPECT_EQ(file.GetText(), L"technique T {}");
    // The root folder already ends in a backslash and the lookup adds another, so the name holds
    // two. WriteInRoot has to store the file under the same spelling.
    EXPECT_EQ(file.GetFileName(), L"Effects\\\\shader.fx");
}

} // namespace
