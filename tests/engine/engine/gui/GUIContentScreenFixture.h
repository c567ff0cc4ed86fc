#pragma once
// The bundled GUI files (content/gui) under the names the game finds them by, read as the game
// reads them on the engine's display, on a renderer without a device whose textures are decoded
// into memory.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUITestSupport.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/MemoryFileSystem.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/text/TextManager.h"
#include "support/CpuRenderer.h"
#include "support/CpuTextureManager.h"
#include "support/RecordingSprite.h"
#include "support/ReportingLevels.h"

namespace ContentScreenTest {

inline CoreTest::Bytes ReadContent(const std::filesystem::path& name)
{
    std::ifstream in(std::filesystem::path(VERDALUNE_CONTENT_DIR) / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ScreenRenderer final : public TestSupport::CpuRenderer {
public:
    ScreenRenderer()
    {
        m_initialised = true;
        m_textureManager = std::make_shared<TestSupport::CpuTextureManager>(this);
    }
    TestSupport::CpuTextureManager& Textures() { return static_cast<TestSupport::CpuTextureManager&>(*m_textureManager); }
};

class ContentScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(VERDALUNE_CONTENT_DIR) / "gui"))
            files->files[L"gui\\" + entry.path().filename().wstring()] =
                ReadContent(std::filesystem::path("gui") / entry.path().filename());
        Engine::FileSystems::Instance().Add(files);
        ASSERT_TRUE(Engine::MyEngine::Instance().GetDisplay()->InstallRenderer(renderer));
    }
    void TearDown() override
    {
        // The screens' animations hold this renderer's textures, which go with it: the next
        // test's screens load their own.
        Engine::MyEngine::Instance().GetAnimationManager()->Clear();
        Engine::MyEngine::Instance().GetDisplay()->UninstallRenderer(renderer);
        Engine::FileSystems::Instance().Remove(files);
    }

    // A GUI system over a 1024 x 768 screen, drawing with a recording sprite, every log level on
    // and its lines captured while it lives.
    struct CapturedScreen {
        CapturedScreen()
        {
            system.SetSprite(&sprite);
            system.SetScreenQuad(GUITest::Rect(0, 0, 1024, 768));
        }
        const TestSupport::AllLogLevels levels;
        Engine::LogCapture capture;
        Engine::GUISystem system;
        TestSupport::RecordingSprite sprite;
    };

    // The game's texts, which the screens show.
    static void LoadTexts()
    {
        Engine::XML::Node texts;
        ASSERT_TRUE(Engine::XML::NodeFile::FromBytes(texts, ReadContent("texte.lng")));
        Engine::MyEngine::Instance().GetTextManager()->Load(texts);
    }

    static void ExpectNoErrorOrWarning(const Engine::LogCapture& capture)
    {
        for (const std::wstring& line : capture.Lines()) {
            const std::wstring head = line.substr(0, line.find(L"Engine::"));
            EXPECT_EQ(head.find(L"ERR"), std::wstring::npos) << line;
            EXPECT_EQ(head.find(L"WAR"), std::wstring::npos) << line;
        }
    }

    // The window of that name anywhere in the system, as the class expected.
    template <class T = Engine::GUIWindow>
    static std::shared_ptr<T> Find(const Engine::GUISystem& system, const std::wstring& name)
    {
        for (const std::shared_ptr<Engine::GUIWindow>& top : system.GetWindows()) {
            if (const std::shared_ptr<Engine::GUIWindow> found = top->GetName() == name ? top : top->FindSubWindow(name))
                return std::dynamic_pointer_cast<T>(found);
        }
        return nullptr;
    }

    std::shared_ptr<CoreTest::MemoryFileSystem> files = CoreTest::MemoryFileSystem::Make(-1000);
    std::shared_ptr<ScreenRenderer> renderer = std::make_shared<ScreenRenderer>();
};

} // namespace ContentScreenTest
