/*
 * Stands in for a real window and graphics device so that display code can run without either. A
 * test first sets the public fields that decide whether opening, starting or changing the mode
 * succeeds, then lets the display call in, and finally reads what was recorded. TestWindow takes a
 * snapshot of the display parameters while it opens. TestRenderer and the state objects it makes
 * write into one journal, so the order of mode changes, state applies and resets to defaults can
 * be compared as a single list.
 */
#pragma once
// A window and a renderer that remember what the display asked of them.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/DisplayBaseParams.h"
#include "engine/engine/rendering/DisplayMode.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/rendering/IWindow.h"
#include "engine/engine/rendering/RenderStates.h"

namespace RenderingTest {

// Records the mode in force, and whether a mode change ran, when the display opened it.
class TestWindow : public Engine::IWindow {
public:
    // Without params, Init takes no snapshot and openedWith stays at 0 x 0.
    explicit TestWindow(std::wstring name = L"TestWindow", Engine::DisplayBaseParams* params = nullptr)
        : IWindow(name, params)
    {
    }

    bool Init() override
    {
        // Thrown before anything else happens, so the hook does not run and the recorded fields
        // keep their earlier values.
        if (throwOnInit)
            throw Engine::error(L"CreateWindow failed! Error: 8");
        // The hook runs before the snapshot, so what it changes in the display parameters is what
        // openedWith shows. The test is needed because calling an empty std::function throws.
        if (whileOpening)
            whileOpening();
        if (GetDisplayParams() != nullptr) {
            openedWith = Engine::DisplayMode(GetDisplayParams()->actualMode);
            // Read while the window is being opened, since the flag may have changed again by the
            // time a test looks.
            openedDuringModeChange = GetDisplayParams()->modeChangeInProgress.load();
        }
        // A later Init that fails also sets opened back to false, and ApplySettings then fails
        // with it.
        opened = canOpen;
        SetInitialised(canOpen);
        return canOpen;
    }
    bool ApplySettings() override { return opened; }
    void Show(bool) override {}
    void SetTitle(const std::wstring& title) override { titles.push_back(title); }
    bool ProcessMessages(std::uint32_t&) override { return true; }
    void UpdateCursor(float step) override { steps.push_back(step); }
    cml::vector2i& GetClientSize(cml::vector2i& size) override { return size = cml::vector2i(clientWidth, clientHeight); }
    Handle GetHandle() override { return nullptr; }
    // On failure neither output is written, so the caller's values stay as they were.
    bool GetDesktopSize(cml::vector2i& usable, cml::vector2i& screen) override
    {
        if (!knowsDesktop)
            return false;
        usable = cml::vector2i(work.first, work.second);
        screen = cml::vector2i(desktop.first, desktop.second);
        return true;
    }

    // Read at each Init call, so it must be set before the display opens the window.
    bool canOpen = true;
    bool throwOnInit = false;
    // Runs inside Init, as making a real window takes its time.
    std::function<void()> whileOpening;
    bool opened = false;
    bool openedDuringModeChange = false;
    bool knowsDesktop = true;
    // Differs from the full desktop in height, 860 against 900, so a test can tell which of the
    // two sizes was used.
    std::pair<std::int32_t, std::int32_t> work{1600, 860};
    std::pair<std::int32_t, std::int32_t> desktop{1600, 900};
    std::int32_t clientWidth = 640;
    std::int32_t clientHeight = 480;
    Engine::DisplayMode openedWith{0, 0};
    std::vector<std::wstring> titles;
    std::vector<float> steps;
};

// Writes every apply into the shared journal.
class TestRenderer : public Engine::IRenderer {
public:
    explicit TestRenderer(std::wstring name = L"TestRenderer", Engine::DisplayBaseParams* params = nullptr)
        : IRenderer(nullptr, name, params)
    {
    }

    // The journal entry carries the stencil reference as well: a state named depth applied with 3
    // gives "depth(3)".
    class Depth final : public Engine::DepthStencilState {
    public:
        // The state keeps a plain reference to its renderer and writes to it in Apply, so the
        // renderer must outlive any state that is still applied.
        Depth(TestRenderer& owner, std::wstring name) : m_owner(owner), m_name(std::move(name)) {}
        void Apply(const std::int32_t& stencilRef) override
        {
            lastStencilRef = stencilRef;
            m_owner.journal.push_back(m_name + L"(" + std::to_wstring(stencilRef) + L")");
        }

    private:
        TestRenderer& m_owner;
        std::wstring m_name;
    };
    class Blend final : public Engine::BlendState {
    public:
        Blend(TestRenderer& owner, std::wstring name) : m_owner(owner), m_name(std::move(name)) {}
        void Apply() override { m_owner.journal.push_back(m_name); }

