/*
 * Checks the life of a Direct3D 9 effect: compiling from text or from an effect list, the cache of
 * compiled files, includes, macros, parameters, device loss and errors. Two file systems are put
 * into the engine's list: one in memory, which also receives the cache files, and one whose files
 * break off while being read. Most tests create an effect through the manager and then judge by
 * the cache files present, the lines in the captured log and the captured message boxes. The
 * engine, its display and the file system list are shared by the whole process, so the fixture
 * sets what it needs and undoes its additions.
 */
#include "engine/plugins/d3d9/D3DEffect.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/foundation/TigerHash.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/DisplayBaseParams.h"
#include "engine/engine/rendering/EffectManager.h"
#include "engine/engine/rendering/IWindow.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/MemoryFileSystem.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/plugins/d3d9/D3D9Renderer.h"
#include "engine/plugins/d3d9/D3DEffectManager.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxEffect.h"
#include "platform/gfx/GfxTexture.h"
#include "platform/gfx/GfxVertexBuffer.h"
#include "platform/kernel/MessageBox.h"
#include "support/CpuTexture2D.h"
#include "support/EngineReset.h"
#include "support/ReportingLevels.h"

#include "OffscreenDevice.h"

namespace {

using CoreTest::Bytes;
using CoreTest::ToBytes;

// A flat colour made of every kind of parameter, so that each setter shows in the pixel:
// red = V2.y + M row 3.x + M3 row 2.x + V4.x, green = V3.z + M row 3.y + M3 row 2.y,
// blue = F * I + M row 3.z + M3 row 2.z.
const char* const kColourEffect = R"(
@param float2 g_V2
@param float3 g_V3
@param float4 g_V4
@param float g_F
@param int g_I
@param float4x4 g_M
@param float3x3 g_M3
@param texture g_A
@param texture g_B
@technique Flat
@pass P0 vertex=vs fragment=ps
@vertex vs
void main() { gl_Position = vec4(POSITION.xy, 0.0, 1.0); }
@fragment ps
out vec4 color;
void main()
{
    vec3 m = (vec4(0.0, 0.0, 0.0, 1.0) * g_M).xyz + vec3(0.0, 0.0, 1.0) * g_M3;
    color = vec4(g_V2.y + g_V4.x, g_V3.z, g_F * float(g_I), 1.0) + vec4(m, 0.0);
}
)";

// An effect that takes its colour from an included file.
const char* const kIncludingEffect = R"(
#include "colour.fxh"
@technique Flat
@pass P0 vertex=vs fragment=ps
@vertex vs
void main() { gl_Position = vec4(POSITION.xy, 0.0, 1.0); }
@fragment ps
out vec4 color;
void main() { color = COLOUR; }
)";

// Read-only files that open but whose data end before their announced size.
class ShortFileSystem final : public Engine::IFileSystem {
public:
    ShortFileSystem()
        : IFileSystem(CoreTest::MakeInfo(2000, true))
    {
    }
    // The pattern is compared as a plain name; wildcards are not understood.
    bool FindFiles(const std::wstring& pattern, std::vector<Engine::FileSystems::FileEntry>& entries) override
    {
        if (!files.contains(pattern))
            return false;
        entries.push_back({pattern, GetSelf()});
        return true;
    }
    bool Exists(const std::wstring& name) override { return files.contains(name); }
    bool GetFile(Engine::FilePtr& file, const std::wstring& name) override
    {
        const auto found = files.find(name);
        if (found == files.end())
            return false;
        std::FILE* handle = std::tmpfile();
        // The temporary file holds just the real bytes and disappears when its handle is closed.
        std::fwrite(found->second.data(), 1, found->second.size(), handle);
        // Announces 64 bytes more than were written. Opening succeeds, but a read of the announced
        // size comes up short.
        file.Set(name, L"", 0, static_cast<std::int64_t>(found->second.size()) + 64, true, name, GetSelf(),
                 std::make_shared<Engine::LockedFilePtr>(handle));
        return true;
    }
    std::shared_ptr<Engine::IFileSystem> Create(const Engine::FileSystemInfo&) override { return nullptr; }
    Engine::FileSystems::FileSystemList CreateList(const Engine::FileSystemInfo&) override { return {}; }

    std::map<std::wstring, Bytes> files;
};

