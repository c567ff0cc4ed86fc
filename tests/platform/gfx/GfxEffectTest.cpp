/*
 * Compiles effect text and compiled blobs on a real device and checks the outcome in two ways: by
 * drawing a quad and reading pixels back, or by looking for a piece of text in the messages of
 * input that must be refused. The fixture adds an in-memory include source to DeviceTest; its
 * helpers select a technique, set the parameters, draw and read one pixel, in that order. Blobs
 * come from the same source text through the two-step compiler, so tests can compare both routes
 * or spoil single bytes. The last test pushes includes, macro expansion, passes and stage sizes
 * past their limits.
 */
#include "platform/gfx/GfxEffect.h"

#include <string>

#include <zlib.h>

#include "GfxTestSupport.h"
#include "platform/gfx/internal/DeviceCore.h"
#include "platform/gfx/internal/EffectDescription.h"

namespace {

using namespace Platform;
using GfxTest::DeviceTest;

// Two techniques; the second has two passes that add up. LEVEL comes from a macro, the
// colour helper from an include.
const char* const kTwoTechniques = R"(
#include "colors.fxh"
@param float4 g_Tint
@param float4x4 g_Transform
@technique Plain TEX_COUNT=8 OTHER=0x10
@pass Only vertex=vs fragment=psPlain
@technique Twice
@pass First vertex=vs fragment=psHalf ALPHABLENDENABLE=1 SRCBLEND=2 DESTBLEND=2
@pass Second vertex=vs fragment=psHalf
@vertex vs
void main() { gl_Position = vec4(POSITION.xy, 0.0, 1.0) * g_Transform; }
@fragment psPlain
out vec4 color;
void main() { color = TintColor(); }
@fragment psHalf
out vec4 color;
void main() { color = vec4(TintColor().rgb * 0.5, 1.0); }
)";

// Without a LEVEL macro the condition counts as false, so TintColor gives opaque magenta and
// ignores g_Tint. That makes a lost macro visible in the pixels.
const char* const kColorsInclude = R"(
@common
#if LEVEL > 1
vec4 TintColor() { return g_Tint; }
#else
vec4 TintColor() { return vec4(1.0, 0.0, 1.0, 1.0); }
#endif
)";

class GfxEffectTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        // The key has to match the name in the #include line exactly, because MemoryInclude looks
        // it up as it stands.
        m_include.files["colors.fxh"] = kColorsInclude;
    }

    // Sets what kTwoTechniques needs before a draw. The identity matrix leaves the quad's clip
    // coordinates as DrawQuad computed them. The helper returns void because ASSERT_EQ leaves the
    // function with a plain return.
    void Prepare(GfxEffect* effect, const char* technique)
    {
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const float tint[4] = {0.4f, 0.8f, 0.2f, 1.0f};
        ASSERT_EQ(effect->SetTechnique(effect->GetTechniqueByName(technique)), D3D_OK);
        effect->SetMatrix("g_Transform", identity);
        effect->SetVector("g_Tint", tint);
    }

    std::uint32_t DrawAndRead(GfxEffect* effect, const char* technique)
    {
        // Opaque black is the starting point for the additive passes of "Twice"; without the clear
        // they would add to the previous draw.
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        Prepare(effect, technique);
        DrawQuad(effect, 0, 0, kWidth, kHeight, kWidth, kHeight);
        // The quad covers the whole back buffer, so (3, 3) stands for the drawn colour.
        return Pixel(ReadBackBuffer(), kWidth, 3, 3);
    }

    // Runs the two compiler steps: CreateEffectCompiler takes the text with its macros and
    // includes, then CompileEffect produces the blob. The checks are EXPECT_EQ because the fatal
    // ASSERT macros cannot be used in a function that returns a value.
    std::vector<std::uint8_t> Compile(const std::string& source, const GfxMacro* macros)
    {
        GfxEffectCompiler* compiler = nullptr;
        GfxBuffer* messages = nullptr;
        EXPECT_EQ(CreateEffectCompiler(m_device, source.data(), static_cast<std::uint32_t>(source.size()), macros,
                                       &m_include, 0, &compiler, &messages),
                  D3D_OK);
        // SafeRelease also sets messages to null, so the pointer can serve as the output of the
        // next call.
        GfxTest::SafeRelease(messages);
        GfxBuffer* blob = nullptr;
        EXPECT_EQ(compiler->CompileEffect(0, &blob, &messages), D3D_OK);
        GfxTest::SafeRelease(messages);
        compiler->Release();
        const auto* bytes = static_cast<const std::uint8_t*>(blob->GetBufferPointer());
        // The bytes are copied out first, since the pointer belongs to the blob that is released
        // below.
        std::vector<std::uint8_t> result(bytes, bytes + blob->GetBufferSize());
        blob->Release();
        return result;
    }

    // Tests add their files before compiling. Open hands out pointers into these strings, so an
    // entry must not change while a compile is running.
    GfxTest::MemoryInclude m_include;
};

