// The lines a player's log must hold, errors and warnings above all: each is made at the default
// log settings (only L0 records) and reaches the main log "Logs\log.log".

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OffscreenDevice.h"
#include "engine/engine/animation/Animation2D.h"
#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/QUAD.h"
#include "engine/engine/foundation/RECTANGLE.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/rendering/Effect.h"
#include "engine/engine/rendering/FFD.h"
#include "engine/engine/rendering/FFD_Mover.h"
#include "engine/engine/rendering/IPostProcessRenderer.h"
#include "engine/engine/rendering/TextureLoadParams.h"
#include "engine/engine/resources/File.h"
#include "engine/engine/resources/MemoryFileSystem.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/plugins/d3d9/D3DEffectManager.h"
#include "engine/plugins/d3d9/D3DTextureManager.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxTypes.h"
#include "support/ReportingLevels.h"
#include "support/TextureFiles.h"
#include "support/InertWindow.h"

namespace DefaultLogTest {

// The smallest effect the cases need to compile. The cache case creates it twice and expects
// success both times; the include case puts a missing include in front of it, so that the include
// is the only thing wrong with the source.
const char* const kFlatEffect = R"(
@technique Flat
@pass P0 vertex=vs fragment=ps
@vertex vs
void main() { gl_Position = vec4(POSITION.xy, 0.0, 1.0); }
@fragment ps
out vec4 color;
void main() { color = vec4(1.0); }
)";

// A window that, once open, leaves the display a mode with a depth format, which no back buffer
// can have: the device cannot be created.
class DepthFormatWindow final : public TestSupport::InertWindow {
public:
    explicit DepthFormatWindow(Engine::DisplayBaseParams& params)
        : InertWindow(L"DepthFormatWindow", &params)
    {
    }
    // D24S8 is a depth-stencil format. It goes into the mode before the base Init runs, in the
    // same params that StartDeviceOnDepthFormat gives its renderer.
    bool Init() override
    {
        GetDisplayParams()->actualMode.format = Engine::TextureFormat::D24S8_U;
        return InertWindow::Init();
    }
};

// What the cases act on. A single Scene serves the whole table, so effects, cache files and device
// state left by one case are still there for the next. Cases that need a broken renderer or
// display therefore build their own and leave this device alone.
struct Scene {
    // The name must be set before the effect is created, because expected messages contain it, as
    // in "createEffect Junk".
    std::shared_ptr<Engine::Effect> NewEffect(const std::wstring& name)
    {
        std::shared_ptr<Engine::Effect> effect = device.renderer->GetEffectManager()->NewEffect();
        effect->SetName(name);
        return effect;
    }

    // Static, so that cases which ignore their Scene can call it too. A parse error fails the test
    // without stopping it, and the node is returned regardless.
    static Engine::XML::Node Parse(std::wstring_view text)
    {
        Engine::XML::Node node;
        EXPECT_TRUE(Engine::XML::NodeFile::Deserialize(node, text));
        return node;
    }

    // A renderer that never started: its textures get no device texture.
    void CreateTextureWithoutDevice()
    {
        // The image has to exist, so that the missing device is what makes the creation fail and
        // not a missing file.
        files.WritePng(L"tiles.png", 4, 4);
        Engine::DisplayBaseParams params;
        // Constructed but neither installed in a display nor initialised. The manager keeps
        // company with a raw pointer to it, so the declaration order matters: texture, manager and
        // renderer are destroyed in that order.
        D3D9::D3D9Renderer unstarted(nullptr, params);
        D3D9::D3DTextureManager manager(&unstarted);
        const std::shared_ptr<Engine::Texture2D> texture = manager.NewTexture2D();
        texture->SetName(L"Tiles");
        // The result is not checked here. One call yields two expected lines, one from the D3D9
        // texture and one from the engine's base class, and a case exists for each.
        texture->CreateFromNode(Parse(L"<T NAME=\"Tiles\" FILE_NAME=\"tiles.png\"/>"), Engine::TextureLoadParams());
    }

    void StartDeviceOnDepthFormat()
    {
        // A display of its own, so the failed start does not touch the scene's running device.
        Engine::Display display;
        Engine::DisplayBaseParams& params = display.GetBaseParams();
        params.actualMode.fullscreen = false;
        params.actualMode.SetWindowSize(64, 48);
        display.InstallWindow(std::make_shared<DepthFormatWindow>(params));
        display.InstallRenderer(std::make_shared<D3D9::D3D9Renderer>(nullptr, params));
        // The failed Init is expected to log twice, once from the renderer and once from the
        // display; two cases call this method and look for one line each.
        EXPECT_FALSE(display.Init());
    }

    // Declared first, so the default levels apply before the device below starts and until after
    // it is destroyed.
    TestSupport::DefaultLogLevels levels;
    // Image files, effect cache files.
    TestSupport::TextureFiles files;
    D3D9Test::OffscreenDevice device;
};