// A texture whose device texture is a real one of the renderer's device.
class DeviceTexture final : public TestSupport::CpuTexture2D {
public:
    // The managed pool lets the texture survive a device reset, so a change in its references
    // during one comes from the effect under test. If creation fails, the pointer stays null.
    explicit DeviceTexture(Platform::GfxDevice* device)
    {
        device->CreateTexture(4, 4, 1, 0, Platform::D3DFMT_A8R8G8B8, Platform::D3DPOOL_MANAGED, &m_native);
    }
    ~DeviceTexture() override
    {
        // Gives back this object's own reference; an effect that still holds the texture keeps it
        // alive.
        if (m_native != nullptr)
            m_native->Release();
    }
    Platform::GfxTexture* GetNativeTexture() override { return m_native; }
    // References held by others than this texture.
    std::uint32_t Holders() const
    {
        // A COM object tells its count only through AddRef and Release. With one outside holder
        // the count goes 2, 3, 2, and taking off this object's own reference leaves 1. The texture
        // must have been created.
        m_native->AddRef();
        return m_native->Release() - 1;
    }

private:
    Platform::GfxTexture* m_native = nullptr;
};

// The whole fixture works on the process's engine rather than on objects of its own. Each test
// gets a new renderer, empty file systems and an empty log.
class D3DEffectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Engine::DisplayBaseParams& params = display.GetBaseParams();
        params.actualMode.fullscreen = false;
        params.actualMode.SetWindowSize(64, 48);
        params.actualMode.SetRenderResolution(64, 48);
        // The process's engine and display keep what an earlier test set.
        params.loadFxCache = params.saveFxCache = true;
        // The literal ends in a single backslash. CacheFiles and CacheName below build on this
        // same prefix.
        params.fxCacheDir = L"FXCache\\";
        // Debug mode turns off both reading and writing of cache files, so a value left over from
        // another test would break most of the tests here.
        engine.SetDebugMode(false);
        renderer = std::make_shared<D3D9::D3D9Renderer>(&engine, params);
        display.InstallWindow(std::make_shared<D3D9Test::HeadlessGameWindow>(params, 64, 48));
        display.InstallRenderer(renderer);
        ASSERT_TRUE(display.Init());
        ASSERT_NE(renderer->GetDevice(), nullptr);
        // Must be in the list before an effect is made, as sources, includes and cache files are
        // looked up there.
        Engine::FileSystems::Instance().Add(files);
        Engine::FileSystems::Instance().Add(shortFiles);
        Engine::EffectManager::SetEffectRootFolder(L"Effects\\");
    }

    // What SetUp put into the shared objects is taken out again. A file system or renderer left
    // behind would carry over into the next test.
    void TearDown() override
    {
        Engine::FileSystems::Instance().Remove(shortFiles);
        Engine::FileSystems::Instance().Remove(files);
        Engine::EffectManager::SetEffectRootFolder(L"");
        display.UninstallRenderer(renderer);
    }

    D3D9::D3DEffectManager& Manager() { return *renderer->GetEffectManager(); }

    // Makes an effect that the manager does not register, so the caller's pointer is what keeps
    // it. The name matters: it appears in the log lines that the tests count.
    std::shared_ptr<D3D9::D3DEffect> NewEffect(const std::wstring& name = L"Fx")
    {
        auto effect = std::dynamic_pointer_cast<D3D9::D3DEffect>(Manager().NewEffect());
        effect->SetName(name);
        return effect;
    }

    void Write(const std::wstring& name, const std::string& text) { files->files[name] = ToBytes(text); }

    // The cache files, by name.
    std::map<std::wstring, Bytes> CacheFiles() const
    {
        // Returns a copy, a snapshot that later writes do not change.
        std::map<std::wstring, Bytes> cache;
        for (const auto& [name, bytes] : files->files) {
            if (name.starts_with(L"FXCache\\"))
                cache[name] = bytes;
        }
        return cache;
    }

    // The name is the Tiger hash of the effect's text followed by its macros. What goes in as text
    // differs between effects from a string and effects from a list, and the caller has to pass
    // the right one.
    static std::wstring CacheName(const std::wstring& hashInput)
    {
        return L"FXCache\\" + Engine::TigerHashString(hashInput) + L".fx9c";
    }

    // The effect's lines in the main log, from the operation name on.
    std::vector<std::wstring> EffectLines() const
    {
        std::vector<std::wstring> lines;
        // Taken by value because the line is cut below. Everything before the operation name is
        // removed, so the tests do not depend on what the log puts in front.
        for (std::wstring line : capture.Lines()) {
            const std::size_t start = line.find(L"D3D9::D3DEffect");
            if (start == std::wstring::npos)
                continue;
            line = line.substr(start);
            // Only the line break at the end goes. Breaks inside a message stay, and the error
            // tests compare texts that contain them.
            if (!line.empty() && line.back() == L'\n')
                line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }

    // A cache file as this code writes it: its magic, its version and a length that is the
    // file's, and read back it gives a working effect (the reader checks the checksum and the
    // rest). The driver's program binary inside may differ from one compile to the next: a
    // cold shader cache gives other bytes than a warm one.
    void ExpectCacheFileLoads(const std::wstring& name, const std::wstring& source)
    {
        ASSERT_TRUE(files->files.contains(name));
        const Bytes& bytes = files->files[name];
        // Makes sure that the reads of the words at 4 and 8 stay inside the data.
        ASSERT_GE(bytes.size(), 16u);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "VDFX");
        // Puts together four bytes with the lowest first: 02 00 00 00 gives 2.
        const auto word = [&bytes](std::size_t at) {
            return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
                   std::uint32_t(bytes[at + 3]) << 24;
        };
        EXPECT_EQ(word(4), 2u) << "the blob format's version";
        EXPECT_EQ(word(8), bytes.size());

        // The calling test may have the cache switched off or debug mode on. Both are set so that
        // the file is really read, and put back at the end.
        const bool debug = engine.GetDebugMode();
        Engine::DisplayBaseParams& params = display.GetBaseParams();
        const bool load = params.loadFxCache;
        engine.SetDebugMode(false);
        params.loadFxCache = true;
        // Drops the lines logged so far, so a test has to finish its own counting before it calls
        // this.
        capture.Clear();
        const auto reread = NewEffect(L"Reread");
        EXPECT_TRUE(reread->CreateFromString(source, false));
        EXPECT_NE(reread->GetNativeEffect(), nullptr);
        // The word "cached" proves that the file was used; a silent recompile would log the plain
        // line.
        EXPECT_EQ(CountLines(L"Reread (cached) is OK"), 1u);
        EXPECT_EQ(CountLines(L"Cache is not OK"), 0u);
        engine.SetDebugMode(debug);
        params.loadFxCache = load;
    }

    // A line counts once however often it contains the part.
    std::size_t CountLines(const std::wstring& part) const
    {
        std::size_t count = 0;
        for (const std::wstring& line : EffectLines())
            count += line.find(part) != std::wstring::npos ? 1 : 0;
        return count;
    }

    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    // Initialised from the member above, so the order of the two declarations matters.
    Engine::Display& display = *engine.GetDisplay();
    std::shared_ptr<D3D9::D3D9Renderer> renderer;
    std::shared_ptr<CoreTest::MemoryFileSystem> files = CoreTest::MemoryFileSystem::Make(1000);
    std::shared_ptr<ShortFileSystem> shortFiles = std::make_shared<ShortFileSystem>();
    TestSupport::AllLogLevels levels;
    Engine::LogCapture capture;
    // Catches message boxes so that a compile error cannot hold up the run waiting for a click.
    Platform::MessageBoxCapture boxes;
};