// A null name ends the list. The value 2 makes "LEVEL > 1" true, so the include's g_Tint branch is
// chosen.
const GfxMacro kLevelTwo[] = {{"LEVEL", "2"}, {nullptr, nullptr}};

TEST_F(GfxEffectTest, TechniquesPassesMacrosAndIncludes)
{
    GfxEffect* effect = MakeEffect(kTwoTechniques, kLevelTwo, &m_include);
    ASSERT_NE(effect, nullptr);
    const GfxEffectHandle plain = effect->GetTechniqueByName("Plain");
    ASSERT_NE(plain, nullptr);
    // An unknown technique gives a null handle rather than an error code.
    EXPECT_EQ(effect->GetTechniqueByName("Missing"), nullptr);
    std::int32_t count = 0;
    // The NAME=value pairs after a technique's name are read back as its annotations. Hexadecimal
    // is understood too: OTHER=0x10 reads as 16.
    ASSERT_EQ(effect->GetInt(effect->GetAnnotationByName(plain, "TEX_COUNT"), &count), D3D_OK);
    EXPECT_EQ(count, 8);
    ASSERT_EQ(effect->GetInt(effect->GetAnnotationByName(plain, "OTHER"), &count), D3D_OK);
    EXPECT_EQ(count, 16);
    // Annotations belong to one technique; "Twice" has none, although "Plain" in the same effect
    // does.
    EXPECT_EQ(effect->GetAnnotationByName(effect->GetTechniqueByName("Twice"), "TEX_COUNT"), nullptr);

    // The macro picks the tint; the two additive passes add half of it twice.
    EXPECT_EQ(DrawAndRead(effect, "Plain"), 0xFF66CC33u);
    // Worked for red: 0.2 of the tint's blue is 0x33, and red 0.4 is 0x66, so half of it is 0x33
    // and two passes give 0x66 again. The second pass names no blend settings, so those of the
    // first must still hold while it draws. One step of tolerance allows for rounding in each
    // pass.
    const std::uint32_t twice = DrawAndRead(effect, "Twice");
    EXPECT_NEAR(static_cast<int>((twice >> 16) & 0xFF), 0x66, 1);
    EXPECT_NEAR(static_cast<int>((twice >> 8) & 0xFF), 0xCC, 1);
    effect->Release();

    // Without the macro the include's other branch applies.
    GfxEffect* other = MakeEffect(kTwoTechniques, nullptr, &m_include);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(DrawAndRead(other, "Plain"), 0xFFFF00FFu);
    other->Release();
}

