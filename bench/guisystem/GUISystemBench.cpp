// The GUI system's own work. Budgets:
//   GUISystem::Load of a GUI file of 300 windows copied from 40 window templates (with their
//   goal templates), the file read and parsed from memory                        25 ms
//   GUISystem::Draw of that GUI, still, under CACHE_DRAW_CALLS (its calls replayed) 0.1 ms
// Timed in the thread's CPU time, so a loaded machine that preempts the benchmark does not count
// against it.

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/rendering/CachedSprites.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/MemoryFileSystem.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "platform/kernel/Clock.h"
#include "support/CpuTexture2D.h"
#include "support/GUIWindowTree.h"
#include "support/RecordingSprite.h"

namespace {

using BenchSupport::Report;
using BenchSupport::ThreadSeconds;

constexpr int kTemplates = 40;
constexpr int kWindows = 300;
constexpr int kLoads = 20;
constexpr int kDraws = 20000;
constexpr double kLoadBudgetMs = 25.0;
constexpr double kDrawBudgetMs = 0.1;

// Records draw calls into lists whose replay does nothing: what is left is the system's own cost.
class CachingSprite final : public TestSupport::RecordingSprite {
public:
    struct Replay final : Engine::CachedSprites {
        void Draw() override {}
    };
    bool BeginCaching(std::shared_ptr<Engine::CachedSprites>& list) override
    {
        list = std::make_shared<Replay>();
        return true;
    }
    bool EndCaching() override { return true; }
};

std::wstring Number(float value) { return std::to_wstring(value); }

// Template k: a button of its own place, look and options, made of goal templates of its own.
std::wstring Templates()
{
    std::wstring goals = L"<TEXTURE_GOALS>";
    std::wstring shapes = L"<SHAPE_GOALS>";
    std::wstring options = L"<OPTION_GOALS>";
    std::wstring windows;
    for (int k = 0; k < kTemplates; ++k) {
        const std::wstring n = std::to_wstring(k);
        const float left = static_cast<float>(k % 8) * 0.12f;
        const float top = static_cast<float>(k / 8) * 0.18f;
        goals += L"<TEXTURE_GOAL NAME=\"FACE" + n + L"\" ANIMATION=\"GUI_BENCH_TEXTURE\"/>";
        shapes += L"<SHAPE_GOAL NAME=\"PLACE" + n + L"\"><RELATIV L=\"" + Number(left) + L"\" T=\"" + Number(top) +
                  L"\" R=\"" + Number(left + 0.1f) + L"\" B=\"" + Number(top + 0.15f) + L"\"/></SHAPE_GOAL>";
        options += L"<OPTION_GOAL NAME=\"OPTIONS" + n + L"\" INPUT_FOCUS_FLAGS=\"NORMAL\" BLEND_IN_TIME=\"0.25\"/>";
        windows += L"<WINDOW NAME=\"BUTTON" + n + L"\"><WINDOW_PARAMS>"
                   L"<SHAPE_GOALS><SHAPE_GOAL NAME=\"PLACE\" PREFAB=\"PLACE" + n + L"\"/></SHAPE_GOALS>"
                   L"<TEXTURE_GOALS><TEXTURE_GOAL NAME=\"FACE\" PREFAB=\"FACE" + n + L"\"/></TEXTURE_GOALS>"
                   L"<OPTION_GOALS><OPTION_GOAL NAME=\"OPTIONS\" PREFAB=\"OPTIONS" + n + L"\"/></OPTION_GOALS>"
                   L"<ANIM_GOALS><ANIM_GOAL NAME=\"DEFAULT\" SHAPE=\"PLACE\" OPTIONS=\"OPTIONS\" ANI_NORMAL=\"FACE\"/>"
                   L"</ANIM_GOALS></WINDOW_PARAMS></WINDOW>";
    }
    return L"<PREFAB>" + goals + L"</TEXTURE_GOALS>" + shapes + L"</SHAPE_GOALS>" + options + L"</OPTION_GOALS>" +
           windows + L"</PREFAB>";
}

// Ten panels, each holding 29 copies of the templates; the first copy of each panel put there
// with ADD_THIS_TO.
std::wstring GUIFile()
{
    std::wstring text = L"<GUI><GUISYSTEMPROPERTY CACHING_MODE=\"CACHE_DRAW_CALLS\" CACHING_AFTER=\"0\"/>" + Templates();
    int made = 0;
    for (int panel = 0; made < kWindows; ++panel) {
        const std::wstring name = L"PANEL" + std::to_wstring(panel);
        text += L"<WINDOW NAME=\"" + name + L"\">";
        ++made;
        for (int i = 1; i < 29 && made < kWindows; ++i, ++made)
            text += L"<WINDOW NAME=\"" + name + L"_" + std::to_wstring(i) + L"\" PREFAB=\"BUTTON" +
                    std::to_wstring(made % kTemplates) + L"\"/>";
        text += L"</WINDOW>";
        if (made < kWindows) {
            text += L"<WINDOW NAME=\"" + name + L"_0\" PREFAB=\"BUTTON" + std::to_wstring(made % kTemplates) +
                    L"\" ADD_THIS_TO=\"" + name + L"\"/>";
            ++made;
        }
    }
    return text + L"</GUI>";
}

CoreTest::Bytes Utf16(const std::wstring& text)
{
    CoreTest::Bytes bytes{0xFF, 0xFE};
    for (const wchar_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((c >> 8) & 0xFF));
    }
    return bytes;
}

