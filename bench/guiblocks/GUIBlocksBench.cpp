// A window's parameter blocks on the per-frame paths of a blend.
// Budgets: ComputeQuad with a ratio, size limits and a rotation 0.5 us; a shape getter through a
// chain of three LAST steps 0.3 us; GUITextures::Interpolate of two layers 0.2 us; a window
// text's slot rebuilt after SetText of 40 characters, with the two layers of the game's "SHADOW"
// style, 50 us (DejaVu Sans at 15 px through FreeType, glyphs cached, CPU textures).

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUIAnimGoal.h"
#include "engine/engine/gui/GUIShapeGoal.h"
#include "engine/engine/gui/GUITextures.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/text/FontManager.h"
#include "engine/plugins/fontplugin/DejaVuFonts.h"
#include "engine/plugins/fontplugin/FTFont.h"
#include "engine/plugins/fontplugin/FreetypeFontFactory.h"
#include "support/RecordingSprite.h"
#include "support/SystemFonts.h"

namespace {

constexpr int kRuns = 1000000;
constexpr double kQuadBudgetUs = 0.5;
constexpr double kChainBudgetUs = 0.3;
constexpr double kInterpolateBudgetUs = 0.2;
constexpr double kTextSlotBudgetUs = 50.0;
constexpr int kTextRuns = 20000;

using Clock = std::chrono::steady_clock;
using Engine::QUAD;

double MicrosecondsPerRun(Clock::duration duration)
{
    return std::chrono::duration<double, std::micro>(duration).count() / kRuns;
}

QUAD<float> Rect(float l, float t, float r, float b)
{
    return QUAD<float>(Engine::RECTANGLE<float>(l, t, r, b));
}

Engine::XML::Node Goal(const wchar_t* name, const wchar_t* use)
{
    Engine::XML::Node goal(L"SHAPE_GOAL");
    goal.AddAttribute(Engine::XML::Attribute(L"NAME", name));
    if (use != nullptr) {
        Engine::XML::Node inherit(L"DEFAULT_INHERT");
        inherit.AddAttribute(Engine::XML::Attribute(L"USE", use));
        goal.AddChild(inherit);
    }
    return goal;
}

Engine::XML::Node AnimGoal(const wchar_t* name, const wchar_t* shape)
{
    Engine::XML::Node goal(L"ANIM_GOAL");
    goal.AddAttribute(Engine::XML::Attribute(L"NAME", name));
    goal.AddAttribute(Engine::XML::Attribute(L"SHAPE", shape));
    return goal;
}

// The text slot's rebuild: SetText, then the slot built anew (layout parsed and laid out, both
// style layers painted). Two texts of 40 characters alternate, so every build has work to do.
double TextSlotMicroseconds(std::size_t& sprites)
{
    FontPluginTest::DejaVuFonts fonts;
    std::shared_ptr<Font::FTFont> font = fonts.MakeFont(15, L"DejaVu Sans", L"BENCH");

    Engine::XML::Node styleNode;
    Engine::XML::NodeFile::Deserialize(styleNode, LR"(<FONTSTYLE NAME="SHADOW">
        <STYLE SLOT="0" COLOR="0xC0000000" COLORMODE="STYLE_COLOR" OFFSET="1 1"/><STYLE SLOT="1"/></FONTSTYLE>)");
    const Engine::FontStyle shadow(styleNode);

    double result = 0.0;
    {
        Engine::GUIWindow window;
        Engine::GUIText& text = window.GetText();
        text.SetFont(font);
        text.SetFontStyleNormal(shadow);
        text.SetMarkBlend(0.0f);
        const std::wstring texts[2] = {L"Spielen Sie eine neue Partie Mahjongg 12",
                                       L"Play a new game of mahjong solitaire 345"};
        const Engine::RECTANGLE<float> area(100, 100, 500, 160);
        for (const std::wstring& warm : texts) {
            text.SetText(warm, false);
            text.BuildSlot(true, area);
        }
        bool rebuilt = true;
        const auto start = Clock::now();
        for (int i = 0; i < kTextRuns; ++i) {
            text.SetText(texts[i % 2], false);
            rebuilt &= text.BuildSlot(true, area);
        }
        result = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kTextRuns;
        sprites = rebuilt ? text.GetNormalSlot().GetSprites().size() : 0;
    }
    // The font goes before its factory, which holds its FreeType library.
    font.reset();
    return result;
}

} // namespace

