// Preprocessing a 5,000-line effect source with 100 macros (budget 50 ms), and a parameter
// commit with nothing dirty (budget 1 us).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/engine/rendering/Effect.h"
#include "engine/engine/rendering/EffectPreprocessor.h"

namespace {

using Clock = std::chrono::steady_clock;

// The overrides touch no device and only count, so a timed commit shows the base class's own cost,
// and calls tells how often that class reached a setter.
class SilentEffect : public Engine::Effect {
public:
    SilentEffect() : Effect(L"Bench", nullptr) {}
    bool CreateFromString(const std::wstring&, bool) override { return true; }
    bool CreateFromNode(const Engine::XML::Node&) override { return true; }
    void* GetNativeEffect() const override { return nullptr; }
    long calls = 0;

protected:
    void setVector4Impl(const std::wstring&, const Vector4&) override { ++calls; }
    void setVector3Impl(const std::wstring&, const Vector3&) override { ++calls; }
    void setVector2Impl(const std::wstring&, const Vector2&) override { ++calls; }
    void setMatrixImpl(const std::wstring&, const Matrix&) override { ++calls; }
    void setMatrix3Impl(const std::wstring&, const Matrix3&) override { ++calls; }
    void setFloatImpl(const std::wstring&, float) override { ++calls; }
    void setIntImpl(const std::wstring&, std::int32_t) override { ++calls; }
    void setTextureImpl(const std::wstring&, const std::shared_ptr<Engine::Texture2D>&) override { ++calls; }
};

std::wstring MakeSource(int lines)
{
    std::wstring source;
    for (int i = 0; i < lines; ++i) {
        switch (i % 10) {
        case 0:
            source += L"#define LOCAL" + std::to_wstring(i) + L" (MACRO" + std::to_wstring(i % 100) + L" * 2)\r\n";
            break;
        case 1:
            source += L"#ifdef MACRO" + std::to_wstring(i % 100) + L"\r\n";
            break;
        case 5:
            source += L"#else\r\n";
            break;
        case 9:
            source += L"#endif\r\n";
            break;
        default:
            source += L"    float4 value" + std::to_wstring(i) + L" = tex2D(sampler0, uv) * MACRO" +
                      std::to_wstring(i % 100) + L" + float4(1.0, 0.5, 0.25, LOCAL" + std::to_wstring(i - i % 10) +
                      L"); // comment\r\n";
            break;
        }
    }
    return source;
}

} // namespace

int main()
{
    Engine::EffectMacroList macros;
    // The names cover every i % 100 that MakeSource writes. Multiples of seven get the value 0,
    // but #ifdef asks only whether a name exists, so MACRO21 still counts as defined.
    for (int i = 0; i < 100; ++i)
        macros.push_back({L"MACRO" + std::to_wstring(i), i % 7 == 0 ? L"0" : L"(" + std::to_wstring(i) + L".0)"});
    const std::wstring source = MakeSource(5000);

    // Starts above any likely run time so that the first run replaces it; the fastest of ten runs
    // is the one least disturbed by other work.
    double best = 1e9;
    std::size_t size = 0;
    for (int run = 0; run < 10; ++run) {
        const auto start = Clock::now();
        size = Engine::PreprocessEffectSource(source, macros).size();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::printf("effect preprocess: 5000 lines, 100 macros, %zu -> %zu chars: %.2f ms (budget 50 ms)\n",
                source.size(), size, best);

    SilentEffect effect;
    for (int i = 0; i < 16; ++i)
        effect.SetVector4(L"c" + std::to_wstring(i), {1, 2, 3, 4});
    effect.CommitParameters();
    const int commits = 1000000;
    const auto start = Clock::now();
    for (int i = 0; i < commits; ++i)
        effect.CommitParameters();
    const double perCommit = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / commits;
    // Sixteen calls, one for each of c0 to c15, are taken off, so 0 is left when the clean commits
    // reach no setter.
    std::printf("clean commit: %.1f ns, %ld setter calls after the first (budget 1000 ns, 0 calls)\n", perCommit,
                effect.calls - 16);
    return 0;
}