TEST_F(D3DEffectTest, AnEffectFromTextIsCompiledOnceAndThenLoadedFromItsCacheFile)
{
    const auto first = NewEffect(L"First");
    ASSERT_TRUE(first->CreateFromString(Engine::ToWideString(kColourEffect), false));
    EXPECT_NE(first->GetNativeEffect(), nullptr);
    EXPECT_TRUE(first->IsCreated());
    // Only the default macro: the key is "_D3D9_1".
    const std::wstring name = CacheName(first->Preprocess(Engine::ToWideString(kColourEffect)) + L"_D3D9_1");
    EXPECT_EQ(CacheFiles().size(), 1u);
    ASSERT_TRUE(CacheFiles().contains(name));
    // The plain wording stands for a compile; a load from the cache puts "(cached)" after the
    // name. The tests tell the two ways apart by this.
    EXPECT_EQ(CountLines(L"D3D9::D3DEffect::CreateFromString First is OK"), 1u);

    const auto second = NewEffect(L"Second");
    // The same text and macros give the same hash, so the second effect finds the file of the
    // first, although its name differs.
    ASSERT_TRUE(second->CreateFromString(Engine::ToWideString(kColourEffect), false));
    EXPECT_NE(second->GetNativeEffect(), nullptr);
    EXPECT_EQ(CountLines(L"D3D9::D3DEffect::CreateFromString Second (cached) is OK"), 1u);
    EXPECT_EQ(CountLines(L"Second is OK"), 0u);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(D3DEffectTest, ARejectedOrUnreadableCacheFileCostsOneErrorLineAndARecompileThatReplacesIt)
{
    const std::wstring source = Engine::ToWideString(kColourEffect);
    // Compiled only to get a valid cache file and the name under which the next effect of this
    // text will look for it.
    const auto probe = NewEffect();
    ASSERT_TRUE(probe->CreateFromString(source, false));
    const std::wstring name = CacheFiles().begin()->first;
    const Bytes good = CacheFiles().begin()->second;

    struct Case {
        const char* what;
        bool unreadable;
    };
    // In the first case the file can be read but its content is incomplete; in the second, reading
    // itself fails. Both must end in the same recovery.
    for (const Case& c : {Case{"truncated", false}, Case{"opens but cannot be read", true}}) {
        SCOPED_TRACE(c.what);
        const Bytes truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
        // The name is removed from both file systems first, so that exactly one of them offers the
        // damaged file.
        files->files.erase(name);
        shortFiles->files.clear();
        (c.unreadable ? shortFiles->files : files->files)[name] = truncated;
        capture.Clear();

        const auto effect = NewEffect(L"Again");
        bool created = false;
        // A read error must be dealt with inside the effect and not reach the caller.
        EXPECT_NO_THROW(created = effect->CreateFromString(source, false));
        EXPECT_TRUE(created);
        EXPECT_NE(effect->GetNativeEffect(), nullptr);
        EXPECT_EQ(CountLines(L"Again Cache is not OK -> Trying recompile!"), 1u);
        // Without "(cached)": the effect in use was compiled from its text.
        EXPECT_EQ(CountLines(L"Again is OK"), 1u);
        // The damaged file must have been replaced under the same name.
        ExpectCacheFileLoads(name, source);
    }
}

TEST_F(D3DEffectTest, TheSwitchesAndDebugModeDecideWhetherTheCacheIsReadAndWritten)
{
    const std::wstring source = Engine::ToWideString(kColourEffect);
    const auto probe = NewEffect();
    ASSERT_TRUE(probe->CreateFromString(source, false));
    const std::wstring name = CacheFiles().begin()->first;
    // Serves as a marker for both directions: if it is read, the log complains about the cache,
    // and if the cache is written, the bytes are no longer these.
    const Bytes garbage = ToBytes("not an effect");

    struct Case {
        const char* what;
        bool debug, load, save;
        bool read, written;
    };
    // The columns are debug, load, save, then the expected read and written. In the first row both
    // switches are on, yet debug mode overrides them. The other two rows show that reading and
    // writing are switched independently.
    for (const Case& c : {Case{"debug mode", true, true, true, false, false},
                          Case{"load off, save on", false, false, true, false, true},
                          Case{"load on, save off", false, true, false, true, false}}) {
        SCOPED_TRACE(c.what);
        engine.SetDebugMode(c.debug);
        display.GetBaseParams().loadFxCache = c.load;
        display.GetBaseParams().saveFxCache = c.save;
        files->files[name] = garbage;
        capture.Clear();

        const auto effect = NewEffect(L"Switched");
        // Creation succeeds in every case, since the text can be compiled whatever happens to the
        // cache.
        EXPECT_TRUE(effect->CreateFromString(source, false));
        EXPECT_EQ(CountLines(L"Cache is not OK"), c.read ? 1u : 0u);
        // The switches do not enter into the name, so no second file may appear.
        EXPECT_EQ(CacheFiles().size(), 1u);
        if (c.written)
            ExpectCacheFileLoads(name, source);
        else
            EXPECT_EQ(files->files[name], garbage);
    }
}

TEST_F(D3DEffectTest, APrecompiledFileGoesToTheDeviceUnchangedAndAnUnreadableOneFailsOnlyItsEffect)
{
    const auto probe = NewEffect();
    // A cache file has the form that a precompiled effect needs, so one is made here and used as
    // such under another name.
    ASSERT_TRUE(probe->CreateFromString(Engine::ToWideString(kColourEffect), false));
    const Bytes compiled = CacheFiles().begin()->second;
    // Empties the cache, so a file found there at the end could only come from the load below.
    files->files.clear();
    // The name contains two backslashes: the root folder ends in one, and the lookup puts in
    // another.
    files->files[L"Effects\\\\compiled.fxo"] = compiled;
    shortFiles->files[L"Effects\\\\broken.fxo"] = compiled;
    // The unreadable effect stands first in the list, so the second can be present only if loading
    // went on after the failure.
    Write(L"list.eff", "<LIST>"
                       "<EFFECT NAME=\"Broken\" FILE_NAME=\"broken.fxo\" PRECOMPILED=\"1\"/>"
                       "<EFFECT NAME=\"Compiled\" FILE_NAME=\"compiled.fxo\" PRECOMPILED=\"1\"/>"
                       "</LIST>");
    capture.Clear();

    EXPECT_NO_THROW(Manager().Load(std::wstring(L"list.eff")));
    EXPECT_TRUE(Manager().GetEffect(L"Broken").expired());
    const auto effect = std::dynamic_pointer_cast<D3D9::D3DEffect>(Manager().GetEffect(L"Compiled").lock());
    ASSERT_TRUE(effect);
    EXPECT_NE(effect->GetNativeEffect(), nullptr);
    // The bytes count as cached, and nothing was compiled.
    EXPECT_EQ(CountLines(L"D3D9::D3DEffect::CreateFromNode Compiled (cached) is OK"), 1u);
    // A precompiled effect leaves no cache file of its own.
    EXPECT_TRUE(CacheFiles().empty());
}

TEST_F(D3DEffectTest, ANodeEffectKeepsItsCacheNameWhenOnlyAnIncludedFileChanges)
{
    const std::wstring source = Engine::ToWideString(kIncludingEffect);
    Write(L"Effects\\\\including.fx", kIncludingEffect);
    Write(L"list.eff", "<LIST><EFFECT NAME=\"Node\" FILE_NAME=\"including.fx\"/></LIST>");

    std::vector<std::wstring> nodeNames;
    std::vector<std::wstring> textNames;
    // The main source stays the same in both rounds; just the definition in the included file
    // changes.
    for (const char* colour : {"#define COLOUR vec4(1.0)\n", "#define COLOUR vec4(0.5)\n"}) {
        SCOPED_TRACE(colour);
        Write(L"Effects\\\\colour.fxh", colour);
        const auto before = CacheFiles();

        // Drops the effect of the previous round, so that Load builds it anew.
        Manager().Clear();
        Manager().Load(std::wstring(L"list.eff"));
        const auto node = std::dynamic_pointer_cast<D3D9::D3DEffect>(Manager().GetEffect(L"Node").lock());
        ASSERT_TRUE(node);
        EXPECT_NE(node->GetNativeEffect(), nullptr);
        // An effect from a list is hashed by its raw file text. The include line stays unexpanded
        // there, so the content of colour.fxh does not enter the name, and the second round meets
        // the file of the first.
        nodeNames.push_back(CacheName(source + L"_D3D9_1"));
        EXPECT_TRUE(CacheFiles().contains(nodeNames.back()));

        const auto text = NewEffect(L"Text");
        ASSERT_TRUE(text->CreateFromString(source, false));
        // An effect from a string is hashed after preprocessing, when the included definition has
        // become part of the text. Each colour therefore gives a name of its own.
        textNames.push_back(CacheName(text->Preprocess(source) + L"_D3D9_1"));
        EXPECT_TRUE(CacheFiles().contains(textNames.back()));
    }
    EXPECT_EQ(nodeNames[0], nodeNames[1]);
    EXPECT_NE(textNames[0], textNames[1]);
    // One file shared by both rounds of the list effect, plus one per round of the text effect.
    EXPECT_EQ(CacheFiles().size(), 3u);
}

TEST_F(D3DEffectTest, OwnMacrosFollowTheDefaultOneInTheArrayAndInTheKey)
{
    Write(L"Effects\\\\flat.fx", kColourEffect);
    Write(L"list.eff", "<LIST><EFFECT NAME=\"Macros\" FILE_NAME=\"flat.fx\">"
                       "<MACRO NAME=\"FIRST\" DEFINITION=\"a\"/><MACRO NAME=\"SECOND\" DEFINITION=\"bb\"/>"
                       "</EFFECT></LIST>");
    Manager().Load(std::wstring(L"list.eff"));
    const auto effect = std::dynamic_pointer_cast<D3D9::D3DEffect>(Manager().GetEffect(L"Macros").lock());
    ASSERT_TRUE(effect);

    const std::vector<Platform::GfxMacro>& macros = effect->GetMacroArray();
    // The three macros and a closing pair of null pointers, by which Direct3D's effect compiler
    // finds the end of the array.
    ASSERT_EQ(macros.size(), 4u);
    const std::vector<std::pair<std::string, std::string>> expected{{"D3D9", "1"}, {"FIRST", "a"}, {"SECOND", "bb"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_STREQ(macros[i].Name, expected[i].first.c_str());
        EXPECT_STREQ(macros[i].Definition, expected[i].second.c_str());
    }
    EXPECT_EQ(macros[3].Name, nullptr);
    EXPECT_EQ(macros[3].Definition, nullptr);
    // The key strings the macros together as name and definition in the order of the array, so the
    // same macros in another order would give another file.
    EXPECT_TRUE(CacheFiles().contains(CacheName(Engine::ToWideString(kColourEffect) + L"_D3D9_1_FIRST_a_SECOND_bb")));
}

TEST_F(D3DEffectTest, AGroupWithoutFileHasNoNativeEffectAndItsSettersDoNothing)
{
    // A group is an entry without a file name of its own. It is registered and keeps its inner
    // effects, but has nothing to compile.
    Write(L"list.eff", "<LIST><EFFECT NAME=\"Group\"><EFFECT NAME=\"Inner\"/></EFFECT></LIST>");
    Manager().Load(std::wstring(L"list.eff"));
    const auto group = Manager().GetEffect(L"Group").lock();
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GetNativeEffect(), nullptr);
    EXPECT_FALSE(group->IsCreated());
    EXPECT_FALSE(group->GetSubEffect(L"Inner").expired());
    // There is no native effect to pass the value to, so these calls must return without touching
    // one.
    group->SetFloat(L"g_F", 1.0f);
    group->SetTexture(L"g_A", std::make_shared<DeviceTexture>(renderer->GetDevice()), true);
    EXPECT_EQ(CountLines(L"No File to load Group"), 1u);
}

TEST_F(D3DEffectTest, EverySetterReachesTheShader)
{
    const auto effect = NewEffect();
    ASSERT_TRUE(effect->CreateFromString(Engine::ToWideString(kColourEffect), false));
    Engine::Effect::Matrix m{};
    // The matrix is stored row by row, so 12 to 14 are the first three values of row 3. The shader
    // multiplies the row vector (0, 0, 0, 1) with it and so picks out exactly that row.
    m[12] = 0.1f, m[13] = 0.2f, m[14] = 0.3f;
    Engine::Effect::Matrix3 m3{};
    // Row 2 of a three by three matrix, picked out by (0, 0, 1).
    m3[6] = 0.1f, m3[7] = 0.1f, m3[8] = 0.1f;
    effect->SetVector2(L"g_V2", {0.0f, 0.2f});
    effect->SetVector3(L"g_V3", {0.0f, 0.0f, 0.1f});
    effect->SetVector4(L"g_V4", {0.1f, 0.0f, 0.0f, 0.0f});
    effect->SetFloat(L"g_F", 0.1f);
    // Multiplied with g_F in the shader: 0.1 * 2 = 0.2. An integer passed on wrongly would change
    // the blue.
    effect->SetInt(L"g_I", 2);
    effect->SetMatrix(L"g_M", m);
    effect->SetMatrix3(L"g_M3", m3);
    // Must come before the drawing, so that the values set above are in the native effect when the
    // pass begins.
    effect->CommitParameters();

    Platform::GfxDevice* device = renderer->GetDevice();
    struct Vertex {
        float x, y;
    };
    // Two triangles in clip coordinates that cover the whole target. The vertex shader passes the
    // positions on unchanged.
    const Vertex quad[6] = {{-1, -1}, {1, -1}, {-1, 1}, {1, -1}, {1, 1}, {-1, 1}};
    Platform::GfxVertexBuffer* vertices = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(sizeof(quad), Platform::D3DUSAGE_WRITEONLY, 0, Platform::D3DPOOL_MANAGED, &vertices),
              Platform::D3D_OK);
    void* data = nullptr;
    ASSERT_EQ(vertices->Lock(0, sizeof(quad), &data, 0), Platform::D3D_OK);
    std::memcpy(data, quad, sizeof(quad));
    vertices->Unlock();
    const Platform::GfxVertexElement elements[] = {
        {0, 0, Platform::D3DDECLTYPE_FLOAT2, 0, Platform::D3DDECLUSAGE_POSITION, 0},
        Platform::kVertexElementEnd,
    };
    Platform::GfxVertexDeclaration* declaration = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), Platform::D3D_OK);
    device->SetVertexDeclaration(declaration);
    device->SetStreamSource(0, vertices, 0, sizeof(Vertex));
    Platform::GfxEffect* native = effect->GetGfxEffect();
    std::uint32_t passes = 0;
    device->BeginScene();
    // Begin reports the number of passes; the technique has a single one, drawn as pass 0.
    // BeginPass and EndPass have to lie between Begin and End.
    ASSERT_EQ(native->Begin(&passes, 0), Platform::D3D_OK);
    native->BeginPass(0);
    device->DrawPrimitive(Platform::D3DPT_TRIANGLELIST, 0, 2);
    native->EndPass();
    native->End();
    device->EndScene();

    Platform::GfxSurface* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, Platform::D3DBACKBUFFER_TYPE_MONO, &back), Platform::D3D_OK);
    Platform::GfxSurfaceDesc description;
    back->GetDesc(&description);
    // The back buffer is not read directly. GetRenderTargetData copies it into system memory, for
    // which the target must have the same size and format.
    Platform::GfxTexture* copy = nullptr;
    ASSERT_EQ(device->CreateTexture(description.Width, description.Height, 1, 0, description.Format,
                                    Platform::D3DPOOL_SYSTEMMEM, &copy),
              Platform::D3D_OK);
    Platform::GfxSurface* level = nullptr;
    copy->GetSurfaceLevel(0, &level);
    ASSERT_EQ(device->GetRenderTargetData(back, level), Platform::D3D_OK);
    Platform::GfxLockedRect locked;
    ASSERT_EQ(level->LockRect(&locked, nullptr, Platform::D3DLOCK_READONLY), Platform::D3D_OK);
    // Rows are stepped by the pitch, which may be larger than four bytes times the width. The
    // pixel in the middle is taken, away from the edges.
    const auto* pixel = static_cast<const std::uint8_t*>(locked.pBits) + locked.Pitch * (description.Height / 2)
                        + 4 * (description.Width / 2);
    // B, G, R in memory: 0.6, 0.4, 0.5.
    EXPECT_NEAR(pixel[0], 153, 2);
    // Green is 0.1 + 0.2 + 0.1 = 0.4, which is 102.
    EXPECT_NEAR(pixel[1], 102, 2);
    // Red is 0.2 + 0.1 + 0.1 + 0.1 = 0.5, which is 128. Each of the seven setters has a share in
    // at least one channel, so a value that got lost would move it by at least 25.
    EXPECT_NEAR(pixel[2], 128, 2);
    level->UnlockRect();
    level->Release();
    copy->Release();
    // References to the back buffer have to be returned, or a later reset of the device would
    // fail.
    back->Release();
    declaration->Release();
    vertices->Release();
}