std::size_t Count(const Engine::GUIWindow& window)
{
    std::size_t count = 1;
    for (const auto& child : window.GetSubWindows())
        count += Count(*child);
    return count;
}

} // namespace

int main()
{
    const auto texture = std::make_shared<TestSupport::CpuTexture2D>();
    texture->Create(4, 4, std::vector<Engine::Texture2D::Color>(16, Engine::Texture2D::Color(1.0f, 1.0f, 1.0f, 1.0f)));
    Engine::MyEngine::Instance().GetAnimationManager()->AddDefaultAnimationFromTexture(L"GUI_BENCH_TEXTURE", texture);
    const auto files = CoreTest::MemoryFileSystem::Make(-1000, {{L"bench.gui", Utf16(GUIFile())}});
    Engine::FileSystems::Instance().Add(files);
    Engine::XML::Node root;
    Engine::XML::NodeFile::Deserialize(root, L"<GUI><GUI_FILE FILE_NAME=\"bench.gui\"/></GUI>");

    bool ok = true;
    double loadSeconds = 0.0;
    std::size_t windows = 0;
    for (int run = 0; run <= kLoads; ++run) {
        Engine::GUISystem system;
        const double start = ThreadSeconds();
        system.Load(root);
        // The first run warms the caches and is not counted.
        if (run > 0)
            loadSeconds += ThreadSeconds() - start;
        windows = 0;
        for (const auto& window : system.GetWindows())
            windows += Count(*window);
    }
    std::printf("%zu windows loaded from %d templates\n", windows, kTemplates);
    ok &= windows == kWindows;
    ok &= Report("GUISystem::Load of the file from memory", loadSeconds * 1e3 / kLoads, "ms", kLoadBudgetMs, 4);

    Engine::GUISystem system;
    CachingSprite sprite;
    system.SetSprite(&sprite);
    system.SetScreenQuad(Engine::QUAD<float>(Engine::RECTANGLE<float>(0.0f, 0.0f, 1024.0f, 768.0f)));
    system.Load(root);
    // The first frame takes the change, the next records, the rest replay.
    Platform::FakeClock clock;
    system.Draw();
    clock.Advance(std::chrono::milliseconds(1));
    system.Draw();
    ok &= system.HasDrawCallCache();
    const double start = ThreadSeconds();
    for (int i = 0; i < kDraws; ++i)
        system.Draw();
    const double drawMs = (ThreadSeconds() - start) * 1e3 / kDraws;
    ok &= system.HasDrawCallCache();
    ok &= Report("GUISystem::Draw of the still GUI under CACHE_DRAW_CALLS", drawMs, "ms", kDrawBudgetMs, 4);
    Engine::FileSystems::Instance().Remove(files);
    return ok ? 0 : 1;
}