int main()
{
    Engine::GUIShape shape;
    shape.SetRelativ(Rect(0.1f, 0.1f, 0.9f, 0.8f));
    shape.SetAbsolut(Rect(4, 4, -4, -4));
    shape.SetVerhParam(cml::vector2f(4.0f / 3.0f, 0.75f));
    shape.SetMinSizeRelativ(cml::vector2f(0.5f, 0.5f));
    shape.SetMaxSizeRelativ(cml::vector2f(0.7f, 0.9f));
    shape.SetRotation(12.0f);
    const QUAD<float> parent = Rect(0, 0, 1024, 768);
    QUAD<float> out;
    float sink = 0.0f;
    auto start = Clock::now();
    for (int i = 0; i < kRuns; ++i) {
        shape.ComputeQuad(out, parent);
        sink += out.c2[0];
    }
    const double quad = MicrosecondsPerRun(Clock::now() - start);

    // History FIRST, FOLLOW, FOLLOW, FOLLOW at index 3: FOLLOWING's shape asks the goal before
    // three times, down to FIRST's own shape.
    Engine::GUIWindow window;
    window.AddShapeGoal(std::make_shared<Engine::GUIShapeGoal>(Goal(L"OWN", nullptr), &window));
    window.AddShapeGoal(std::make_shared<Engine::GUIShapeGoal>(Goal(L"CHAIN", L"LAST"), &window));
    window.AddAnimGoal(std::make_shared<Engine::GUIAnimGoal>(AnimGoal(L"FIRST", L"OWN"), &window));
    for (const wchar_t* name : {L"A", L"B", L"C"})
        window.AddAnimGoal(std::make_shared<Engine::GUIAnimGoal>(AnimGoal(name, L"CHAIN"), &window));
    for (const wchar_t* name : {L"FIRST", L"A", L"B", L"C"})
        window.PushGoalHistory(name);
    const Engine::GUIShapeGoal& chain = *window.FindShapeGoal(L"CHAIN");
    const Engine::GUIShape* own = window.FindShapeGoal(L"OWN");
    bool chained = true;
    start = Clock::now();
    for (int i = 0; i < kRuns; ++i)
        chained &= &chain.GetRelativ(0) == &own->GetRelativ(0);
    const double getter = MicrosecondsPerRun(Clock::now() - start);

    Engine::GUITextures from;
    Engine::GUITextures to;
    from.SetName(L"FROM");
    to.SetName(L"TO");
    Engine::GUITextures layer;
    layer.SetName(L"FROM");
    start = Clock::now();
    for (int i = 0; i < kRuns; ++i) {
        layer.Interpolate(from, to, 0.25f);
        sink += layer.GetWeights()[0];
    }
    const double interpolate = MicrosecondsPerRun(Clock::now() - start);

    std::size_t textSprites = 0;
    const double textSlot = TextSlotMicroseconds(textSprites);

    std::printf("GUIShape::ComputeQuad with ratio, limits and rotation: %.3f us (budget %.1f us)\n", quad,
                kQuadBudgetUs);
    std::printf("Shape getter through three LAST steps: %.3f us (budget %.1f us)\n", getter, kChainBudgetUs);
    std::printf("GUITextures::Interpolate: %.3f us (budget %.1f us)\n", interpolate, kInterpolateBudgetUs);
    std::printf("Window text slot rebuilt after SetText, 40 characters, 2 layers: %.3f us (budget %.1f us, %zu "
                "sprites)\n",
                textSlot, kTextSlotBudgetUs, textSprites);
    const bool ok = quad <= kQuadBudgetUs && getter <= kChainBudgetUs && interpolate <= kInterpolateBudgetUs &&
                    textSlot <= kTextSlotBudgetUs && textSprites > 0 && chained && sink != 0.0f;
    return ok ? 0 : 1;
}