TEST_F(D3DEffectTest, ADeviceLossUnbindsBothCachedTexturesAndTheNextCommitBindsThemAgain)
{
    const auto effect = NewEffect();
    ASSERT_TRUE(effect->CreateFromString(Engine::ToWideString(kColourEffect), false));
    const auto a = std::make_shared<DeviceTexture>(renderer->GetDevice());
    const auto b = std::make_shared<DeviceTexture>(renderer->GetDevice());
    // One texture is set with the default third argument and one with true. The effect must hold
    // both, and must let go of both.
    effect->SetTexture(L"g_A", a);
    effect->SetTexture(L"g_B", b, true);
    EXPECT_EQ(a->Holders(), 1u);
    EXPECT_EQ(b->Holders(), 1u);

    Engine::DisplayModeFullscreen mode = display.GetCurrentMode();
    // Asking for the current mode is enough to reset the device, and the effect is told of the
    // loss before that.
    ASSERT_TRUE(renderer->SetMode(mode, nullptr));
    // The textures live on, as the test owns them, but the effect has given up its references.
    EXPECT_EQ(a->Holders(), 0u);
    EXPECT_EQ(b->Holders(), 0u);
    // Only the textures are unbound; the native effect itself comes through the reset.
    EXPECT_NE(effect->GetNativeEffect(), nullptr);

    // The same textures again: sent all the same.
    effect->SetTexture(L"g_A", a);
    effect->SetTexture(L"g_B", b);
    effect->CommitParameters();
    // If the effect still took the textures for bound, it would skip them as unchanged and the
    // count would stay 0.
    EXPECT_EQ(a->Holders(), 1u);
    EXPECT_EQ(b->Holders(), 1u);
}

