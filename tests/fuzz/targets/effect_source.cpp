// Effect sources as effect lists bring them, through both preprocessors and the compiler's front
// end: the engine's preprocessor (the text an effect's cache name is made from), then the
// graphics layer's preprocessor with its includes opened by the effect include handler, the
// effect's structure with the stages of every pass, and the compiled-effect format written and
// read back. The input is cut at each "\n==>\n" into the effect "main.fx" and the files "1.fxh",
// "2.fxh", ... it may include, served from memory. The stages' GLSL is left to the driver: only
// a device compiles it.
#include <string>
#include <vector>

#include "engine/engine/rendering/EffectPreprocessor.h"
#include "engine/plugins/d3d9/D3DEffectInclude.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/MemoryFiles.h"
#include "platform/gfx/GfxEffectInclude.h"
#include "platform/gfx/internal/EffectDescription.h"
#include "platform/gfx/internal/EffectPreprocessor.h"

namespace {

// Enough for the include chains that once made the preprocessor's work grow without bound.
constexpr std::size_t kMaxFiles = 32;
constexpr char kDriver[] = "fuzz driver";

void CheckRoundTrip(const Platform::GfxInternal::EffectDescription& effect)
{
    using namespace Platform::GfxInternal;
    const std::vector<std::uint8_t> blob = WriteBlob(effect, kDriver);
    EffectDescription again;
    std::string message;
    Fuzz::Check(ReadBlob(blob.data(), blob.size(), kDriver, again, message), "a written effect reads back");
    Fuzz::Check(again.parameters.size() == effect.parameters.size() && again.techniques.size() == effect.techniques.size(),
                "a written effect reads back whole");
    for (std::size_t t = 0; t < effect.techniques.size(); ++t) {
        const TechniqueDescription& technique = effect.techniques[t];
        Fuzz::Check(again.techniques[t].name == technique.name &&
                        again.techniques[t].annotations == technique.annotations &&
                        again.techniques[t].passes.size() == technique.passes.size(),
                    "a technique reads back as written");
        for (std::size_t p = 0; p < technique.passes.size(); ++p) {
            const PassDescription& pass = technique.passes[p];
            const PassDescription& read = again.techniques[t].passes[p];
            Fuzz::Check(read.states == pass.states && read.vertexSource == pass.vertexSource &&
                            read.fragmentSource == pass.fragmentSource,
                        "a pass reads back as written");
        }
    }
}

void Run(Fuzz::Bytes input)
{
    const std::vector<Fuzz::Bytes> pieces = Fuzz::Split(input, "\n==>\n");
    Fuzz::RegisteredFiles files;
    for (std::size_t i = 1; i < pieces.size() && i < kMaxFiles; ++i)
        files->Put(std::to_wstring(i) + L".fxh", std::vector<std::uint8_t>(pieces[i].begin(), pieces[i].end()));

    // The macros an effect list gives its effects.
    const Engine::EffectMacroList engineMacros = {{L"TEX_COUNT", L"8"}, {L"DEFORM", L""}};
    Engine::PreprocessEffectSource(Fuzz::Text(pieces[0], 65001), engineMacros);

    const Platform::GfxMacro macros[] = {{"TEX_COUNT", "8"}, {"DEFORM", ""}, {nullptr, nullptr}};
    D3D9::D3DEffectInclude include;
    const std::string text(reinterpret_cast<const char*>(pieces[0].data()), pieces[0].size());
    using namespace Platform::GfxInternal;
    const PreprocessedSource source = Preprocess(text, "main.fx", macros, &include);
    // A compiled effect comes from outside too: a cache file or a precompiled effect.
    EffectDescription fromBlob;
    std::string message;
    ReadBlob(input.data(), input.size(), kDriver, fromBlob, message);
    if (!source.errors.empty())
        return;
    EffectDescription effect;
    std::vector<std::string> errors;
    if (ParseEffect(source, effect, errors))
        CheckRoundTrip(effect);
}

const Fuzz::Registration kTarget{"effect_source", Run};

} // namespace
