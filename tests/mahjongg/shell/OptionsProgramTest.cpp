// The real program, headless, on its options screen (the tests' menu file shows it over the test
// screen) with a profile file whose active player is Anna: the mouse drags the sound slider to 80
// and unticks the tutorial box; at exit Anna's profile holds both, and the next start shows the
// knob at 80.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "engine/engine/foundation/Attribute.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/Property.h"
#include "engine/engine/resources/NodeFile.h"

namespace OptionsProgram {

using Engine::XML::Node;
using ProgramRun::Describe;
using ProgramRun::Screenshot;

// The gold of a slider's knob and a ticked box; the rail's strip is white to blue.
bool IsButtonFace(const ProgramRun::Pixel& p) { return p.r > p.b + 60 && p.g > p.b + 20; }

// The save folder the program writes "profile.prf" and its screenshots into.
const std::filesystem::path kSaveFolder = std::filesystem::path("data") / "Verdalune Mahjong";

// A profile node as the manager writes it: its name and its variables.
Node Profil(const std::wstring& name, const std::vector<std::pair<std::wstring, std::wstring>>& variables)
{
    Node profil(L"PROFIL");
    profil.AddChild(Node(L"NAME")).GetProperties().emplace_back(name);
    for (const auto& [variable, value] : variables) {
        Node& entry = profil.AddChild(Node(L"VALUE"));
        entry.AddAttribute(Engine::XML::Attribute(L"NAME", variable));
        entry.AddAttribute(Engine::XML::Attribute(L"VALUE", value));
    }
    profil.AddChild(Node(L"VARIABLES"));
    return profil;
}

// The variables of the named profile in the file, and which profile is active.
struct StoredProfiles {
    std::vector<std::pair<std::wstring, std::wstring>> variables;
    std::wstring active;
};

StoredProfiles ReadProfiles(const TestSupport::TempFolder& folder, const std::wstring& name)
{
    const std::string bytes = folder.Read((kSaveFolder / "profile.prf").string());
    Node root;
    EXPECT_TRUE(Engine::XML::NodeFile::FromBytes(
        root, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
    StoredProfiles stored;
    for (const Node* profil : root.GetChildren(L"PROFIL")) {
        const Node* names = profil->GetChild(L"NAME");
        if (names == nullptr || names->GetProperties().empty() || names->GetProperties().front().GetText() != name)
            continue;
        for (const Node* value : profil->GetChildren(L"VALUE")) {
            std::wstring variable;
            std::wstring text;
            value->GetAttribute(variable, L"NAME");
            value->GetAttribute(text, L"VALUE");
            stored.variables.emplace_back(variable, text);
        }
    }
    if (const Node* active = root.GetChild(L"ACTIVE_PROFIL"); active != nullptr && !active->GetProperties().empty())
        stored.active = active->GetProperties().front().GetText();
    return stored;
}

std::wstring Variable(const StoredProfiles& stored, const std::wstring& name)
{
    for (const auto& [variable, value] : stored.variables) {
        if (variable == name)
            return value;
    }
    return L"(none)";
}

// The places of the options screen's windows on a screen of the size (see the test).
struct Places {
    Places(double screenWidth, double screenHeight)
    {
        const double left = 0.1 * screenWidth;
        const double top = 0.1 * screenHeight;
        const double width = 0.8 * screenWidth;
        const double height = 0.8 * screenHeight;
        const double rowLeft = left + 0.02 * width;
        const double rowWidth = 0.96 * width;
        railLeft = rowLeft + 0.25 * rowWidth;
        railWidth = 0.7 * rowWidth;
        railY = top + 0.07 * height;
        boxX = left + 0.045 * width;
        boxY = top + 0.48 * height;
        // The language panel (0.25, 0.82)-(0.75, 0.94) of the window; its button "previous"
        // spans 0 to 0.12 of the panel's width.
        previousLanguageX = left + (0.25 + 0.06 * 0.5) * width;
        languageY = top + 0.88 * height;
    }
    // The knob's middle for a value from 0 to 100.
    double KnobX(double value) const { return railLeft + (0.03 + 0.94 * value / 100.0) * railWidth; }

    double railLeft = 0;
    double railWidth = 0;
    double railY = 0;
    double boxX = 0;
    double boxY = 0;
    double previousLanguageX = 0;
    double languageY = 0;
};

// The profile file with the players in their order and the active one.
void WritePlayers(const TestSupport::TempFolder& folder, const std::vector<Node>& players, const std::wstring& active)
{
    Node root(L"PROFILMANAGER");
    for (const Node& player : players)
        root.AddChild(player);
    root.AddChild(Node(L"ACTIVE_PROFIL")).GetProperties().emplace_back(active);
    root.AddChild(Node(L"VARIABLES"));
    const std::vector<std::uint8_t> file = Engine::XML::NodeFile::ToBytes(root, false);
    folder.Write((kSaveFolder / "profile.prf").string(), std::string(file.begin(), file.end()));
}

// Once the options window has blended in, the sound slider's knob dragged from 50 to 80; each
// line waits for a frame that took the one before.
ProgramRun::StepScript DragTheVolume(const Places& at)
{
    ProgramRun::StepScript script(ProgramRun::kStarted + ProgramRun::Wait("WINDOW OPTIONS"));
    script.Pause(500);
    script.Move(at.KnobX(50), at.railY);
    script.Step("LBUTTONDOWN", at.KnobX(50), at.railY);
    script.Move(at.KnobX(65), at.railY);
    script.Move(at.KnobX(80), at.railY);
    script.Step("LBUTTONUP", at.KnobX(80), at.railY);
    return script;
}

TEST(Program, TheOptionsScreenStoresTheActivePlayersChoicesAndShowsThemAtTheNextStart)
{
    constexpr int kScale = ProgramRun::kTimeScale;
    // Where options.gui puts its windows on a screen of 1024 x 768: the window "OPTIONS" covers
    // (0.1, 0.1)-(0.9, 0.9) of the screen; the sound slider's row (0.02, 0.03)-(0.98, 0.11) of
    // it; the rail (0.25, 0.3)-(0.95, 0.7) of the row, with a knob of 0.06 of the rail that
    // stands at 0.03 + 0.94 f for the fraction f of the range; the box "TUT_TUTORIAL"
    // (0.02, 0.45)-(0.07, 0.51) of the window.
    const Places at(1024, 768);
    TestSupport::TempFolder folder;
    ProgramRun::CopyContent(folder, ProgramRun::kMouseGUIContent, ProgramRun::kOptionsMenu);
    // Bert comes first in the file; Anna is the active player.
    WritePlayers(folder, {Profil(L"Bert", {{L"SOUND_VOLUME", L"20"}}), Profil(L"Anna", {})}, L"Anna");

    ProgramRun::StepScript script = DragTheVolume(at);
    script.Move(at.boxX, at.boxY);
    script.Click(at.boxX, at.boxY);
    script.Close();

    ASSERT_EQ(ProgramRun::RunProgram(folder, script.text, "", 60 * kScale), 0)
        << folder.Read("program.out");
    StoredProfiles anna = ReadProfiles(folder, L"Anna");
    EXPECT_EQ(anna.active, L"Anna");
    EXPECT_EQ(Variable(anna, L"SOUND_VOLUME"), L"80") << folder.Read("Logs/log.log");
    EXPECT_EQ(Variable(anna, L"SHOW_TUTORIALS"), L"0");
    EXPECT_EQ(Variable(ReadProfiles(folder, L"Bert"), L"SOUND_VOLUME"), L"20");

    // The next start: the knob stands at 80, the box is unticked.
    ProgramRun::StepScript second(ProgramRun::kStarted + ProgramRun::Wait("WINDOW OPTIONS"));
    second.Pause(500);
    second.Screenshot();
    second.Close();
    const Screenshot shot = ProgramRun::RunForOneScreenshot(folder, second.text);
    // The first run saved the configuration with the window it had; the screen is that size.
    ASSERT_GT(shot.width, 0);
    const Places shown(shot.width, shot.height);
    const auto pixel = [&shot](double x, double y) { return shot.At(x, y); };
    EXPECT_TRUE(IsButtonFace(pixel(shown.KnobX(80), shown.railY)))
        << "the knob at 80 " << Describe(pixel(shown.KnobX(80), shown.railY));
    EXPECT_FALSE(IsButtonFace(pixel(shown.KnobX(50), shown.railY)))
        << "no knob at 50 " << Describe(pixel(shown.KnobX(50), shown.railY));
    EXPECT_FALSE(IsButtonFace(pixel(shown.boxX, shown.boxY)))
        << "the tutorial box unticked " << Describe(pixel(shown.boxX, shown.boxY));
    EXPECT_EQ(Variable(ReadProfiles(folder, L"Anna"), L"SOUND_VOLUME"), L"80");
}

// With the loops on workers the options answer the input loop's worker while the update and
// render loops run: the dragged volume reaches the active player's profile, the language chosen
// (English by "Init.ini", the button "previous" then picks German) the configuration. The
// sanitizer builds run it under their checks.
TEST(Program, WithLoopWorkersTheOptionsScreenStoresADraggedVolumeAndAChosenLanguage)
{
    constexpr int kScale = ProgramRun::kTimeScale;
    const Places at(1024, 768);
    TestSupport::TempFolder folder;
    ProgramRun::CopyContent(folder, ProgramRun::kMouseGUIContent, ProgramRun::kOptionsMenu);
    WritePlayers(folder, {Profil(L"Anna", {})}, L"Anna");

    ProgramRun::StepScript script = DragTheVolume(at);
    script.Move(at.previousLanguageX, at.languageY);
    script.Click(at.previousLanguageX, at.languageY);
    // The worker loops take a widget's choice at the next update step.
    script.Frames(3);
    script.Close();

    ASSERT_EQ(ProgramRun::RunProgram(folder, script.text, "-THREADS 'RENDER UPDATE INPUT'",
                                     60 * kScale),
              0)
        << folder.Read("program.out");
    EXPECT_EQ(Variable(ReadProfiles(folder, L"Anna"), L"SOUND_VOLUME"), L"80") << folder.Read("Logs/log.log");
    // The language is the configuration's, not the player's.
    const std::string bytes = folder.Read((kSaveFolder / "config.cfg").string());
    Node config;
    ASSERT_TRUE(Engine::XML::NodeFile::FromBytes(
        config, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
    const Node* language = config.GetChild(L"LANGUAGE");
    ASSERT_NE(language, nullptr);
    std::wstring active;
    language->GetAttribute(active, L"ACTIVE_LANGUAGE");
    EXPECT_EQ(active, L"GER");
}

} // namespace OptionsProgram
