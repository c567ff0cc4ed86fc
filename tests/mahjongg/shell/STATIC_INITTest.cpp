/*
 * Checks that a registration object fills the engine singleton with back-ends when the engine's
 * signals fire, and that they go again. The first test emits the register signals, identifies each
 * plugin by its name, then emits the release signal and expects the same lookups to fail. The
 * second ends a registration after the engine has released its managers, in a child process so
 * that the singleton of the other test stays intact.
 */
#include "mahjongg/shell/STATIC_INIT.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/engine/foundation/error.h"
#include "engine/engine/input/InputManager.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/rendering/IWindow.h"
#include "engine/engine/resources/FileSystemInfo.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/IFileSystem.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/sound/ISound.h"
#include "engine/engine/sound/SoundManager.h"
#include "engine/engine/text/FontManager.h"
#include "engine/engine/text/IFontFactory.h"
#include "support/EngineReset.h"
#include "support/ErrorOf.h"

namespace {

using Engine::MyEngine;

Engine::FileSystemInfo OfType(Engine::FileSystemType::Enumeration type)
{
    Engine::FileSystemInfo info;
    info.TYPE = type;
    return info;
}

using TestSupport::ErrorOf;

TEST(STATIC_INIT, InstallsEveryBackEndAndDropsItOnRelease)
{
    MyEngine& engine = MyEngine::Instance();
    // Must exist before the first emit, since its slots are what answer the signals.
    STATIC_INIT registration(engine);

    engine.SignalRegisterFileSystems.emit();
    EXPECT_NE(Engine::FileSystems::CreateFileSystem(OfType(Engine::FileSystemType::NATIVE)), nullptr);
    EXPECT_NE(Engine::FileSystems::CreateFileSystem(OfType(Engine::FileSystemType::GOB)), nullptr);

    engine.SignalRegisterPlugins.emit();
    // Held weakly so that the test does not keep the factory alive; expiry after the release then
    // proves that the last owner let go.
    const std::weak_ptr<Engine::IFontFactory> fontFactory = engine.GetFontManager()->GetDefaultFontFactory();
    EXPECT_EQ(engine.GetDisplay()->GetWindow()->GetName(), L"WinDesktopWindow");
    EXPECT_EQ(engine.GetRenderer()->GetName(), L"D3D9RENDERER");
    EXPECT_EQ(engine.GetKeyInput()->GetName(), L"WinKeyInput");
    EXPECT_EQ(engine.GetMouseInput()->GetName(), L"WinMouseInput");
    EXPECT_EQ(engine.GetSound()->GetName(), L"OALSound");
    EXPECT_FALSE(fontFactory.expired());

    engine.SignalReleasePlugins.emit();
    EXPECT_EQ(Engine::FileSystems::CreateFileSystem(OfType(Engine::FileSystemType::NATIVE)), nullptr);
    EXPECT_EQ(Engine::FileSystems::CreateFileSystem(OfType(Engine::FileSystemType::GOB)), nullptr);
    // These getters raise an error when empty, whereas the font factory below comes back null.
    EXPECT_EQ(ErrorOf([&] { engine.GetDisplay()->GetWindow(); }), L"No Window assigned");
    EXPECT_EQ(ErrorOf([&] { engine.GetRenderer(); }), L"No Renderer assigned");
    EXPECT_EQ(ErrorOf([&] { engine.GetKeyInput(); }), L"No KeyInput assigned");
    EXPECT_EQ(ErrorOf([&] { engine.GetMouseInput(); }), L"No MouseInput assigned");
    EXPECT_EQ(ErrorOf([&] { engine.GetSound(); }), L"No Sound assigned");
    EXPECT_EQ(engine.GetFontManager()->GetDefaultFontFactory(), nullptr);
    EXPECT_TRUE(fontFactory.expired());
}

// The engine drops its managers while a registration still holds back-ends it no longer hears
// about; ending the registration afterwards must not end the process.
[[noreturn]] void ReleaseEngineBeforeRegistration()
{
    MyEngine& engine = MyEngine::Instance();
    {
        // The inner block makes the destructor run after Release: std::exit does not destroy
        // locals, so without it the case would go untested.
        STATIC_INIT registration(engine);
        engine.SignalRegisterPlugins.emit();
        registration.disconnect_all();
        engine.Release();
    }
    // Reached only if the destructor returned; a crash there leaves the marker unwritten.
    std::fputs("report[ended]", stderr);
    std::exit(0);
}

TEST(STATIC_INITDeathTest, OutlivesTheEnginesManagers)
{
    EXPECT_EXIT(ReleaseEngineBeforeRegistration(), testing::ExitedWithCode(0), "report\\[ended\\]");
}

} // namespace
