// Combination sets checked against the bank-0 states of the selected key and mouse plug-ins.

#include "engine/engine/input/InputKombo.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/engine/foundation/VirtualKeyCode.h"
#include "engine/engine/input/InputControl.h"
#include "engine/engine/resources/NodeFile.h"
#include "InputControlFixture.h"

namespace {

using Engine::InputKombo;
using Engine::VirtualKeyCode;

// Holds the return value and the output arguments of one check. The fields start at recognisable
// values, so a test can tell an output that was never written: a strength still at -10000 means no
// combination contributed.
struct Result {
    bool holds = false;
    float value = 0.0f;
    float strength = -10000.0f;
    float position = 0.0f;
    wchar_t typed = 0;
    std::int32_t keyCode = 255;
    bool axisFired = false;
};

class InputKomboTest : public InputTests::InputControlTest {
protected:
    // Builds a set from its XML text, the same way a loaded configuration would reach it. In that
    // text each list entry stands between "| and |".
    static InputKombo Kombo(const std::wstring& text)
    {
        InputKombo kombo;
        kombo.Load(InputTests::ParseNode(text));
        return kombo;
    }
    // Starts from a fresh Result on each call, so nothing carries over from an earlier check of
    // the same set.
    static Result Check(const InputKombo& kombo)
    {
        Result r;
        r.holds = kombo.Check(r.value, r.strength, r.position, r.typed, r.keyCode, r.axisFired);
        return r;
    }
    void Press(std::uint32_t key) { keys->KeyPressed(key); }
};

TEST_F(InputKomboTest, AHeldKeyInDownModeGivesValueAndStrengthOne)
{
    const InputKombo kombo = Kombo(L"<KOMBO><KEYCOMBO>\"|VKC_A|\"</KEYCOMBO></KOMBO>");
    // Checked before the press as well, so that the later success can only come from the key.
    EXPECT_FALSE(Check(kombo).holds);
    Press('A');
    const Result r = Check(kombo);
    EXPECT_TRUE(r.holds);
    EXPECT_FLOAT_EQ(r.value, 1.0f);
    EXPECT_FLOAT_EQ(r.strength, 1.0f);
    EXPECT_FALSE(r.axisFired);
}

TEST_F(InputKomboTest, TheMouseMovingLeftOnAPlusMinusAxisGivesASignedValue)
{
    // The axis list is read in pairs, first the axis and then its direction. With PLUS_MINUS a
    // movement of -5 keeps its sign in the value, while the strength is its size, 5.
    const InputKombo kombo = Kombo(L"<KOMBO><MOUSEAXIS_KOMBO>\"|X|\"\"|PLUS_MINUS|\"</MOUSEAXIS_KOMBO></KOMBO>");
    mouse->state.AddDeltas({-5, 0, 0});
    const Result r = Check(kombo);
    EXPECT_TRUE(r.holds);
    EXPECT_FLOAT_EQ(r.value, -5.0f);
    EXPECT_FLOAT_EQ(r.strength, 5.0f);
    EXPECT_TRUE(r.axisFired);
}

TEST_F(InputKomboTest, AnAxisKomboWithASingleValueHasNoAxesAndNeverHolds)
{
    const InputKombo kombo = Kombo(L"<KOMBO><MOUSEAXIS_KOMBO>\"|X|\"</MOUSEAXIS_KOMBO></KOMBO>");
    // The combination itself stays in the set although its unpaired axis was dropped. That is why
    // the set fails: without any combination it would be empty, and an empty set holds.
    ASSERT_EQ(kombo.mouseAxisKombos.size(), 1u);
    EXPECT_TRUE(kombo.mouseAxisKombos[0].axes.empty());
    mouse->state.AddDeltas({-5, 0, 0});
    EXPECT_FALSE(Check(kombo).holds);
}

TEST_F(InputKomboTest, TheVirtualKeyboardStopsKeyKombosUnlessIgnoredYetTheTypedCharacterIsTaken)
{
    // The key really is down, so the failure below can only be caused by the virtual keyboard.
    Press('A');
    KeyState().SetLastTypedCharacter(L'a');
    KeyState().SetLastKey('A');
    KeyState().SetVirtualKeyboard(true);
    const Result blocked = Check(Kombo(L"<KOMBO><KEYCOMBO>\"|VKC_A|\"</KEYCOMBO></KOMBO>"));
    EXPECT_FALSE(blocked.holds);
    // The typed character and key code are handed out even though the set fails, so a caller may
    // find them filled when the check returned false.
    EXPECT_EQ(blocked.typed, L'a');
    EXPECT_EQ(blocked.keyCode, static_cast<std::int32_t>('A'));
    EXPECT_TRUE(Check(Kombo(L"<KOMBO IGNORE_VIRTUALKEYBOARD=\"1\"><KEYCOMBO>\"|VKC_A|\"</KEYCOMBO></KOMBO>")).holds);
    // Mouse combinations are not concerned.
    mouse->state.Press(Engine::MouseButton::LEFT);
    EXPECT_TRUE(Check(Kombo(L"<KOMBO><MOUSEBUTTON_KOMBO>\"|LEFT|\"</MOUSEBUTTON_KOMBO></KOMBO>")).holds);
    KeyState().SetVirtualKeyboard(false);
}

TEST_F(InputKomboTest, KeyModesAndEmptyKeyLists)
{
    // upHolds is the expected answer while A is released, downHolds the one while A is pressed. No
    // other key is touched.
    struct Case {
        const wchar_t* kombo;
        bool upHolds;
        bool downHolds;
    };
    // An empty key list asks about the keyboard as a whole: in DOWN mode it holds once a key is
    // down, in UP mode while none is. The third row asks for B to be up and sets ONLY_THESE to 0,
    // so pressing A does not disturb it and it holds both times.
    const Case cases[] = {
        {L"<KOMBO><KEYCOMBO/></KOMBO>", false, true},
        {L"<KOMBO><KEYCOMBO INPUT_MODE=\"UP\"/></KOMBO>", true, false},
        {L"<KOMBO><KEYCOMBO INPUT_MODE=\"UP\" ONLY_THESE=\"0\">\"|VKC_B|\"</KEYCOMBO></KOMBO>", true, true},
        {L"<KOMBO><KEYCOMBO INPUT_MODE=\"PRESSED\">\"|VKC_A|\"</KEYCOMBO></KOMBO>", false, true},
        // An unknown mode reads as the number 0: DOWN.
        {L"<KOMBO><KEYCOMBO INPUT_MODE=\"HELD\">\"|VKC_A|\"</KEYCOMBO></KOMBO>", false, true},
        {L"<KOMBO><KEYCOMBO ONLY_THESE=\"0\">\"|VKC_A|\"</KEYCOMBO></KOMBO>", false, true},
    };
    for (const Case& c : cases) {
        const InputKombo kombo = Kombo(c.kombo);
        // The previous round left A pressed, so it has to be released before the first check.
        keys->KeyReleased('A');
        // The length of the text is printed on failure to help tell which row failed.
        EXPECT_EQ(Check(kombo).holds, c.upHolds) << std::wstring(c.kombo).size();
        Press('A');
        EXPECT_EQ(Check(kombo).holds, c.downHolds) << std::wstring(c.kombo).size();
    }
    EXPECT_EQ(Kombo(L"<KOMBO><KEYCOMBO INPUT_MODE=\"HELD\"/></KOMBO>").keyKombos[0].mode, Engine::InputMode::DOWN);
}

TEST_F(InputKomboTest, FailingOwnKombosLeaveTheSubSetsUnchecked)
{
    // The sub-set's key is down, but the set's own key is not: nothing of the sub-set counts.
    const InputKombo kombo = Kombo(L"<KOMBO><KEYCOMBO ONLY_THESE=\"0\">\"|VKC_A|\"</KEYCOMBO>"
                                   L"<SUB_KOMBO><KEYCOMBO ONLY_THESE=\"0\">\"|VKC_B|\"</KEYCOMBO>"
                                   L"<SENSITIVITY/></SUB_KOMBO></KOMBO>");
    Press('B');
    const Result r = Check(kombo);
    EXPECT_FALSE(r.holds);
    EXPECT_FLOAT_EQ(r.value, 0.0f);
    // Still the starting value of Result, so the check stopped before the sub-set could write its
    // strength.
    EXPECT_FLOAT_EQ(r.strength, -10000.0f);
}

TEST_F(InputKomboTest, OwnKomboAndOneOfTwoSubSetsHold)
{
    // Sub-sets are alternatives, but the set's own combination must hold as well. ONLY_THESE is 0
    // throughout because A and B are down together at the end, and neither combination may object
    // to the other's key.
    const InputKombo kombo = Kombo(L"<KOMBO><KEYCOMBO ONLY_THESE=\"0\">\"|VKC_A|\"</KEYCOMBO>"
                                   L"<SUB_KOMBO><KEYCOMBO ONLY_THESE=\"0\">\"|VKC_C|\"</KEYCOMBO></SUB_KOMBO>"
                                   L"<SUB_KOMBO><KEYCOMBO ONLY_THESE=\"0\">\"|VKC_B|\"</KEYCOMBO></SUB_KOMBO></KOMBO>");
    Press('A');
    EXPECT_FALSE(Check(kombo).holds);
    Press('B');
    EXPECT_TRUE(Check(kombo).holds);
}

TEST_F(InputKomboTest, AnEmptySetAlwaysHoldsAndASetOfReferencesOnlyWhileOneIsActive)
{
    // A set without combinations, sub-sets or references has nothing that could fail.
    EXPECT_TRUE(Check(InputKombo()).holds);
    LoadControls(L"<CONTROL NAME=\"A\"><KOMBO><KEYCOMBO>\"|VKC_A|\"</KEYCOMBO></KOMBO></CONTROL>"
                 L"<CONTROL NAME=\"REF\"><KOMBO><INPUTCONTROLKOMBOS>\"|A|\"\"|MISSING|\"</INPUTCONTROLKOMBOS></KOMBO></CONTROL>");
    const InputKombo& references = Control(L"REF").GetKombos().at(0);
    // Only A remains. The missing name neither fails the load nor leaves an entry behind.
    ASSERT_EQ(references.controlKombos.size(), 1u) << "a name that finds no control is dropped";
    EXPECT_FALSE(Check(references).holds);
    Press('A');
    // A reference takes over what the named control found, so A is checked first, in a new frame.
    // Its value of 1 then comes through the referring set.
    Engine::InputFrameCounter++;
    Control(L"A").Check(true);
    const Result r = Check(references);
    EXPECT_TRUE(r.holds);
    EXPECT_FLOAT_EQ(r.value, 1.0f);
}

TEST_F(InputKomboTest, AMisspeltDirectionAddsReverse)
{
    const InputKombo kombo = Kombo(L"<KOMBO><MOUSEAXIS_KOMBO>\"|Y|\"\"|PLUS MINSU|\"</MOUSEAXIS_KOMBO></KOMBO>");
    ASSERT_EQ(kombo.mouseAxisKombos.at(0).axes.size(), 1u);
    EXPECT_EQ(kombo.mouseAxisKombos[0].axes[0].axis, Engine::AxisName::Y);
    // The unknown word does not fail the load or drop the axis. PLUS is kept and REVERSE is added,
    // which is not the PLUS_MINUS that the correct spelling would give.
    EXPECT_EQ(kombo.mouseAxisKombos[0].axes[0].mode, Engine::AxisMode::PLUS | Engine::AxisMode::REVERSE);
}

TEST_F(InputKomboTest, SaveThenLoadGivesTheSameSets)
{
    // Uses non-default modes, two axes in one combination, a curve, a joystick name and a sub-set,
    // so that a setting lost on the way has a chance to show.
    const std::wstring text =
        L"<KOMBO IGNORE_VIRTUALKEYBOARD=\"1\">"
        L"<KEYCOMBO INPUT_MODE=\"PRESSED\" ONLY_THESE=\"0\">\"|VKC_SHIFT|\"\"|VKC_A|\"</KEYCOMBO>"
        L"<MOUSEBUTTON_KOMBO INPUT_MODE=\"UP\">\"|RIGHT|\"</MOUSEBUTTON_KOMBO>"
        L"<MOUSEAXIS_KOMBO>\"|X|\"\"|PLUS_MINUS|\"\"|WHEEL|\"\"|MINUS REVERSE|\""
        L"<SENSITIVITY><CONTROLPOINT PARAM=\"0\" VALUE=\"0\"/><CONTROLPOINT PARAM=\"10\" VALUE=\"20\"/></SENSITIVITY>"
        L"</MOUSEAXIS_KOMBO>"
        L"<JOYBUTTON_KOMBO JOYSTICK=\"PAD\">\"|XBOX_A|\"</JOYBUTTON_KOMBO>"
        L"<JOYAXIS_KOMBO JOYSTICK=\"PAD\">\"|XBOX_LSTICK_Y|\"\"|PLUS|\"</JOYAXIS_KOMBO>"
        L"<SUB_KOMBO><KEYCOMBO>\"|VKC_B|\"</KEYCOMBO></SUB_KOMBO></KOMBO>";
    const InputKombo original = Kombo(text);
    Engine::XML::Node saved(L"KOMBO");
    original.Save(saved);
    const std::wstring savedText = Engine::XML::NodeFile::ToText(saved);
    // A combined direction is written with all the names it contains. Reading it back combines
    // them again and ends at the same flags, so the longer text is stable.
    EXPECT_NE(savedText.find(L"\"|PLUS MINUS PLUS_MINUS|\""), std::wstring::npos) << std::string(savedText.begin(), savedText.end());
    InputKombo reloaded;
    reloaded.Load(saved);
    Engine::XML::Node again(L"KOMBO");
    reloaded.Save(again);
    // Equal texts show that loading lost nothing that saving writes. A setting that Save left out
    // would be absent from both texts, which is why the fields are checked one by one below.
    EXPECT_EQ(Engine::XML::NodeFile::ToText(again), savedText);

    ASSERT_EQ(reloaded.mouseAxisKombos.size(), 1u);
    ASSERT_EQ(reloaded.mouseAxisKombos[0].axes.size(), 2u);
    EXPECT_EQ(reloaded.mouseAxisKombos[0].axes[0].mode, Engine::AxisMode::PLUS_MINUS);
    EXPECT_EQ(reloaded.mouseAxisKombos[0].axes[1].mode, Engine::AxisMode::MINUS_R);
    // Halfway between the points (0, 0) and (10, 20) the curve gives 10. The default curve would
    // give 5, so this also shows that the points survived.
    EXPECT_FLOAT_EQ(reloaded.mouseAxisKombos[0].curve.Evaluate(5.0f).value, 10.0f);
    EXPECT_EQ(reloaded.keyKombos.at(0).keys.size(), 2u);
    EXPECT_EQ(reloaded.keyKombos[0].mode, Engine::InputMode::PRESSED);
    EXPECT_FALSE(reloaded.keyKombos[0].onlyThese);
    EXPECT_EQ(reloaded.joyButtonKombos.at(0).joystick, L"PAD");
    EXPECT_TRUE(reloaded.ignoreVirtualKeyboard);
    EXPECT_EQ(reloaded.subKombos.size(), 1u);
}

TEST(InputKomboCurve, TheDefaultCurveIsTheIdentityUpTo65535)
{
    // Negative input mirrors the positive side, so -5 stays -5. Past the end the curve holds its
    // last value, so 70000 comes out as 65535.
    const Engine::Sensitivity<float> curve = InputKombo::DefaultSensitivity();
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f).value, 1.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(5.0f).value, 5.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(-5.0f).value, -5.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(70000.0f).value, 65535.0f);
}

} // namespace