// Gives each setter a channel of its own, so one pixel shows which value failed to arrive. The
// integer acts as a gate: if g_Mode is not 3, the shader writes zero everywhere.
TEST_F(GfxEffectTest, SettersReachTheShaders)
{
    GfxEffect* effect = MakeEffect(R"(
@param int g_Mode
@param float g_Scale
@param float2 g_Pair
@param float3 g_Triple
@param float3x3 g_Rotation
@technique T
@pass P vertex=vs fragment=ps
@vertex vs
void main() { gl_Position = vec4(POSITION.xy, 0.0, 1.0); }
@fragment ps
out vec4 color;
void main()
{
    vec3 turned = vec3(1.0, 0.0, 0.0) * g_Rotation;
    color = g_Mode == 3 ? vec4(g_Scale, g_Pair.y, g_Triple.z, turned.y) : vec4(0.0);
}
)");
    ASSERT_NE(effect, nullptr);
    const float pair[2] = {0.0f, 0.25f};
    const float triple[3] = {0.0f, 0.0f, 0.75f};
    // Row by row: the first row is (0, 1, 0), so (1, 0, 0) turns into (0, 1, 0).
    const float rotation[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    effect->SetInt("g_Mode", 3);
    effect->SetFloat("g_Scale", 0.5f);
    // Sizes are in bytes and the values are tightly packed: 2 floats are 8 bytes, 3 are 12, and
    // the 3x3 matrix is 9 floats or 36 bytes, without padding after a row.
    effect->SetValue("g_Pair", pair, 8);
    effect->SetValue("g_Triple", triple, 12);
    effect->SetValue("g_Rotation", rotation, 36);
    // A name the effect does not have is refused with an error, and the values set before it stay
    // in place for the draw.
    EXPECT_EQ(effect->SetFloat("g_Missing", 1.0f), D3DERR_INVALIDCALL);
    // A float target keeps 0.25, 0.5 and 0.75 exact, where 8-bit channels would round them, and it
    // can also hold a negative result.
    GfxTexture* target = MakeTexture(2, 2, D3DFMT_A32B32G32R32F, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    GfxSurface* surface = nullptr;
    target->GetSurfaceLevel(0, &surface);
    m_device->SetRenderTarget(0, surface);
    DrawQuad(effect, 0, 0, 2, 2, 2, 2);
    const std::vector<std::uint8_t> bytes = ReadTarget(surface);
    float rgba[4];
    // The first 16 bytes are the top left pixel, its four floats in the order red, green, blue,
    // alpha.
    std::memcpy(rgba, bytes.data(), sizeof(rgba));
    EXPECT_FLOAT_EQ(rgba[0], 0.5f);
    EXPECT_FLOAT_EQ(rgba[1], 0.25f);
    EXPECT_FLOAT_EQ(rgba[2], 0.75f);
    // This channel checks the matrix layout. Read row by row, turned.y is 1; with rows and columns
    // swapped, (1, 0, 0) would become (0, -1, 0) and the channel would hold -1.
    EXPECT_FLOAT_EQ(rgba[3], 1.0f);
    surface->Release();
    target->Release();
    effect->Release();
}

// Checks the edge of the comparison: 0x80 is 128, so an alpha of 128/255 equals the reference and
// is discarded, while 129/255 is drawn. The fragment output is called shade and carries a layout
// qualifier, so the alpha test has to work with an output declared that way as well.
TEST_F(GfxEffectTest, ThePassesAlphaTestDiscardsWhatFailsIt)
{
    // A pass that keeps alpha above 0x80, and one without a test, both drawing g_Tint.
    GfxEffect* effect = MakeEffect(R"(
@param float4 g_Tint
@technique Tested
@pass P vertex=vs fragment=ps ALPHATESTENABLE=1 ALPHAREF=0x80 ALPHAFUNC=5
@technique Untested
@pass P vertex=vs fragment=ps
@vertex vs
void main() { gl_Position = vec4(POSITION.xy, 0.0, 1.0); }
@fragment ps
layout(location = 0) out vec4 shade;
void main() { shade = g_Tint; }
)");
    ASSERT_NE(effect, nullptr);
    struct Case {
        const char* technique;
        float alpha;
        bool drawn;
    } cases[] = {
        {"Tested", 0.25f, false},
        {"Tested", 128.0f / 255.0f, false},
        {"Tested", 129.0f / 255.0f, true},
        {"Untested", 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.technique) + " " + std::to_string(c.alpha));
        // A discarded quad leaves this black, so green reads 0; a drawn one gives 0xFF.
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        ASSERT_EQ(effect->SetTechnique(effect->GetTechniqueByName(c.technique)), D3D_OK);
        const float tint[4] = {0.0f, 1.0f, 0.0f, c.alpha};
        effect->SetVector("g_Tint", tint);
        DrawQuad(effect, 0, 0, kWidth, kHeight, kWidth, kHeight);
        const std::uint32_t green = (Pixel(ReadBackBuffer(), kWidth, 3, 3) >> 8) & 0xFF;
        // The "Untested" case comes last, after draws with the test on. With an alpha of 0 it
        // would vanish if the earlier passes had left the test enabled.
        EXPECT_EQ(green, c.drawn ? 0xFFu : 0u);
    }
    // The pass puts the device's switch back: a later effect without a test draws everything.
    std::uint32_t enabled = 1;
    // The variable starts at 1, so reading 0 shows that the device really reported the switch as
    // off.
    m_device->GetRenderState(D3DRS_ALPHATESTENABLE, &enabled);
    EXPECT_EQ(enabled, 0u);
    effect->Release();
}

TEST_F(GfxEffectTest, ABlobDrawsLikeItsSource)
{
    const std::vector<std::uint8_t> blob = Compile(kTwoTechniques, kLevelTwo);
    // The header alone takes 16 bytes, so a blob with content must be longer.
    ASSERT_GT(blob.size(), 16u);
    GfxEffect* fromSource = MakeEffect(kTwoTechniques, kLevelTwo, &m_include);
    GfxEffect* fromBlob = nullptr;
    // CreateEffect takes a blob through the same parameters as text. Macros and includes are null
    // because both were resolved when the blob was compiled.
    ASSERT_EQ(CreateEffect(m_device, blob.data(), static_cast<std::uint32_t>(blob.size()), nullptr, nullptr, 0, nullptr,
                           &fromBlob, nullptr),
              D3D_OK);
    for (const char* technique : {"Plain", "Twice"}) {
        SCOPED_TRACE(technique);
        // Exact equality is expected, even for "Twice", because both effects go through the same
        // passes with the same parameters.
        EXPECT_EQ(DrawAndRead(fromBlob, technique), DrawAndRead(fromSource, technique));
    }
    // Annotations have to survive in the blob as well, not just the shaders.
    std::int32_t count = 0;
    fromBlob->GetInt(fromBlob->GetAnnotationByName(fromBlob->GetTechniqueByName("Plain"), "TEX_COUNT"), &count);
    EXPECT_EQ(count, 8);
    fromBlob->Release();
    fromSource->Release();
}

TEST_F(GfxEffectTest, BadBlobsAreRefusedWithAMessage)
{
    const std::vector<std::uint8_t> blob = Compile(kTwoTechniques, kLevelTwo);
    // Returns a copy with one byte changed; the XOR with a nonzero value guarantees that it
    // differs.
    const auto tampered = [&](std::size_t at) {
        std::vector<std::uint8_t> bytes = blob;
        bytes[at] ^= 0x5A;
        return bytes;
    };
    // Another driver: the identity after the 16-byte header differs, with a checksum to match.
    std::vector<std::uint8_t> otherDriver = blob;
    // Byte 20 lies behind the header, so this change alone would be caught by the checksum and the
    // driver check would not be reached.
    otherDriver[20] ^= 0x01;
    // The checksum covers everything after the 16-byte header. The inner call with Z_NULL yields
    // zlib's starting value.
    const auto checksum = static_cast<std::uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), otherDriver.data() + 16, static_cast<uInt>(otherDriver.size() - 16)));
    // The checksum sits in bytes 12 to 15 of the header.
    std::memcpy(otherDriver.data() + 12, &checksum, 4);
    // Sound in every byte, but with more passes than an effect may have.
    GfxInternal::EffectDescription manyPasses;
    GfxInternal::PassDescription pass;
    pass.name = "P";
    pass.vertexSource = pass.fragmentSource = "void main() {}";
    // One pass more than the limit of 256. WriteBlob gets this device's own driver identity below,
    // so the pass count is what remains to be refused.
    manyPasses.techniques.push_back({"T", {}, std::vector<GfxInternal::PassDescription>(GfxInternal::kMaxPasses + 1, pass)});
    // The cases separate the checks from one another. Ten bytes and six bytes are both less than a
    // header and count as truncated, while half a blob still has its header and is refused for its
    // length. Byte 4 belongs to the version and lies outside the checksummed part, whereas the
    // third byte from the end lies inside it.
    struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"truncated", std::vector<std::uint8_t>(blob.begin(), blob.begin() + static_cast<std::ptrdiff_t>(blob.size() / 2)), "bytes long"},
        {"header only", std::vector<std::uint8_t>(blob.begin(), blob.begin() + 10), "truncated"},
        {"tampered", tampered(blob.size() - 3), "checksum"},
        {"other version", tampered(4), "version"},
        {"other driver", otherDriver, "another driver"},
        {"foreign", std::vector<std::uint8_t>{'V', 'D', 'F', 'X', 0xFF, 0xFF}, "truncated"},
        {"too many passes", GfxInternal::WriteBlob(manyPasses, m_device->Core().driverIdentity),
         "the compiled effect has more than 256 passes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GfxEffect* effect = nullptr;
        GfxBuffer* messages = nullptr;
        // Bad blobs give D3DXERR_INVALIDDATA, unlike faulty text, which gives E_FAIL in the next
        // test.
        EXPECT_EQ(CreateEffect(m_device, c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()), nullptr, nullptr, 0,
                               nullptr, &effect, &messages),
                  D3DXERR_INVALIDDATA);
        EXPECT_EQ(effect, nullptr);
        ASSERT_NE(messages, nullptr);
        EXPECT_NE(std::string(static_cast<const char*>(messages->GetBufferPointer())).find(c.message), std::string::npos)
            << static_cast<const char*>(messages->GetBufferPointer());
        messages->Release();
    }
}

