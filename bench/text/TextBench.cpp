// The localised texts and the font styles, on what a full game holds.
// Budgets: loading 2,000 ids in two languages 20 ms; switching the language over them 1 ms;
// setting a variable that 200 of them use 2 ms (every change refreshes every variable part of
// every text); blending two styles of four layers 5 us.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/ApplicationParams.h"
#include "engine/engine/text/FontStyle.h"
#include "engine/engine/text/LanguageManager.h"
#include "engine/engine/text/TextManager.h"

namespace {

// Builds a synthetic text file in memory, then times four operations on it and on two font styles,
// and turns the results into the exit code. Loading uses new managers for each sample, while the
// language switch and the variable change share one loaded pair, so the language left by the
// switches is the one the variable check reads. Two results are also checked for correctness, so a
// run within its budgets can still fail.
constexpr int kIds = 2000;
constexpr int kUsers = 200; // of the shared variable
constexpr int kLoads = 9;
// Keep this even: the switches start with ENG and alternate, so the last one (i = 199) leaves GER,
// which the check on TEXT_0 expects.
constexpr int kSwitches = 200;
constexpr int kChanges = 200;
constexpr int kBlends = 100000;

constexpr double kLoadBudgetMs = 20.0;
constexpr double kSwitchBudgetMs = 1.0;
constexpr double kChangeBudgetMs = 2.0;
constexpr double kBlendBudgetUs = 5.0;

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

Engine::XML::Node Text(int id, const wchar_t* language, const std::wstring& value)
{
    Engine::XML::Node text(L"TEXT");
    text.AddAttribute(Engine::XML::Attribute(L"NAME", L"TEXT_" + std::to_wstring(id)));
    text.AddAttribute(Engine::XML::Attribute(L"LANG", std::wstring(language)));
    text.GetProperties().emplace_back(value);
    return text;
}

// Every tenth text names the shared variable, every seventh the product name; the German
// entries come first, as in the game's files.
Engine::XML::Node TextFile()
{
    Engine::XML::Node root(L"TEXTE");
    for (const wchar_t* language : {L"GER", L"ENG"}) {
        for (int id = 0; id < kIds; ++id) {
            std::wstring value = std::wstring(language) + L" text number " + std::to_wstring(id);
            // 2000 / 200 = 10, so ids 0, 10, 20 and so on use the player variable, 200 in each
            // language. This test comes first, so an id divisible by both 10 and 7, such as 70,
            // gets only the player name.
            if (id % (kIds / kUsers) == 0)
                value += L" for $(PLAYER_NAME)!";
            else if (id % 7 == 0)
                value += L" in $(PRODUCT_NAME)";
            root.AddChild(Text(id, language, value));
        }
    }
    return root;
}

// Both ends of the blend fill the same slots 0 to 3. A shift of 0 gives 4 samples and radius 0, a
// shift of 1 gives 8 samples and radius 1, so the numeric fields have something to interpolate.
Engine::FontStyle Style(float shift)
{
    Engine::FontStyle style;
    for (int slot = 0; slot < 4; ++slot) {
        Engine::FontStyleLayer layer;
        layer.slot = slot;
        layer.color = cml::vector4f(shift, 0.5f, 0.25f, 1.0f);
        layer.offset = cml::vector2f(shift * 2.0f, 1.0f);
        layer.samples = 4 + static_cast<std::uint32_t>(shift * 4.0f);
        layer.radius = shift;
        style.AddLayer(layer);
    }
    return style;
}

} // namespace

int main()
{
    const Engine::XML::Node file = TextFile();
    Engine::ApplicationParams params(L"Z:\\bench\\Verdalune.exe", L"Z:\\bench", nullptr);

    std::vector<double> loads;
    for (int i = 0; i < kLoads; ++i) {
        // Made inside the loop but before the clock starts, so a load never meets texts from an
        // earlier one and construction is not timed.
        Engine::LanguageManager languages;
        Engine::TextManager texts(languages, params);
        const auto start = Clock::now();
        texts.Load(file);
        loads.push_back(Milliseconds(Clock::now() - start));
    }
    std::sort(loads.begin(), loads.end());
    // With 9 samples, index 4 is the true median, which a single slow load cannot shift.
    const double load = loads[loads.size() / 2];

    Engine::LanguageManager languages;
    Engine::TextManager texts(languages, params);
    texts.Load(file);
    auto start = Clock::now();
    for (int i = 0; i < kSwitches; ++i)
        languages.RequestLanguage(i % 2 == 0 ? L"ENG" : L"GER");
    // A mean over all the switches, unlike the median used for loading.
    const double languageSwitch = Milliseconds(Clock::now() - start) / kSwitches;

    const auto player = texts.GetVariable(L"$(PLAYER_NAME)");
    start = Clock::now();
    for (int i = 0; i < kChanges; ++i)
        player->SetText(L"Player " + std::to_wstring(i));
    const double change = Milliseconds(Clock::now() - start) / kChanges;
    // Id 0 uses the variable, so after the last change it must read "GER text number 0 for Player
    // 199!". This proves that the timed changes reached the text.
    const bool changed = texts.GetText(L"TEXT_0")->GetCurrentText() ==
                         L"GER text number 0 for Player " + std::to_wstring(kChanges - 1) + L"!";

    const Engine::FontStyle normal = Style(0.0f);
    const Engine::FontStyle highlight = Style(1.0f);
    std::size_t layers = 0;
    start = Clock::now();
    // The factor cycles from 0.005 to 0.995, so it never equals 0 or 1 and no blend is asked for
    // exactly one of the two styles. Summing the layer counts uses each result and gives the final
    // check its 4 x 100000 = 400000.
    for (int i = 0; i < kBlends; ++i)
        layers += Engine::FontStyle::Interpolate(normal, highlight, static_cast<float>(i % 100) / 100.0f + 0.005f)
                      .GetLayers()
                      .size();
    // Milliseconds times 1000 are microseconds: a total of 50 ms would be 0.5 us a blend.
    const double blend = Milliseconds(Clock::now() - start) * 1000.0 / kBlends;

    std::printf("Load of %d ids x 2 languages: %.2f ms (budget %.0f ms)\n", kIds, load, kLoadBudgetMs);
    std::printf("Language switch over them: %.3f ms (budget %.0f ms)\n", languageSwitch, kSwitchBudgetMs);
    std::printf("Variable used by %d of them set: %.3f ms (budget %.0f ms)\n", kUsers, change, kChangeBudgetMs);
    std::printf("FontStyle::Interpolate of two 4-layer styles: %.3f us (budget %.0f us)\n", blend, kBlendBudgetUs);
    const bool ok = load <= kLoadBudgetMs && languageSwitch <= kSwitchBudgetMs && change <= kChangeBudgetMs &&
                    blend <= kBlendBudgetUs && changed && layers == std::size_t{4} * kBlends;
    return ok ? 0 : 1;
}