    private:
        TestRenderer& m_owner;
        std::wstring m_name;
    };
    class Raster final : public Engine::RasterizerState {
    public:
        Raster(TestRenderer& owner, std::wstring name) : m_owner(owner), m_name(std::move(name)) {}
        void Apply() override { m_owner.journal.push_back(m_name); }

    private:
        TestRenderer& m_owner;
        std::wstring m_name;
    };

    // States from the Make methods belong to the caller and are not in the renderer's lists, so
    // StateCount does not see them. Giving each its own name tells them apart in the journal.
    std::shared_ptr<Engine::BlendState> MakeBlend(const std::wstring& name)
    {
        return std::make_shared<Blend>(*this, name);
    }
    std::shared_ptr<Engine::RasterizerState> MakeRaster(const std::wstring& name)
    {
        return std::make_shared<Raster>(*this, name);
    }
    std::shared_ptr<Engine::DepthStencilState> MakeDepth(const std::wstring& name)
    {
        return std::make_shared<Depth>(*this, name);
    }

    // The step is recorded but not changed, although it comes in as a modifiable reference.
    void CheckDevice(float& elapsed) override { steps.push_back(elapsed); }
    std::vector<Engine::DisplayMode> GetAvailableDisplayModes(std::vector<Engine::TextureFormat::Enumeration>,
                                                              std::vector<Engine::TextureFormat::Enumeration>) override
    {
        // The requested formats are ignored; the caller gets the configured list as it stands.
        return modes;
    }
    std::vector<Engine::DisplayMode> GetWindowSizes(std::vector<Engine::TextureFormat::Enumeration>,
                                                    std::vector<Engine::TextureFormat::Enumeration>) override
    {
        return windowSizes;
    }
    // An empty weak pointer, so locking the result gives null.
    std::weak_ptr<Engine::TextureManager> CreateTextureManager() override { return {}; }
    bool Clear(const Engine::ClearRequest&) override { return true; }
    bool BeginScene() override { return true; }
    bool EndScene() override { return true; }
    bool Present() override { return true; }
    bool SupportsVertexTextureFormat(const Engine::TextureFormat::Enumeration&) override { return false; }
    std::weak_ptr<Engine::DepthStencilState> CreateDepthStencilState() override
    {
        // The renderer's list holds the owning pointer and the caller gets a weak one, which
        // expires with the renderer unless somebody has locked it. States made this way share one
        // name in the journal.
        m_depthStencilStates.push_back(MakeDepth(L"depth"));
        return m_depthStencilStates.back();
    }
    std::weak_ptr<Engine::BlendState> CreateBlendState() override
    {
        m_blendStates.push_back(MakeBlend(L"blend"));
        return m_blendStates.back();
    }
    std::weak_ptr<Engine::RasterizerState> CreateRasterizerState() override
    {
        m_rasterizerStates.push_back(MakeRaster(L"raster"));
        return m_rasterizerStates.back();
    }
    std::size_t StateCount() const
    {
        return m_depthStencilStates.size() + m_blendStates.size() + m_rasterizerStates.size();
    }

    bool initImpl() override
    {
        // Counts attempts, so a start that fails because canStart is false is included.
        ++starts;
        m_initialised = canStart;
        return canStart;
    }
    bool setModeImpl(Engine::DisplayModeFullscreen& mode, Engine::IWindow*) override
    {
        // Written before the outcome is known, so a refused change leaves its entry too, for
        // example "setMode 1024x768".
        journal.push_back(L"setMode " + std::to_wstring(mode.width) + L"x" + std::to_wstring(mode.height));
        return setModeSucceeds;
    }
    // The "default" prefix keeps these resets apart from applies of states called blend, depth or
    // raster.
    void ApplyDefaultBlendState() override { journal.push_back(L"default blend"); }
    void ApplyDefaultDepthStencilState() override { journal.push_back(L"default depth"); }
    void ApplyDefaultRasterizerState() override { journal.push_back(L"default raster"); }

    bool canStart = true;
    bool setModeSucceeds = true;
    int starts = 0;
    std::vector<Engine::DisplayMode> modes{Engine::DisplayMode(1024, 768, Engine::TextureFormat::XRGB8_U, 60.0)};
    // Empty: the back-end cannot tell.
    std::vector<Engine::DisplayMode> windowSizes;
    std::vector<float> steps;
    // In call order and not cleared here; a test that cares only about later calls has to clear it
    // itself.
    std::vector<std::wstring> journal;
};

} // namespace RenderingTest