TEST_F(GfxEffectTest, CompileErrorsNameTheFileAndLine)
{
    m_include.files["broken.fxh"] = "@common\nfloat Broken() { return undefinedThing; }\n";
    const std::string source = "#include \"broken.fxh\"\n@technique T\n@pass P vertex=vs fragment=ps\n@vertex vs\n"
                               "void main() { gl_Position = vec4(0.0); }\n@fragment ps\nout vec4 c;\nvoid main() { c = vec4(Broken()); }\n";
    GfxEffect* effect = nullptr;
    GfxBuffer* messages = nullptr;
    EXPECT_EQ(CreateEffect(m_device, source.data(), static_cast<std::uint32_t>(source.size()), nullptr, &m_include, 0,
                           nullptr, &effect, &messages),
              E_FAIL);
    ASSERT_NE(messages, nullptr);
    const std::string text = static_cast<const char*>(messages->GetBufferPointer());
    EXPECT_NE(text.find("broken.fxh(2)"), std::string::npos) << text;
    messages->Release();

    struct {
        const char* source;
        const char* message;
    } cases[] = {
        {"@technique T\n@pass P vertex=vs fragment=missing\n@vertex vs\nvoid main() {}\n", "(2): error: pass P needs a fragment stage"},
        {"#include \"nowhere.fxh\"\n", "(1): error: cannot open include file \"nowhere.fxh\""},
        {"\n\n#if 1\n", "(4): error: #if without #endif"},
        {"@param float5 g_X\n", "(1): error: unknown parameter type float5"},
        {"@technique T\n@pass P FOO=1\n", "(2): error: unknown pass setting FOO=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        GfxEffectCompiler* compiler = nullptr;
        EXPECT_EQ(CreateEffectCompiler(m_device, c.source, static_cast<std::uint32_t>(std::strlen(c.source)), nullptr,
                                       &m_include, 0, &compiler, &messages),
                  E_FAIL);
        ASSERT_NE(messages, nullptr);
        const std::string found = static_cast<const char*>(messages->GetBufferPointer());
        EXPECT_NE(found.find(c.message), std::string::npos) << found;
        messages->Release();
    }
}

// Files 1.fxh to <levels>.fxh, each including the next one twice; the main text includes the
// first twice too, so the whole text opens 2 + 4 + ... + 2^levels files.
void IncludeChain(GfxTest::MemoryInclude& include, int levels)
{
    for (int level = 1; level <= levels; ++level) {
        // The deepest file does not use this text: it holds just "@common" and so ends the chain.
        const std::string next = "#include \"" + std::to_string(level + 1) + ".fxh\"\n";
        include.files[std::to_string(level) + ".fxh"] = level < levels ? next + next : "@common\n";
    }
}

// The shortest text used here that compiles: one technique, one pass and its two stages. It
// follows the includes in the case that must succeed.
const char* const kMinimalEffect = "@technique T\n@pass P vertex=vs fragment=ps\n@vertex vs\nvoid main() { gl_Position = "
                                   "vec4(0.0); }\n@fragment ps\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";

std::string Repeat(const std::string& text, std::size_t times)
{
    std::string result;
    // Some callers build texts of a megabyte or more, so the space is taken once up front.
    result.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        result += text;
    return result;
}

TEST_F(GfxEffectTest, IncludesExpansionsAndStagesStayWithinTheirBudgets)
{
    const std::string twice = "#include \"1.fxh\"\n#include \"1.fxh\"\n";
    // 1022 includes are within the budget.
    IncludeChain(m_include, 9);
    GfxEffectCompiler* compiler = nullptr;
    GfxBuffer* messages = nullptr;
    const std::string withinBudget = twice + kMinimalEffect;
    ASSERT_EQ(CreateEffectCompiler(m_device, withinBudget.data(), static_cast<std::uint32_t>(withinBudget.size()),
                                   nullptr, &m_include, 0, &compiler, &messages),
              D3D_OK);
    // The pointer is null again after this, which the loop below relies on when it expects a
    // refused text to leave compiler null.
    GfxTest::SafeRelease(compiler);
    GfxTest::SafeRelease(messages);

    // A long identifier that expands to nothing, and a macro that names it a hundred times: each
    // line of fifty of those writes half a megabyte while expanding and leaves blanks.
    const std::string vanishing(100, 'V');
    const std::string manyVanishing = "#define " + vanishing + "\n#define B " + Repeat(vanishing + " ", 100) + "\n";
    // The wrapping takes 14 bytes, so the file is exactly one megabyte. #if 0 keeps it out of the
    // effect text, yet it counts as read: 32 copies reach 33554432 exactly and the 33rd goes over.
    m_include.files["big.fxh"] = "#if 0\n" + std::string(1024 * 1024 - 14, 'x') + "\n#endif\n";
    // These lines are kept, unlike those of big.fxh, so it is the effect text that grows, by about
    // 1.1 million bytes per include.
    m_include.files["lines.fxh"] = "@common\n" + Repeat(std::string(1000, 'y') + "\n", 1100);
    // The common part of about 300300 bytes goes into each stage. 120 passes with two stages carry
    // it 240 times, about 72 million bytes, which is over 67108864 while the number of passes
    // stays allowed.
    m_include.files["common.fxh"] = "@common\n" + Repeat(std::string(1000, 'z') + "\n", 300);
    // Replaces the chain of nine, turning 9.fxh from its end into a file that includes 10.fxh. The
    // first 1.fxh now opens 1023 files counting itself, the second 1.fxh is number 1024, and the
    // 2.fxh on its first line is the one refused.
    IncludeChain(m_include, 10);
    struct {
        const char* what;
        std::string source;
        std::string message;
    } cases[] = {
        {"a file that includes the next one twice, ten deep", twice,
         "1.fxh(1): error: more than 1024 includes in one effect at \"2.fxh\""},
        {"a megabyte included 33 times", Repeat("#include \"big.fxh\"\n", 40),
         "(33): error: more than 33554432 bytes read through includes at \"big.fxh\""},
        {"a macro that expands to copies of itself", "#define A A A A A A A A\n" + Repeat("A\n", 400),
         "(2): error: the macro expansion of this line grows past 1048576 bytes"},
        {"a condition on a macro that expands to copies of itself", "#define A A+A+A+A+A+A+A+A\n#if A\n#endif\n",
         "(2): error: the macro expansion of the #if expression grows past 1048576 bytes"},
        {"lines that each write half a megabyte while expanding",
         manyVanishing + Repeat(Repeat("B ", 50) + "\n", 40),
         "(19): error: macro expansions in the effect grow past 8388608 bytes"},
        {"a text larger than the bound", Repeat("#include \"lines.fxh\"\n", 31),
         "): error: the effect text grows past 33554432 bytes"},
        {"more passes than the bound", "@technique T\n" + Repeat("@pass P vertex=vs fragment=ps\n", 257),
         "(258): error: more than 256 passes in the effect"},
        {"stages that carry a large common part again and again",
         "#include \"common.fxh\"\n@technique T\n" + Repeat("@pass P vertex=vs fragment=ps\n", 120) +
             "@vertex vs\nvoid main() {}\n@fragment ps\nvoid main() {}\n",
         "): error: the stages of the effect grow past 67108864 bytes at pass P"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CreateEffectCompiler(m_device, c.source.data(), static_cast<std::uint32_t>(c.source.size()), nullptr,
                                       &m_include, 0, &compiler, &messages),
                  E_FAIL);
        EXPECT_EQ(compiler, nullptr);
        ASSERT_NE(messages, nullptr);
        const std::string found = static_cast<const char*>(messages->GetBufferPointer());
        // The cut keeps a failure report readable even if the message is very long.
        EXPECT_NE(found.find(c.message), std::string::npos) << found.substr(0, 2000);
        GfxTest::SafeRelease(messages);
    }
}

} // namespace