struct Case {
    const char* what;
    std::function<void(Scene&)> drive;
    const wchar_t* severity; // as the line head names it
    // An owned string, since several messages are put together at run time from a prefix and an
    // HRESULT.
    std::wstring message;
    bool whole; // else the message only begins so (the rest is the compiler's or a measure)
};

// The line that holds the message, from the head's severity on; empty when none does.
std::wstring FindLine(const std::vector<std::wstring>& lines, const Case& c)
{
    // Taken by value because the newline is cut off the copy.
    for (std::wstring line : lines) {
        // Without this the length test for whole messages would miss by one. Only one newline
        // goes, so a message that itself ends in a newline, like the compiler's, matches only when
        // more text follows it.
        if (!line.empty() && line.back() == L'\n')
            line.pop_back();
        // For a whole message the match must end the line: 10 characters found at position 30 need
        // a line of exactly 40.
        const std::size_t start = line.find(c.message);
        if (start == std::wstring::npos || (c.whole && start + c.message.size() != line.size()))
            continue;
        // Searches backwards from the message for the nearest severity with a space on either
        // side, so letters inside a longer word don't count. A line with the right message but
        // another severity is passed over.
        const std::size_t head = line.rfind(std::wstring(L" ") + c.severity + L" ", start);
        if (head != std::wstring::npos)
            return line.substr(head + 1);
    }
    return {};
}