TEST_F(D3DEffectTest, CompileErrorsAreShownAndLeaveTheEffectNotCreated)
{
    struct Case {
        const char* source;
        const wchar_t* message;
        const wchar_t* includeLine;
    };
    // The first two sources fail when the effect compiler is created, one for a missing shader and
    // one for a missing include. The third gets past that and fails in the compile step, on an
    // undeclared name in its vertex shader.
    for (const Case& c : {Case{"@technique T\n@pass P0 vertex=missing fragment=missing\n",
                               L"\nD3DXCreateEffectCompiler() failed!\n", nullptr},
                          Case{"#include \"missing.fxh\"\n@technique T\n", L"\nD3DXCreateEffectCompiler() failed!\n",
                               L"D3D9::D3DEffectInclude::Open Loading failed! missing.fxh"},
                          Case{"@technique T\n@pass P0 vertex=vs fragment=ps\n@vertex vs\nvoid main() { gl_Position = nothing; }\n"
                               "@fragment ps\nout vec4 color;\nvoid main() { color = vec4(1.0); }\n",
                               L"\nCompileEffect() failed!\n", nullptr}}) {
        SCOPED_TRACE(c.source);
        // A capture for this round alone, so each source must show exactly one box.
        Platform::MessageBoxCapture shown;
        capture.Clear();
        const auto effect = NewEffect(L"Bad");
        EXPECT_FALSE(effect->CreateFromString(Engine::ToWideString(c.source), false));
        EXPECT_EQ(effect->GetNativeEffect(), nullptr);
        EXPECT_FALSE(effect->IsCreated());
        ASSERT_EQ(shown.Boxes().size(), 1u);
        EXPECT_EQ(shown.Boxes()[0].caption, L"Error!");
        EXPECT_TRUE(shown.Boxes()[0].text.starts_with(c.message)) << shown.Boxes()[0].text;
        // The log line is the operation name followed directly by the text of the box.
        EXPECT_EQ(CountLines(std::wstring(L"D3D9::D3DEffect::compileEffect") + c.message), 1u);
        if (c.includeLine != nullptr) {
            // Only the second source has a failing include, which is logged by name in addition to
            // the compile error.
            EXPECT_EQ(CountLines(c.includeLine), 1u);
        }
        // A failed compile must leave nothing behind that a later run could load.
        EXPECT_TRUE(CacheFiles().empty());
    }
}

TEST_F(D3DEffectTest, AnEffectPastTheIncludeBudgetFailsAloneAndNamesWhereItStopped)
{
    // Each file includes the next one twice: thirty deep, a billion includes without a bound.
    for (int level = 1; level <= 30; ++level) {
        const std::string next = "#include \"chain" + std::to_string(level + 1) + ".fxh\"\n";
        // The last file is empty, so the chain does end; it is the doubling at each level that
        // makes it too long.
        Write(L"Effects\\\\chain" + std::to_wstring(level) + L".fxh", level < 30 ? next + next : "");
    }
    // What follows the two chain lines is the same valid effect that "Next" uses, so the includes
    // alone are the reason for the failure.
    Write(L"Effects\\\\chain.fx", std::string("#include \"chain1.fxh\"\n#include \"chain1.fxh\"\n") + kIncludingEffect);
    Write(L"Effects\\\\including.fx", kIncludingEffect);
    Write(L"Effects\\\\colour.fxh", "#define COLOUR vec4(1.0)\n");
    Write(L"list.eff", "<LIST><EFFECT NAME=\"Chain\" FILE_NAME=\"chain.fx\"/>"
                       "<EFFECT NAME=\"Next\" FILE_NAME=\"including.fx\"/></LIST>");
    Platform::MessageBoxCapture shown;
    Manager().Load(std::wstring(L"list.eff"));

    // The failed effect is not kept; the list goes on to the next.
    EXPECT_TRUE(Manager().GetEffect(L"Chain").expired());
    const auto next = std::dynamic_pointer_cast<D3D9::D3DEffect>(Manager().GetEffect(L"Next").lock());
    ASSERT_TRUE(next);
    EXPECT_NE(next->GetNativeEffect(), nullptr);
    ASSERT_EQ(shown.Boxes().size(), 1u);
    const std::wstring text = shown.Boxes()[0].text;
    // An effect from a list puts its file in front of the error; for an effect from a string the
    // text begins with the line break.
    EXPECT_TRUE(text.starts_with(L"Effects\\\\chain.fx\nD3DXCreateEffectCompiler() failed!\n")) << text;
    // Includes are opened depth first. Twenty files lead down to the first chain21, whose branch
    // has 1023 includes. The first one beyond 1024 is number 1005 in that branch, and it falls on
    // the second line of a chain29.fxh, which asks for chain30.fxh.
    EXPECT_NE(text.find(L"chain29.fxh(2): error: more than 1024 includes in one effect at \"chain30.fxh\""),
              std::wstring::npos)
        << text;
    // The log gets the same text as the box, position included.
    EXPECT_EQ(CountLines(L"D3D9::D3DEffect::compileEffect" + text), 1u);
}

TEST_F(D3DEffectTest, TheRendererMakesTheManagerWithTheD3D9Macro)
{
    // This one macro goes ahead of an effect's own, which is why the cache keys above begin with
    // "_D3D9_1".
    EXPECT_EQ(Manager().GetDefaultMacros(), (Engine::EffectMacroList{{L"D3D9", L"1"}}));
    const auto effect = Manager().NewEffect();
    EXPECT_EQ(effect->GetName(), L"New D3DEffect");
    EXPECT_EQ(effect->GetManager(), &Manager());
    // NewEffect gives the effect a name and its manager but does not register it, so looking it up
    // by that name finds nothing.
    EXPECT_TRUE(Manager().GetEffect(L"New D3DEffect").expired());
}

} // namespace