TEST(DefaultLog, ErrorAndWarningLinesReachTheMainLogAtTheDefaultLevels)
{
    // Without a renderer in the engine the deformation grids find no matrix format and the
    // animations no engine textures.
    Engine::MyEngine::Instance();
    Scene scene;
    // The cases use the renderer's device without checking it, so the test has to stop here if
    // there is none.
    ASSERT_TRUE(scene.device.started);

    const std::wstring invalidCall = std::to_wstring(Platform::D3DERR_INVALIDCALL);
    const Case cases[] = {
        {"a device reset that fails",
         [](Scene& s) {
             // The mode requested is the current one. SetMode is expected to return true even
             // though the reset inside it fails and is logged.
             s.device.renderer->GetDevice()->SimulateDeviceLoss(20);
             Engine::DisplayModeFullscreen mode = s.device.display.GetCurrentMode();
             EXPECT_TRUE(s.device.renderer->SetMode(mode, s.device.window.get()));
         },
         L"ERR", L"D3D9::D3D9Renderer::setModeImpl Direct3D9 Reset failed! HR: " +
                     std::to_wstring(Platform::D3DERR_DEVICELOST),
         true},
        {"a clear the device refuses",
         [](Scene& s) { s.device.renderer->Clear(Engine::ClearRequest{}); }, L"ERR",
         L"D3D9::D3D9Renderer::Clear Clear Failed", true},
        {"a device that cannot be created", [](Scene& s) { s.StartDeviceOnDepthFormat(); }, L"ERR",
         L"D3D9::D3D9Renderer::initImpl Direct3D9 Create failed! HRESULT: " + invalidCall, true},
        {"a display whose renderer fails", [](Scene& s) { s.StartDeviceOnDepthFormat(); }, L"ERR",
         L"Engine::Display::Init Failed!", true},
        {"a texture without device texture", [](Scene& s) { s.CreateTextureWithoutDevice(); }, L"ERR",
         L"D3D9::D3DTexture2D::createFromNodeImpl CreateTexture2D() failed! HR:" + invalidCall +
             L" Texture: tiles.png Tiles",
         true},
        {"a texture creation the back-end fails", [](Scene& s) { s.CreateTextureWithoutDevice(); }, L"ERR",
         L"Engine::Texture2D::CreateFromNode couldn't load Texture: tiles.png Tiles", true},
        {"a cache file the device rejects",
         [](Scene& s) {
             const std::wstring source = Engine::ToWideString(kFlatEffect);
             // This first creation compiles the source and fills the cache. The second, with the
             // same name and source, meets the overwritten file and must still succeed by
             // recompiling.
             EXPECT_TRUE(s.NewEffect(L"Cached")->CreateFromString(source, false));
             // Replaces the bytes in place for every file under the cache folder, so the test need
             // not know how a cache file is named.
             for (auto& [name, bytes] : s.files.Files().files) {
                 if (name.starts_with(L"FXCache\\"))
                     bytes = CoreTest::ToBytes("not an effect");
             }
             EXPECT_TRUE(s.NewEffect(L"Cached")->CreateFromString(source, false));
         },
         L"ERR", L"D3D9::D3DEffect::CreateFromString Cached Cache is not OK -> Trying recompile!", true},
        {"an effect that does not compile",
         [](Scene& s) { EXPECT_FALSE(s.NewEffect(L"Broken")->CreateFromString(L"@technique", false)); }, L"ERR",
         L"D3D9::D3DEffect::compileEffect\nD3DXCreateEffectCompiler() failed!\n", false},
        {"compiled data the device rejects",
         [](Scene& s) { EXPECT_FALSE(s.NewEffect(L"Junk")->CreateFromString(L"junk", true)); }, L"ERR",
         L"D3D9::D3DEffect::createEffect Junk D3DXCreateEffect() failed! HRESULT:", false},
        {"an effect file found nowhere",
         [](Scene& s) {
             const Engine::XML::Node node = Scene::Parse(L"<E NAME=\"Lost\" FILE_NAME=\"lost.fx\"/>");
             EXPECT_FALSE(s.NewEffect(L"Lost")->CreateFromNode(node));
         },
         L"ERR", L"D3D9::D3DEffect::CreateFromNode Loading failed! lost.fx", true},
        {"an effect node without file",
         [](Scene& s) { EXPECT_TRUE(s.NewEffect(L"Group")->CreateFromNode(Scene::Parse(L"<E NAME=\"Group\"/>"))); },
         L"DBG", L"D3D9::D3DEffect::CreateFromNode No File to load Group", true},
        {"an included file found nowhere",
         [](Scene& s) {
             const std::wstring source = L"#include \"absent.fxh\"\n" + Engine::ToWideString(kFlatEffect);
             EXPECT_FALSE(s.NewEffect(L"Including")->CreateFromString(source, false));
         },
         L"ERR", L"D3D9::D3DEffectInclude::Open Loading failed! absent.fxh", true},
        {"a file no file system has",
         [](Scene&) {
             Engine::File file;
             EXPECT_FALSE(file.Open(L"nowhere.dat", 0));
         },
         L"ERR", L"Engine::FileSystems::GetFile nowhere.dat not found!", true},
        {"no matrix texture format",
         [](Scene&) { EXPECT_FALSE(Engine::FFD::CreateSharedMatrixTexture(64, 64)); }, L"ERR",
         L"Engine::FFD::CreateSharedMatrixTexture Cannot find FFD Matrixtextureformat!", true},
        {"a spring net thrown out of bounds",
         [](Scene&) {
             auto grid = std::make_shared<Engine::FFD>(
                 3, 3, Engine::QUAD<float>(Engine::RECTANGLE<float>(0.0f, 0.0f, 100.0f, 100.0f)));
             // The node carries no settings. The expected line comes from FFD_Spring, so a bare
             // node has to yield a spring mover.
             const std::shared_ptr<Engine::FFD_Mover> mover =
                 Engine::FFD_Mover::CreateFromNode(grid, Engine::XML::Node(L"MOVER"));
             // A failed assertion leaves only this lambda; the loop goes on, and the case then
             // also fails for want of its line.
             ASSERT_NE(mover, nullptr);
             // The middle point of the 3 x 3 grid (indices 0 to 2) moves to x = 200000, 2000 times
             // the grid's width of 100, while y stays at half its height.
             grid->GetControlPoint(1, 1).current = cml::vector2f(200000.0f, 50.0f);
             mover->Update(0.05);
         },
         L"WAR", L"Engine::FFD_Spring::Update FFD Spring seems to be out of Bounds! ", false},
        {"an animation without texture",
         [](Scene&) {
             Engine::AnimationManager manager;
             // The manager is declared first so that it outlives the animation that refers to it.
             // The name in the message, NOTEX, comes from the node loaded next.
             Engine::Animation2D animation(L"", manager);
             animation.Load(Scene::Parse(L"<A NAME=\"NOTEX\"><FRAMES/></A>"));
         },
         L"ERR", L"Engine::Animation2D::Load Animation: NOTEX no Texture assigned!", true},
        {"a renderer taken out of the display",
         [](Scene&) {
             Engine::Display display;
             auto renderer = std::make_shared<D3D9::D3D9Renderer>(nullptr, display.GetBaseParams());
             // Installing must succeed first, or there would be nothing to take out. The separate
             // display lets the scene's keep its renderer.
             ASSERT_TRUE(display.InstallRenderer(renderer));
             EXPECT_TRUE(display.UninstallRenderer(renderer));
         },
         L"WAR", L"Engine::Display::UninstallRenderer D3D9RENDERER uninstalled! -> No Renderer assigned", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case, opened before the action, so a line logged by an earlier
        // case cannot satisfy a later one.
        Engine::LogCapture capture;
        c.drive(scene);
        // When nothing matches, the line is empty and fails the prefix check below, which then
        // prints the message that was expected.
        const std::wstring line = FindLine(capture.Lines(), c);
        // The head names the severity and L0 (written as 0).
        EXPECT_TRUE(line.starts_with(std::wstring(c.severity) + L" 0 "))
            << std::string(c.message.begin(), c.message.end());
    }
}

} // namespace DefaultLogTest
